// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// Stand-ins for the two system services the tool calls, for tests and the
// demo: the host manager ("com.hollan") and the software-properties service
// ("com.varnel.software.properties"), on the bus in DBUS_SYSTEM_BUS_ADDRESS.
//
//   ubex-standin-peers [--own hollan|properties]... [--record FILE]
//                      [--answer METHOD=SPEC]... [--delay METHOD=MS]...
//
// SPEC: b:true, b:false, s:TEXT, i:N, y:BYTE, v:SPEC (that value in a
// variant), none, error:NAME:TEXT, silent.
// Prints "ready" once every name is owned.

#include "standinpeers.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QTextStream>

#include <memory>
#include <vector>

// Reads the options, then gives each requested service its own bus connection and StandInPeers
// object, and runs the event loop in which those answer calls. Answers and delays are parsed
// before the first connection is made, so a malformed answer ends the program before a name
// appears on the bus. For each service the order is connect, set answers, register paths, take the
// name: a caller that finds the name then finds its objects configured. It returns 2 for an option
// value it cannot use, 1 when a file or the bus fails.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption own(QStringLiteral("own"), QStringLiteral("Service to own: hollan, properties."),
                                 QStringLiteral("service"));
    const QCommandLineOption recordFile(QStringLiteral("record"), QStringLiteral("Record calls here."),
                                        QStringLiteral("file"));
    const QCommandLineOption answerOption(QStringLiteral("answer"), QStringLiteral("METHOD=SPEC"),
                                          QStringLiteral("answer"));
    const QCommandLineOption delayOption(QStringLiteral("delay"), QStringLiteral("METHOD=MS"), QStringLiteral("delay"));
    parser.addOptions({own, recordFile, answerOption, delayOption});
    parser.addHelpOption();
    parser.process(app);

    QTextStream err(stderr);

    QFile record;
    if (parser.isSet(recordFile)) {
        record.setFileName(parser.value(recordFile));
        // Appending keeps the entries of earlier runs that used the same file.
        if (!record.open(QIODevice::WriteOnly | QIODevice::Append)) {
            err << "cannot write " << record.fileName() << Qt::endl;
            return 1;
        }
    }

    QHash<QString, int> delays;
    // "ChangePlace=250" delays that method by 250 ms; a number that toInt() cannot read becomes 0,
    // which means no delay. For a method named twice the last entry wins.
    for (const QString &entry : parser.values(delayOption))
        delays.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1).toInt());
    QHash<QString, Answer> answers;
    for (const QString &entry : parser.values(answerOption)) {
        Answer answer;
        // Everything after the first "=" is the SPEC, so "ChangePlace=s:a=b" answers with the text
        // "a=b".
        if (!Answer::parse(entry.section(QLatin1Char('='), 1), &answer)) {
            err << "bad answer: " << entry << Qt::endl;
            return 2;
        }
        answers.insert(entry.section(QLatin1Char('='), 0, 0), answer);
    }

    QStringList services = parser.values(own);
    if (services.isEmpty())
        services = QStringList{QStringLiteral("hollan"), QStringLiteral("properties")};
    // Declared after the record file, so the peers, which hold a plain pointer to it, are
    // destroyed first.
    std::vector<std::unique_ptr<StandInPeers>> peers;
    for (const QString &service : services) {
        QStringList paths;
        QString name;
        if (service == QLatin1String("hollan")) {
            name = QStringLiteral("com.hollan");
            paths = QStringList{QStringLiteral("/com/Hollan/ToolBox"), QStringLiteral("/tool")};
        } else if (service == QLatin1String("properties")) {
            name = QStringLiteral("com.varnel.software.properties");
            paths = QStringList{QStringLiteral("/com/varnel/software/properties")};
        } else {
            err << "unknown service " << service << Qt::endl;
            return 2;
        }
        // The connection is named after the service, which keeps the two services on separate
        // connections.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SystemBus, name);
        if (!bus.isConnected()) {
            err << "no system bus: " << bus.lastError().message() << Qt::endl;
            return 1;
        }
        peers.push_back(std::make_unique<StandInPeers>(bus, name, record.isOpen() ? &record : nullptr));
        StandInPeers *peer = peers.back().get();
        for (const char *member : {"ChangePlace", "change3rdpartyConf", "setP2pSource"}) {
            const QString method = QLatin1String(member);
            if (!answers.contains(method) && !delays.contains(method))
                continue;
            Answer answer;
            // setAnswer() replaces the whole answer, delay included. A setP2pSource given only a
            // delay therefore needs its usual "true" put back here, or it would lose the one the
            // constructor set.
            if (answers.contains(method))
                answer = answers.value(method);
            else if (method == QLatin1String("setP2pSource"))
                Answer::parse(QStringLiteral("b:true"), &answer);
            answer.delayMs = delays.value(method);
            peer->setAnswer(method, answer);
        }
        for (const QString &path : paths) {
            if (!bus.registerVirtualObject(path, peer)) {
                err << "cannot register " << path << Qt::endl;
                return 1;
            }
        }
        if (!bus.registerService(name)) {
            err << "cannot own " << name << ": " << bus.lastError().message() << Qt::endl;
            return 1;
        }
    }

    // Qt::endl flushes, so a script waiting on a pipe sees the line at once.
    QTextStream(stdout) << "ready" << Qt::endl;
    return app.exec();
}
