// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_WAYLANDFIXTURE_H
#define UBEX_TESTS_WAYLANDFIXTURE_H

// What the Wayland test programs share beyond asking the compositor: waits
// for a process's window, and retries of pointer input that may reach nobody.

#include "waylandtools.h"

#include <QJsonObject>
#include <QProcess>
#include <QSize>
#include <QTest>

namespace waylandtools {

/**
 * Fails the running test unless it runs in the suite's Wayland session
 * (support/with-wayland-session.sh) on Qt's Wayland platform, with the
 * compositor answering; the caller returns when QTest::currentTestFailed().
 */
inline void verifySession()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("SWAYSOCK"),
             "needs the suite's Wayland session");
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("wayland"));
    QVERIFY2(!tree().isEmpty(), "the compositor does not answer");
}

/**
 * The compositor may list a new window before it shows it, and pointer
 * input before that reaches nobody: repeats @p act (which does nothing
 * when it misses) until @p done, a few times.
 */
template<typename Act, typename Done>
bool untilDone(Act act, Done done)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!act())
            return false;
        if (QTest::qWaitFor(done, 1000))
            return true;
    }
    return done();
}

/**
 * Waits for the one window of @p process on the compositor (at @p swaysock);
 * empty when it did not come, which the caller's check reports.
 */
inline QJsonObject waitForWindowOf(const QProcess &process, const QString &swaysock = QString())
{
    QJsonObject window;
    const bool came = QTest::qWaitFor([&] {
        window = windowOfProcess(process.processId(), swaysock);
        return !window.isEmpty() || process.state() == QProcess::NotRunning;
    }, 10000);
    return came ? window : QJsonObject();
}

/**
 * Runs the compositor command @p command, e.g. "[pid=42] move position
 * center". Whether the compositor agreed; a change of size reaches the tree
 * only once the client has drawn at the new size.
 */
inline bool compositorCommand(const QString &command)
{
    QProcess swaymsg;
    return testsupport::runWithTimeLimit(swaymsg, QStringLiteral("swaymsg"), {command})
        && swaymsg.exitStatus() == QProcess::NormalExit && swaymsg.exitCode() == 0;
}

/**
 * Has the compositor float every window titled @p title, at @p size in the
 * middle of the output, as it floats a dialog of a fixed size by itself: a
 * tiled window it moves within its layout instead. A rule, so that it holds
 * from the moment such a window is mapped, when the compositor decides.
 */
inline bool floatWindowsTitled(const QString &title, const QSize &size)
{
    // Quoted: the rule's commands are a list of their own.
    return compositorCommand(QStringLiteral("for_window [title=\"^%1$\"] \"floating enable, "
                                            "resize set %2 px %3 px, move position center\"")
                                 .arg(title)
                                 .arg(size.width())
                                 .arg(size.height()));
}

} // namespace waylandtools

#endif
