// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_SEATINPUT_H
#define UBEX_TESTS_SEATINPUT_H

// Input on the seat of support/with-wayland-session.sh's compositor, which
// reaches clients as a user's does. A test program that uses it gets the
// path of the KWin key press helper as UBEX_FAKEINPUTKEY_PATH from
// ubex_uses_activation_launcher().

#include "sessioncompositor.h"
#include "timelimit.h"
#include "waylandtools.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QPoint>
#include <QString>

#include <linux/input-event-codes.h>

namespace waylandtools {

/**
 * A pointer and a keyboard where the compositor has them: on sway wayvnc's
 * (clicks and keys), on labwc and wayfire wayvnc's too (keys: nothing
 * tells where their windows are), on KWin its fake input protocol (keys), on Mutter a
 * remote desktop session on the session bus (keys). A headless KWin or
 * Mutter seat has no device until one of these adds it.
 */
class SeatInput
{
public:
    explicit SeatInput(SessionCompositor::Kind kind)
        : m_kind(kind)
    {
    }

    ~SeatInput()
    {
        if (!m_session.isEmpty())
            QDBusConnection::sessionBus().call(sessionCall(QStringLiteral("Stop")));
    }

    SeatInput(const SeatInput &) = delete;
    SeatInput &operator=(const SeatInput &) = delete;

    /**
     * Makes the seat's devices ready: connects to wayvnc, or has Mutter
     * add its virtual keyboard, which clients must see on the seat before
     * a key is pressed for them. False when that fails.
     */
    bool connect()
    {
        switch (m_kind) {
        case SessionCompositor::Sway:
        case SessionCompositor::Labwc:
        case SessionCompositor::Wayfire:
            return m_rfb.connect();
        case SessionCompositor::KWin:
            return true;
        case SessionCompositor::Mutter: {
            const QDBusMessage created = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
                MutterService, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), MutterService,
                QStringLiteral("CreateSession")));
            if (created.type() != QDBusMessage::ReplyMessage || created.arguments().isEmpty())
                return false;
            m_session = created.arguments().first().value<QDBusObjectPath>().path();
            // Mutter puts the keyboard on the seat with its first key, not
            // when the session starts. A client that saw the seat without
            // one and then with one keeps a stale focus: Qt 5 takes focus
            // from the shell's window states until the seat has a
            // keyboard, from the keyboard after.
            return !m_session.isEmpty()
                && QDBusConnection::sessionBus().call(sessionCall(QStringLiteral("Start"))).type()
                == QDBusMessage::ReplyMessage
                && mutterKey(ShiftL, true) && mutterKey(ShiftL, false);
        }
        case SessionCompositor::Unknown:
            break;
        }
        return false;
    }

    /** Whether there is a pointer to click() with; else only keys. */
    bool canClick() const { return m_kind == SessionCompositor::Sway; }

    /** Moves the pointer to @p spot and clicks there (see RfbInput::click()). */
    bool click(const QPoint &spot) { return canClick() && m_rfb.click(spot.x(), spot.y()); }

    /** Presses and releases Return, for the window with the keyboard focus. */
    bool tapReturn()
    {
        switch (m_kind) {
        case SessionCompositor::Sway:
        case SessionCompositor::Labwc:
        case SessionCompositor::Wayfire:
            return m_rfb.tap(RfbInput::Return);
        case SessionCompositor::KWin: {
            QProcess helper;
            return testsupport::runWithTimeLimit(helper, QStringLiteral(UBEX_FAKEINPUTKEY_PATH),
                                                 {QString::number(KEY_ENTER)})
                && helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == 0;
        }
        case SessionCompositor::Mutter:
            return mutterKey(RfbInput::Return, true) && mutterKey(RfbInput::Return, false);
        case SessionCompositor::Unknown:
            break;
        }
        return false;
    }

private:
    static constexpr quint32 ShiftL = 0xffe1; // the X keysym: a key that types nothing
    inline static const QString MutterService = QStringLiteral("org.gnome.Mutter.RemoteDesktop");

    QDBusMessage sessionCall(const QString &method) const
    {
        return QDBusMessage::createMethodCall(MutterService, m_session,
                                              QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"), method);
    }

    bool mutterKey(quint32 keysym, bool down)
    {
        QDBusMessage call = sessionCall(QStringLiteral("NotifyKeyboardKeysym"));
        call << keysym << down;
        return !m_session.isEmpty() && QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
    }

    SessionCompositor::Kind m_kind;
    RfbInput m_rfb;
    QString m_session; // Mutter's remote desktop session, while it lasts
};

} // namespace waylandtools

#endif
