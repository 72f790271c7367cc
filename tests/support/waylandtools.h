// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_WAYLANDTOOLS_H
#define UBEX_TESTS_WAYLANDTOOLS_H

// What the compositor of support/with-wayland-session.sh says about its
// windows (swaymsg), and a pointer and keyboard for it: an RFB client of the
// session's wayvnc, whose events reach clients as a real seat's do.

#include "timelimit.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QtEndian>

namespace waylandtools {

/**
 * The compositor's whole tree of outputs, workspaces and windows, or an
 * empty object; that of the compositor at IPC socket @p swaysock if given.
 */
inline QJsonObject tree(const QString &swaysock = QString())
{
    QProcess swaymsg;
    QStringList arguments{QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree")};
    if (!swaysock.isEmpty())
        arguments << QStringLiteral("-s") << swaysock;
    if (!testsupport::runWithTimeLimit(swaymsg, QStringLiteral("swaymsg"), arguments))
        return {};
    return QJsonDocument::fromJson(swaymsg.readAllStandardOutput()).object();
}

/** Every window (a node with a process id) below @p node, tiled and floating. */
inline QList<QJsonObject> windows(const QJsonObject &node)
{
    QList<QJsonObject> found;
    if (node.value(QLatin1String("pid")).toInt() > 0)
        found << node;
    for (const char *children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue &child : node.value(QLatin1String(children)).toArray())
            found += windows(child.toObject());
    }
    return found;
}

/** The windows of process @p pid on the compositor (at @p swaysock). */
inline QList<QJsonObject> windowsOfProcess(qint64 pid, const QString &swaysock = QString())
{
    QList<QJsonObject> mine;
    for (const QJsonObject &window : windows(tree(swaysock))) {
        if (window.value(QLatin1String("pid")).toInt() == pid)
            mine << window;
    }
    return mine;
}

/** The one window of process @p pid, or an empty object while it has none (or several). */
inline QJsonObject windowOfProcess(qint64 pid, const QString &swaysock = QString())
{
    const QList<QJsonObject> mine = windowsOfProcess(pid, swaysock);
    return mine.size() == 1 ? mine.first() : QJsonObject();
}

/** The process whose window has the keyboard focus, 0 when none has. */
inline qint64 focusedProcess()
{
    for (const QJsonObject &window : windows(tree())) {
        if (window.value(QLatin1String("focused")).toBool())
            return window.value(QLatin1String("pid")).toInt();
    }
    return 0;
}

inline QRect rect(const QJsonObject &window)
{
    const QJsonObject r = window.value(QLatin1String("rect")).toObject();
    return QRect(r.value(QLatin1String("x")).toInt(), r.value(QLatin1String("y")).toInt(),
                 r.value(QLatin1String("width")).toInt(), r.value(QLatin1String("height")).toInt());
}

/**
 * A client of the session's wayvnc (RFB 3.8, no security) that sends
 * pointer and key events. Every call waits until its bytes are written.
 */
class RfbInput
{
public:
    /** Connects and completes the handshake; false when the server is not there or speaks otherwise. */
    bool connect()
    {
        const QString path = QString::fromLocal8Bit(qgetenv("UBEX_VNC_SOCKET"));
        if (path.isEmpty())
            return false;
        m_socket.connectToServer(path);
        if (!m_socket.waitForConnected(5000))
            return false;
        // ProtocolVersion, both ways.
        const QByteArray version = read(12);
        if (!version.startsWith("RFB 003."))
            return false;
        if (!write("RFB 003.008\n"))
            return false;
        // The security types offered; "None" (1) is the one a test session has.
        const QByteArray count = read(1);
        if (count.size() != 1 || count.at(0) == 0)
            return false;
        if (!read(count.at(0)).contains('\x01') || !write(QByteArray(1, '\x01')))
            return false;
        const QByteArray result = read(4);
        if (result.size() != 4 || qFromBigEndian<quint32>(result.constData()) != 0)
            return false;
        // ClientInit (shared), then the ServerInit: size, pixel format, name.
        if (!write(QByteArray(1, '\x01')))
            return false;
        const QByteArray init = read(24);
        if (init.size() != 24)
            return false;
        const quint32 nameLength = qFromBigEndian<quint32>(init.constData() + 20);
        return read(int(nameLength)).size() == int(nameLength);
    }

    /** A PointerEvent: the pointer at @p x, @p y with the buttons in @p mask (1 is the left one) down. */
    bool pointer(int x, int y, quint8 mask = 0)
    {
        char event[6] = {5, char(mask), 0, 0, 0, 0};
        qToBigEndian<quint16>(quint16(x), event + 2);
        qToBigEndian<quint16>(quint16(y), event + 4);
        return write(QByteArray(event, sizeof event));
    }

    /**
     * Moves to @p x, @p y and clicks the left button there. The move comes
     * from a pixel beside it: a compositor gives a window that appeared under
     * a resting pointer the pointer only when it moves.
     */
    bool click(int x, int y) { return pointer(x + 1, y) && pointer(x, y) && pointer(x, y, 1) && pointer(x, y, 0); }

    /** A KeyEvent for the X keysym @p keysym, pressed or released. */
    bool key(quint32 keysym, bool down)
    {
        char event[8] = {4, char(down ? 1 : 0), 0, 0, 0, 0, 0, 0};
        qToBigEndian<quint32>(keysym, event + 4);
        return write(QByteArray(event, sizeof event));
    }

    bool tap(quint32 keysym) { return key(keysym, true) && key(keysym, false); }

    static constexpr quint32 Escape = 0xff1b;
    static constexpr quint32 Return = 0xff0d;

private:
    QByteArray read(int size)
    {
        QByteArray bytes;
        while (bytes.size() < size) {
            if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(5000))
                break;
            bytes += m_socket.read(size - bytes.size());
        }
        return bytes;
    }

    bool write(const QByteArray &bytes)
    {
        if (m_socket.write(bytes) != bytes.size())
            return false;
        while (m_socket.bytesToWrite() > 0) {
            if (!m_socket.waitForBytesWritten(5000))
                return false;
        }
        return true;
    }

    QLocalSocket m_socket;
};

} // namespace waylandtools

#endif
