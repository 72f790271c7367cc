// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_PROBEPROCESS_H
#define UBEX_TESTS_PROBEPROCESS_H

// Drives one run of singleapp_probe: starts it with its own runtime
// directory, follows what it reports line by line and ends it again.

#include <lineprocess.h>
#include <runtimedir.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>
#include <sys/types.h>

namespace povatest {

using RuntimeDir = testsupport::RuntimeDir;

class Probe : public testsupport::LineProcess
{
public:
    explicit Probe(const QString &runtimeDir, const QString &display = QString())
        : LineProcess(QProcess::StandardOutput)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        if (!display.isNull())
            env.insert(QStringLiteral("DISPLAY"), display);
        process().setProcessEnvironment(env);
        process().setProgram(QStringLiteral(POVA_PROBE_PATH));
    }

    ~Probe() override
    {
        if (!isRunning())
            return;
        // It may have been stopped by the test; a stopped process cannot end.
        if (pid() > 0)
            ::kill(pid_t(pid()), SIGCONT);
        process().closeWriteChannel();
        if (!process().waitForFinished(3000)) {
            process().kill();
            process().waitForFinished(3000);
        }
    }

    void start(const QStringList &arguments = {})
    {
        process().setArguments(arguments);
        process().start();
    }

    void setEnvironment(const QString &name, const QString &value)
    {
        QProcessEnvironment env = process().processEnvironment();
        env.insert(name, value);
        process().setProcessEnvironment(env);
    }

    void unsetEnvironment(const QString &name)
    {
        QProcessEnvironment env = process().processEnvironment();
        env.remove(name);
        process().setProcessEnvironment(env);
    }

    void command(const QString &line) { process().write(line.toUtf8() + '\n'); }

    int count(const QString &line) const { return int(lines().count(line)); }
    bool has(const QString &line) const { return lines().contains(line); }

    /** The value of the first line "<key> <value>", or a null string. */
    QString value(const QString &key) const
    {
        const QString prefix = key + QLatin1Char(' ');
        for (const QString &line : lines()) {
            if (line.startsWith(prefix))
                return line.mid(prefix.size());
        }
        return QString();
    }

    QStringList messages() const
    {
        QStringList result;
        const QString prefix = QStringLiteral("message ");
        for (const QString &line : lines()) {
            if (line.startsWith(prefix))
                result.append(QUrl::fromPercentEncoding(line.mid(prefix.size()).toLatin1()));
        }
        return result;
    }

    bool waitForLine(const QString &line, int timeout = 10000)
    {
        return waitUntil([&] { return has(line); }, timeout);
    }

    bool waitForValue(const QString &key, int timeout = 10000)
    {
        return waitUntil([&] { return !value(key).isNull(); }, timeout);
    }

    bool waitForFinished(int timeout = 10000)
    {
        return QTest::qWaitFor([&] { return !isRunning(); }, timeout);
    }

    /** Round trip through the probe's event loop: everything it did before is reported. */
    bool sync(int timeout = 10000)
    {
        const int before = count(QStringLiteral("pong"));
        command(QStringLiteral("ping"));
        return waitUntil([&] { return count(QStringLiteral("pong")) > before; }, timeout);
    }

    /** What went wrong, for failure messages. */
    QByteArray diagnostics()
    {
        return "process: " + process().errorString().toUtf8() + "\nstdout: "
            + lines().join(QLatin1String(" | ")).left(2000).toUtf8() + "\nstderr: " + otherText().left(2000);
    }
};

} // namespace povatest

#endif
