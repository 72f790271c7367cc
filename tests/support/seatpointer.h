// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_SEATPOINTER_H
#define UBEX_TESTS_SEATPOINTER_H

// A real click in a session of support/with-xsession.sh, where the window
// manager sees it as the user's. On an X server of its own the server's
// test input is that; under a compositor's Xwayland it reaches the X
// clients but not the compositor, which moves the focus only for a click
// on its own seat. The session says which (XSESSION_SEAT). A test program
// that clicks under KWin gets the path of fakeinputclick as
// UBEX_FAKEINPUTCLICK_PATH.

#include "xtools.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QTest>

#include <linux/input-event-codes.h>

namespace xtools {

class SeatPointer
{
public:
    enum Kind { XTest, Mutter, KWin, Unknown };

    SeatPointer()
    {
        const QString seat = qEnvironmentVariable("XSESSION_SEAT");
        m_kind = seat == QLatin1String("x") ? XTest
            : seat == QLatin1String("mutter") ? Mutter
            : seat == QLatin1String("kwin")   ? KWin
                                              : Unknown;
        // KWin's pointer is there while its client is, and Xwayland takes
        // it some time after it appears: from now on, well before a click.
        if (m_kind == KWin) {
            m_helper.start(QStringLiteral(UBEX_FAKEINPUTCLICK_PATH), QStringList());
            if (!waitForHelper("ready\n"))
                m_kind = Unknown;
        }
    }

    ~SeatPointer()
    {
        if (!m_session.isEmpty())
            QDBusConnection::sessionBus().call(sessionCall(QStringLiteral("Stop")));
        if (m_helper.state() != QProcess::NotRunning) {
            m_helper.closeWriteChannel();
            if (!m_helper.waitForFinished(5000)) {
                m_helper.kill();
                m_helper.waitForFinished();
            }
        }
    }

    SeatPointer(const SeatPointer &) = delete;
    SeatPointer &operator=(const SeatPointer &) = delete;

    /** The session's seat, Unknown when it names none or its pointer could not be had. */
    Kind kind() const { return m_kind; }

    /** Clicks the first button at @p spot of @p window; false when the click could not be made. */
    bool click(quint64 window, QPoint spot)
    {
        switch (m_kind) {
        case XTest:
            runTool(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                     QString::number(spot.x()), QString::number(spot.y()), QStringLiteral("click"),
                     QStringLiteral("1")});
            return true;
        case Mutter:
            return mutterClick(windowPosition(window) + spot);
        case KWin: {
            const QPoint at = windowPosition(window) + spot;
            if (at.x() < 0 || at.y() < 0)
                return false;
            m_helper.write(QByteArray::number(at.x()) + ' ' + QByteArray::number(at.y()) + '\n');
            if (!waitForHelper("moved\n") || !QTest::qWaitFor([&] { return pointerPosition() == at; }, HelperAnswersWithinMs))
                return false;
            m_helper.write("click\n");
            return waitForHelper("clicked\n");
        }
        case Unknown:
            break;
        }
        return false;
    }

private:
    // Where the X server has the pointer: a press goes to the window there.
    static QPoint pointerPosition()
    {
        const QString output = runTool(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation")});
        static const QRegularExpression at(QStringLiteral("^x:(-?\\d+) y:(-?\\d+) "));
        const QRegularExpressionMatch match = at.match(output);
        return match.hasMatch() ? QPoint(match.captured(1).toInt(), match.captured(2).toInt()) : QPoint(-1, -1);
    }

    // Waits for the helper's next line, which must be @p line.
    bool waitForHelper(const QByteArray &line)
    {
        return QTest::qWaitFor([&] { return m_helper.canReadLine() || m_helper.state() == QProcess::NotRunning; },
                               HelperAnswersWithinMs)
            && m_helper.canReadLine() && m_helper.readLine() == line;
    }

    // As long as testsupport::runWithTimeLimit() gives a helper for its whole run.
    static constexpr int HelperAnswersWithinMs = 5000;
    inline static const QString MutterService = QStringLiteral("org.gnome.Mutter.RemoteDesktop");

    QDBusMessage sessionCall(const QString &method) const
    {
        return QDBusMessage::createMethodCall(MutterService, m_session,
                                              QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"), method);
    }

    bool call(const QString &method, const QVariantList &arguments)
    {
        QDBusMessage message = sessionCall(method);
        message.setArguments(arguments);
        const QDBusMessage reply = QDBusConnection::sessionBus().call(message);
        if (reply.type() != QDBusMessage::ReplyMessage)
            qWarning("Mutter's remote desktop refused %s: %s", qPrintable(method), qPrintable(reply.errorMessage()));
        return reply.type() == QDBusMessage::ReplyMessage;
    }

    // A remote desktop session without a screen cast moves the pointer by
    // offsets alone: first into the screen's top left corner, where Mutter
    // stops it, then to the spot. A press goes to the surface that Mutter has
    // found under the pointer, and motions that come as the session starts
    // may be lost: the press waits until the X server has the pointer at the
    // spot (Xwayland learns it over its own windows once Mutter has handed
    // it the surface there), and the pointer is sent again until it has.
    bool mutterClick(QPoint at)
    {
        if (at.x() < 0 || at.y() < 0)
            return false;
        if (m_session.isEmpty()) {
            const QDBusMessage created = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
                MutterService, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), MutterService,
                QStringLiteral("CreateSession")));
            if (created.type() != QDBusMessage::ReplyMessage || created.arguments().isEmpty())
                return false;
            m_session = created.arguments().first().value<QDBusObjectPath>().path();
            if (m_session.isEmpty() || !call(QStringLiteral("Start"), {}))
                return false;
        }
        constexpr double Away = -100000;
        const auto toSpot = [&] {
            return call(QStringLiteral("NotifyPointerMotionRelative"), {Away, Away})
                && call(QStringLiteral("NotifyPointerMotionRelative"), {double(at.x()), double(at.y())});
        };
        constexpr int SpotSeenWithinMs = 250;
        bool there = false;
        for (int sent = 0; !there && sent < HelperAnswersWithinMs / SpotSeenWithinMs; ++sent) {
            if (!toSpot())
                return false;
            there = QTest::qWaitFor([&] { return pointerPosition() == at; }, SpotSeenWithinMs);
        }
        if (!there)
            qWarning("The pointer did not reach %d,%d: the X server has it at %d,%d", at.x(), at.y(),
                     pointerPosition().x(), pointerPosition().y());
        return there
            && call(QStringLiteral("NotifyPointerButton"), {int(BTN_LEFT), true})
            && call(QStringLiteral("NotifyPointerButton"), {int(BTN_LEFT), false});
    }

    Kind m_kind;
    QString m_session; // Mutter's remote desktop session, while it lasts
    QProcess m_helper; // KWin's: fakeinputclick, while the test runs
};

} // namespace xtools

#endif
