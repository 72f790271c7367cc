// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_SESSIONCOMPOSITOR_H
#define UBEX_TESTS_SESSIONCOMPOSITOR_H

// What the compositor of support/with-wayland-session.sh says about its
// windows, whichever compositor the session runs (UBEX_COMPOSITOR). A test
// program that uses it gets the path of the task bar's watcher as
// UBEX_TOPLEVELWATCH_PATH from ubex_uses_activation_launcher().

#include "waylandfixture.h"

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTest>

#include <algorithm>
#include <optional>

namespace waylandtools {

/**
 * The session's compositor, as a test asks it: which process's window has
 * the keyboard focus, how many windows a process has, whether one asks for
 * attention.
 *
 * sway answers swaymsg. KWin and Mutter are asked nothing: they say what
 * happens in their log (UBEX_COMPOSITOR_LOG), which this reads as it grows,
 * KWin through the script that the session loaded into it, Mutter through
 * its focus and start-up debug topics. labwc and wayfire have neither a
 * command interface nor such a log: toplevelwatch, which this starts, says
 * what they tell a task bar. Mutter and the task bar name windows but not
 * their processes: a window shown while waitForWindows() waits for a
 * process is taken for that process's.
 */
class SessionCompositor
{
public:
    enum Kind { Sway, KWin, Mutter, Labwc, Wayfire, Unknown };

    SessionCompositor()
    {
        const QByteArray name = qgetenv("UBEX_COMPOSITOR");
        m_kind = name == "sway" ? Sway
            : name == "kwin"    ? KWin
            : name == "mutter"  ? Mutter
            : name == "labwc"   ? Labwc
            : name == "wayfire" ? Wayfire
                                : Unknown;
        if (m_kind == KWin || m_kind == Mutter) {
            m_log.setFileName(QString::fromLocal8Bit(qgetenv("UBEX_COMPOSITOR_LOG")));
            if (!m_log.open(QIODevice::ReadOnly))
                m_kind = Unknown;
        }
        else if (watchesTaskBar()) {
            m_watch.start(QStringLiteral(UBEX_TOPLEVELWATCH_PATH), QStringList());
            // The windows already shown are told before "ready".
            const bool ready = QTest::qWaitFor([&] {
                m_pending += m_watch.readAllStandardOutput();
                return m_pending.startsWith("ready\n") || m_watch.state() == QProcess::NotRunning;
            }, 10000);
            if (!ready || !m_pending.startsWith("ready\n"))
                m_kind = Unknown;
            else
                m_pending.remove(0, 6);
        }
    }

    ~SessionCompositor()
    {
        m_watch.closeWriteChannel();
        if (m_watch.state() != QProcess::NotRunning && !m_watch.waitForFinished(5000)) {
            m_watch.kill();
            m_watch.waitForFinished();
        }
    }

    SessionCompositor(const SessionCompositor &) = delete;
    SessionCompositor &operator=(const SessionCompositor &) = delete;

    Kind kind() const { return m_kind; }

    /**
     * Fails the running test unless it runs in the suite's Wayland session
     * on Qt's Wayland platform, with a compositor that this class can ask;
     * the caller returns when QTest::currentTestFailed().
     */
    void verify()
    {
        QVERIFY2(m_kind != Unknown && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"),
                 "needs the suite's Wayland session with its compositor's name (and log)");
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("wayland"));
        if (m_kind == Sway)
            QVERIFY2(!tree().isEmpty(), "the compositor does not answer");
    }

    /**
     * Has the compositor show every window titled @p title at @p size, in
     * the middle of the output. sway tiles a window unless told otherwise;
     * KWin and Mutter float every window at its own size already.
     */
    bool floatWindowsTitled(const QString &title, const QSize &size)
    {
        return m_kind != Sway || waylandtools::floatWindowsTitled(title, size);
    }

    /** The process whose window has the keyboard focus, 0 when none has (or none known). */
    qint64 focusedProcess()
    {
        if (m_kind == Sway)
            return waylandtools::focusedProcess();
        readLog();
        return m_windows.value(m_active).pid;
    }

