// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_BUSFIXTURE_H
#define UBEX_TESTS_BUSFIXTURE_H

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// A private dbus-daemon shaped like the system bus, reached by this process
// (and its children) through DBUS_SYSTEM_BUS_ADDRESS. Start it before anything
// in the process touches the system bus: Qt keeps its first connection.
class PrivateSystemBus
{
public:
    // @p extraPolicy is put beside the configuration, which includes it.
    bool start(const QByteArray &extraPolicy = QByteArray())
    {
        // A QTemporaryDir that could not be created has no folder to work in, so nothing is
        // attempted and the environment stays as it was.
        if (!m_dir.isValid())
            return false;
        const QString config = m_dir.filePath(QStringLiteral("system-bus.conf"));
        // QFile::copy() does not overwrite, so a second start() on the same object returns false
        // here. The copy also puts the configuration in the folder where the extra policy goes.
        if (!QFile::copy(QStringLiteral(UBEX_BUS_CONFIG), config))
            return false;
        if (!extraPolicy.isEmpty()) {
            // The file object ends with this block, which flushes and closes the policy before the
            // daemon is started and reads its configuration.
            QFile extra(m_dir.filePath(QStringLiteral("policy-extra.conf")));
            if (!extra.open(QIODevice::WriteOnly) || extra.write(extraPolicy) != extraPolicy.size())
                return false;
        }
        m_address = QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("system_bus_socket"));
        // Standard error stays out of standard output, so the first readable line below can only
        // be something the daemon printed there.
        m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
        // The 1 in --print-address is the file descriptor for standard output. With --nofork the
        // daemon remains this QProcess's direct child, which the state checks and the destructor
        // depend on.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--nofork"), QStringLiteral("--config-file=") + config,
                        QStringLiteral("--address=") + m_address, QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(5000))
            return false;
        // The daemon prints its address once it listens.
        if (!QTest::qWaitFor([&] { return m_daemon.canReadLine() || m_daemon.state() != QProcess::Running; }, 5000)
            || !m_daemon.canReadLine())
            return false;
        // Set last, so a failed start leaves the variable untouched. Processes started later
        // inherit it.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toUtf8());
        return true;
    }

    ~PrivateSystemBus()
    {
        // A daemon that never started or has already exited needs nothing. Otherwise it gets three
        // seconds to end by itself, then is killed and waited for, so the destructor blocks for
        // about six seconds at most.
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(3000)) {
                m_daemon.kill();
                m_daemon.waitForFinished(3000);
            }
        }
    }

    QString address() const { return m_address; }

private:
    // Declared before the daemon and therefore destroyed after it: the socket's folder outlasts
    // the process that listens there.
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

// One call as a stand-in peer received it.
struct RecordedCall
{
    qint64 seq = 0;
    qint64 received = -1;
    // Stays -1 until the record holds an answer for this seq, which tells a pending call from an
    // answered one.
    qint64 answered = -1;
    QString service, path, interface, member, signature;
    QVariantList arguments;
};

// The stand-in services, in a process of their own, told how to answer.
class StandInPeers
{
public:
    // @p arguments as the peers program takes them (--own, --answer, --delay).
    bool start(const QStringList &arguments = {})
    {
        m_record = m_dir.filePath(QStringLiteral("calls.jsonl"));
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral(UBEX_PEERS_PATH),
                        QStringList{QStringLiteral("--record"), m_record} + arguments);
        if (!m_process.waitForStarted(5000))
            return false;
        // Output can arrive in pieces, so each poll appends to m_output and searches the whole of
        // it; "rea" followed by "dy\n" still counts. The wait also ends when the process exits,
        // instead of using up the five seconds.
        const bool ready = QTest::qWaitFor(
            [&] { return m_output.append(m_process.readAllStandardOutput()).contains("ready\n")
                      || m_process.state() != QProcess::Running; },
            5000);
        // The wait succeeds for an early exit too, so the text itself has to be checked again.
        return ready && m_output.contains("ready\n");
    }

    ~StandInPeers() { stop(); }

    void stop()
    {
        // The check makes a repeated call harmless, as when a test stops the peers and the
        // destructor follows. The record outlives the process, so calls() still works after a
        // stop.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // Reads the record afresh on each call, one JSON object to a line, and returns the calls in
    // file order. An unreadable file gives an empty list, the same as no calls.
    QList<RecordedCall> calls() const
    {
        QList<RecordedCall> calls;
        QFile file(m_record);
        if (!file.open(QIODevice::ReadOnly))
            return calls;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray &line : lines) {
            const QJsonObject entry = QJsonDocument::fromJson(line).object();
            // An answer is a line of its own that names the call's seq. It only reaches calls read
            // before it, so it has to follow its call in the file.
            if (entry.contains(QLatin1String("answered"))) {
                for (RecordedCall &call : calls) {
                    if (call.seq == entry.value(QLatin1String("answered")).toVariant().toLongLong())
                        call.answered = entry.value(QLatin1String("at")).toVariant().toLongLong();
                }
                continue;
            }
            // The empty piece after the last newline, like a line that does not parse, becomes an
            // empty object and is dropped here.
            if (!entry.contains(QLatin1String("member")))
                continue;
            RecordedCall call;
            call.seq = entry.value(QLatin1String("seq")).toVariant().toLongLong();
            call.received = entry.value(QLatin1String("received")).toVariant().toLongLong();
            call.service = entry.value(QLatin1String("service")).toString();
            call.path = entry.value(QLatin1String("path")).toString();
            call.interface = entry.value(QLatin1String("interface")).toString();
            call.member = entry.value(QLatin1String("member")).toString();
            call.signature = entry.value(QLatin1String("signature")).toString();
            for (const QJsonValue &argument : entry.value(QLatin1String("arguments")).toArray())
                call.arguments << argument.toObject().value(QLatin1String("value")).toVariant();
            calls << call;
        }
        return calls;
    }

private:
    QTemporaryDir m_dir;
    QString m_record;
    QProcess m_process;
    QByteArray m_output;
};

// One call as "member(signature: arguments)", to compare whole sequences.
inline QString describe(const RecordedCall &call)
{
    QStringList arguments;
    for (const QVariant &argument : call.arguments)
        arguments << argument.toString();
    // A call to ChangePlace with signature i and the argument 2 gives "ChangePlace(i: 2)"; several
    // arguments are joined with a comma and a space.
    return call.member + QLatin1Char('(') + call.signature + QStringLiteral(": ")
        + arguments.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Keeps the order of the calls, so comparing two lists also catches a missing, extra or swapped
// call.
inline QStringList describe(const QList<RecordedCall> &calls)
{
    QStringList described;
    for (const RecordedCall &call : calls)
        described << describe(call);
    return described;
}

namespace switching {

// The %1 is a place for QString::arg() to put the service name.
inline const QString ServiceUnknown = QStringLiteral("The name %1 was not provided by any .service files");

} // namespace switching

#endif
