// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_XSERVER_H
#define UBEX_TESTS_XSERVER_H

// A second X server of the test's own (Xvfb, no window manager), beside the
// session's, for what differs between displays. The server picks a free
// display number and says which; it ends with the object.

#include <QByteArray>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTest>

namespace testsupport {

class XServer
{
public:
    XServer()
    {
        m_server.setProgram(QStringLiteral("Xvfb"));
        // -noreset: a server whose last client leaves resets itself, and a
        // client that connects meanwhile (the next row's start) is refused.
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-noreset")});
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.start();
        if (!m_server.waitForStarted()) {
            m_error = "Xvfb does not start: " + m_server.errorString().toUtf8();
            return;
        }
        QByteArray number;
        // A bound for a slow machine; the server answers as soon as it listens.
        (void)QTest::qWaitFor(
            [&] {
                number += m_server.readAllStandardOutput();
                return number.contains('\n') || m_server.state() == QProcess::NotRunning;
            },
            10000);
        if (!number.contains('\n')) {
            m_error = "Xvfb named no display: " + m_server.readAllStandardError();
            return;
        }
        m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    }

    ~XServer()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }

    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    bool isValid() const { return !m_display.isEmpty(); }
    /** The display's name, ":N"; empty when the server did not start. */
    const QString &display() const { return m_display; }
    /** Why it did not start, for a failure message. */
    const QByteArray &error() const { return m_error; }

private:
    QProcess m_server;
    QString m_display;
    QByteArray m_error;
};

/**
 * An X display that no server holds, ":N": neither its socket nor its lock
 * is there (a server makes both). Empty when every number tried is taken.
 */
inline QString unheldDisplay()
{
    for (int n = 4711; n < 5711; ++n) {
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
            && !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QStringLiteral(":%1").arg(n);
    }
    return QString();
}

} // namespace testsupport

#endif
