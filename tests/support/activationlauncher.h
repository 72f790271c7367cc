// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_ACTIVATIONLAUNCHER_H
#define UBEX_TESTS_ACTIVATIONLAUNCHER_H

// Drives activationlauncher.c, which plays the user's dock or menu. The
// test program gets its path as UBEX_LAUNCHER_PATH from
// ubex_uses_activation_launcher().

#include "seatinput.h"
#include "sessioncompositor.h"
#include "waylandfixture.h"

#include <algorithm>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStringList>
#include <QTest>

namespace waylandtools {

/**
 * The launcher as a process: a window of its own that starts a program
 * when clicked or sent a key, with an activation token for that press or
 * without one.
 * It keeps its window (and the focus, unless the program takes it) until
 * it is destroyed.
 */
class ActivationLauncher
{
public:
    /** Prepares a launcher that starts its program in @p env. */
    explicit ActivationLauncher(const QProcessEnvironment &env)
    {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
    }

    ~ActivationLauncher()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    ActivationLauncher(const ActivationLauncher &) = delete;
    ActivationLauncher &operator=(const ActivationLauncher &) = delete;

    void start(bool withToken, const QString &program, const QStringList &arguments = {})
    {
        QStringList all;
        if (!withToken)
            all << QStringLiteral("--no-token");
        all << program << arguments;
        m_process.start(QStringLiteral(UBEX_LAUNCHER_PATH), all);
    }

    qint64 pid() const { return m_process.processId(); }

    /** Everything it has said on its standard output so far. */
    const QByteArray &said()
    {
        m_said += m_process.readAllStandardOutput();
        return m_said;
    }

    /** Everything on its standard error so far, the program's included. */
    const QByteArray &errors()
    {
        m_errors += m_process.readAllStandardError();
        return m_errors;
    }

    bool waitForSaid(const QByteArray &part, int timeout = 10000)
    {
        return QTest::qWaitFor([&] { return said().contains(part) || m_process.state() == QProcess::NotRunning; },
                               timeout)
            && said().contains(part);
    }

    /**
     * Waits for the launcher's window with the focus, then clicks it with
     * @p input where the window of process @p besidePid does not cover it,
     * and waits until the program it started has ended with status 0.
     * Fails the running test where a step does not happen.
     */
    void launchByClick(RfbInput &input, qint64 besidePid, bool withToken)
    {
        QVERIFY2(waitForSaid("ready\n"), errors().constData());

        // Its new window has the focus, beside the other floating one.
        QJsonObject window;
        QVERIFY(QTest::qWaitFor([&] {
            window = windowOfProcess(pid());
            return !window.isEmpty() && focusedProcess() == pid();
        }, 10000));
        QPoint spot;
        QVERIFY2(uncoveredSpot(rect(window), besidePid, &spot), "the other process's windows cover the launcher's corners");

        // A real click: its serial is what the token stands on.
        QVERIFY2(untilDone([&] { return input.click(spot.x(), spot.y()); },
                           [&] { return said().contains("pressed\n"); }),
                 errors().constData());
        waitUntilLaunched(withToken);
    }

    /**
     * As launchByClick(), in the session of whichever compositor @p session
     * is: waits for the launcher's window with the focus, then presses on
     * it with @p input, a click where there is a pointer, else Return.
     */
    void launchByPress(SessionCompositor &session, SeatInput &input, qint64 besidePid, bool withToken)
    {
        QVERIFY2(waitForSaid("ready\n"), errors().constData());
        QVERIFY2(session.waitForWindows(m_process), errors().constData());
        QVERIFY(QTest::qWaitFor([&] { return session.focusedProcess() == pid(); }, 10000));

        // A real press: its serial is what the token stands on.
        if (input.canClick()) {
            QPoint spot;
            QVERIFY2(uncoveredSpot(rect(windowOfProcess(pid())), besidePid, &spot),
                     "the other process's windows cover the launcher's corners");
            QVERIFY2(untilDone([&] { return input.click(spot); }, [&] { return said().contains("pressed\n"); }),
                     errors().constData());
        } else {
            QVERIFY2(untilDone([&] { return input.tapReturn(); }, [&] { return said().contains("pressed\n"); }),
                     errors().constData());
        }
        waitUntilLaunched(withToken);
    }

private:
    // A corner of @p target (10 pixels in) that no window of process
    // @p besidePid covers: that process's windows float above the
    // launcher's, and a modal box it has up may lie over any part of it,
    // so each of its windows counts, not only the first.
    static bool uncoveredSpot(const QRect &target, qint64 besidePid, QPoint *spot)
    {
        const QList<QJsonObject> covers = windowsOfProcess(besidePid);
        if (target.isEmpty() || covers.isEmpty())
            return false;
        const QPoint inset(10, 10);
        const QPoint corners[] = {target.topLeft() + inset, target.topRight() + QPoint(-inset.x(), inset.y()),
                                  target.bottomLeft() + QPoint(inset.x(), -inset.y()), target.bottomRight() - inset};
        for (const QPoint &corner : corners) {
            const bool covered = std::any_of(covers.cbegin(), covers.cend(),
                                             [&](const QJsonObject &w) { return rect(w).contains(corner); });
            if (!covered) {
                *spot = corner;
                return true;
            }
        }
        return false;
    }

    // After the press: the token (or none), and the program's end with status 0.
    void waitUntilLaunched(bool withToken)
    {
        QVERIFY2(waitForSaid(withToken ? "token " : "no token\n"), said().constData());
        QVERIFY2(waitForSaid("exited 0\n"), said().constData());
    }

    QProcess m_process;
    QByteArray m_said;
    QByteArray m_errors;
};

} // namespace waylandtools

#endif