    /**
     * Whether the newest window of @p pid has the keyboard focus. A window
     * that a client has made may be shown (and take the focus) well after
     * the compositor has first named it, as a box of a slow client is: only
     * the focus tells that it is up.
     */
    bool newestHasFocus(qint64 pid)
    {
        if (m_kind == Sway) {
            // sway numbers its nodes in the order it makes them.
            const QList<QJsonObject> mine = windowsOfProcess(pid);
            const auto newest = std::max_element(mine.cbegin(), mine.cend(), [](const QJsonObject &a, const QJsonObject &b) {
                return a.value(QLatin1String("id")).toInt() < b.value(QLatin1String("id")).toInt();
            });
            return newest != mine.cend() && newest->value(QLatin1String("focused")).toBool();
        }
        readLog();
        QString newest;
        for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it) {
            if (it->pid == pid && (newest.isEmpty() || it->order > m_windows.value(newest).order))
                newest = it.key();
        }
        return !newest.isEmpty() && newest == m_active;
    }

    /** How many windows process @p pid has shown and not yet withdrawn. */
    int windowCount(qint64 pid)
    {
        if (m_kind == Sway)
            return int(windowsOfProcess(pid).size());
        readLog();
        int count = 0;
        for (const Window &window : std::as_const(m_windows))
            count += window.pid == pid ? 1 : 0;
        return count;
    }

    /**
     * Whether a window of @p pid asks for attention (urgent, as sway
     * says); nothing where the compositor does not say, as Mutter and a
     * task bar's view do not.
     */
    std::optional<bool> isUrgent(qint64 pid)
    {
        // Any of its windows: with a box open, the box is the one that asks.
        if (m_kind == Sway) {
            const QList<QJsonObject> mine = windowsOfProcess(pid);
            return std::any_of(mine.begin(), mine.end(),
                               [](const QJsonObject &window) { return window.value(QLatin1String("urgent")).toBool(); });
        }
        if (m_kind == Mutter || watchesTaskBar())
            return std::nullopt;
        readLog();
        for (const Window &window : std::as_const(m_windows)) {
            if (window.pid == pid && window.attention)
                return true;
        }
        return false;
    }

    /**
     * Waits until @p process has @p count windows; false when they did not
     * come within 10 s or it ended. Where windows have no process (Mutter,
     * the task bar's view) the caller makes sure that no other process
     * shows a window meanwhile.
     */
    bool waitForWindows(const QProcess &process, int count = 1)
    {
        const qint64 pid = process.processId();
        return QTest::qWaitFor([&] {
            if (m_kind == Mutter || watchesTaskBar()) {
                readLog();
                for (Window &window : m_windows) {
                    if (window.pid == 0)
                        window.pid = pid;
                }
            }
            return windowCount(pid) >= count || process.state() == QProcess::NotRunning;
        }, 10000) && windowCount(pid) == count;
    }

private:
    struct Window
    {
        qint64 pid = 0; // 0: one whose process is not known yet
        bool attention = false;
        int order = 0; // the how-manieth the compositor named
    };

    bool watchesTaskBar() const { return m_kind == Labwc || m_kind == Wayfire; }

    // Takes in what the log has gained since the last call, whole lines only.
    void readLog()
    {
        if (watchesTaskBar()) {
            // Output that came while no event loop ran is still in the pipe.
            m_watch.waitForReadyRead(0);
            m_pending += m_watch.readAllStandardOutput();
        }
        else
            m_pending += m_log.readAll();
        int end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_pending.left(end));
            m_pending.remove(0, end + 1);
            if (m_kind == KWin)
                takeKWinLine(line);
            else if (m_kind == Mutter)
                takeMutterLine(line);
            else
                takeTaskBarLine(line);
        }
    }

    // The lines of support/kwin/windowwatch.js, which KWin prefixes with "js: ".
    void takeKWinLine(const QString &line)
    {
        static const QRegularExpression event(QStringLiteral("^js: ubex-window (\\w+) (\\S+)(?: (\\S+))?$"));
        const QRegularExpressionMatch match = event.match(line);
        if (!match.hasMatch())
            return;
        const QString what = match.captured(1);
        const QString id = match.captured(2);
        if (what == QLatin1String("added")) {
            m_windows[id].pid = match.captured(3).toLongLong();
            m_windows[id].order = ++m_named;
        }
        else if (what == QLatin1String("removed"))
            m_windows.remove(id);
        else if (what == QLatin1String("active"))
            m_active = id;
        else if (what == QLatin1String("attention") && m_windows.contains(id))
            m_windows[id].attention = match.captured(3) == QLatin1String("true");
    }

    // Mutter's own debug messages (MUTTER_DEBUG=focus,startup); a window is
    // W and a number (Mutter 48 adds its title in brackets). Every window it
    // manages gets its start-up properties first; when it unmanages one, the
    // focus topic says so in one of two ways, depending on whether the
    // window had the focus.
    void takeMutterLine(const QString &line)
    {
        static const QRegularExpression added(QStringLiteral("STARTUP: Applying startup props to (W\\d+)\\b"));
        static const QRegularExpression removed(QStringLiteral("FOCUS: .*[Uu]nmanaging (?:window )?(W\\d+)\\b"));
        static const QRegularExpression focus(QStringLiteral("FOCUS: \\* Focus --> (W\\d+|NULL)\\b"));
        QRegularExpressionMatch match;
        if ((match = added.match(line)).hasMatch()) {
            if (!m_windows.contains(match.captured(1))) {
                Window window;
                window.order = ++m_named;
                m_windows.insert(match.captured(1), window);
            }
        }
        else if ((match = removed.match(line)).hasMatch())
            m_windows.remove(match.captured(1));
        else if ((match = focus.match(line)).hasMatch())
            m_active = match.captured(1);
    }

    // toplevelwatch.c's lines: "added N", "active N" (0: none), "removed N".
    void takeTaskBarLine(const QString &line)
    {
        const QStringList words = line.split(QLatin1Char(' '));
        if (words.size() != 2)
            return;
        const QString &what = words.at(0);
        const QString &id = words.at(1);
        if (what == QLatin1String("added")) {
            Window window;
            window.order = ++m_named;
            m_windows.insert(id, window);
        }
        else if (what == QLatin1String("removed"))
            m_windows.remove(id);
        else if (what == QLatin1String("active"))
            m_active = id;
    }

    Kind m_kind = Unknown;
    QFile m_log;
    QProcess m_watch; // toplevelwatch, for labwc and wayfire
    QByteArray m_pending;
    QMap<QString, Window> m_windows;
    int m_named = 0;
    QString m_active;
};

} // namespace waylandtools

#endif
