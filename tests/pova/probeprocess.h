#ifndef UBEX_TESTS_PROBEPROCESS_H
#define UBEX_TESTS_PROBEPROCESS_H

// Drives one run of singleapp_probe: starts it with its own runtime
// directory, collects what it reports line by line and ends it again.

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

/** A private runtime directory, as the session would give one: 0700, owned by us. */
class RuntimeDir
{
public:
    RuntimeDir()
    {
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    }
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QStringList entries(const QString &pattern) const
    {
        return QDir(m_dir.path()).entryList({pattern}, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir m_dir;
};

class Probe
{
public:
    explicit Probe(const QString &runtimeDir, const QString &display = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        if (!display.isNull())
            env.insert(QStringLiteral("DISPLAY"), display);
        m_process.setProcessEnvironment(env);
        m_process.setProgram(QStringLiteral(POVA_PROBE_PATH));
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] {
            m_buffer.append(m_process.readAllStandardOutput());
            int newline;
            while ((newline = m_buffer.indexOf('\n')) >= 0) {
                m_lines.append(QString::fromUtf8(m_buffer.left(newline)));
                m_buffer.remove(0, newline + 1);
            }
        });
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                         [this] { m_stderr.append(m_process.readAllStandardError()); });
    }

    ~Probe()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        // It may have been stopped by the test; a stopped process cannot end.
        if (m_process.processId() > 0)
            ::kill(pid_t(m_process.processId()), SIGCONT);
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    Probe(const Probe &) = delete;
    Probe &operator=(const Probe &) = delete;

    void start(const QStringList &arguments = {})
    {
        m_process.setArguments(arguments);
        m_process.start();
    }

    void setEnvironment(const QString &name, const QString &value)
    {
        QProcessEnvironment env = m_process.processEnvironment();
        env.insert(name, value);
        m_process.setProcessEnvironment(env);
    }

    QProcess &process() { return m_process; }
    qint64 pid() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    void command(const QString &line) { m_process.write(line.toUtf8() + '\n'); }

    QStringList lines() const { return m_lines; }
    int count(const QString &line) const { return int(m_lines.count(line)); }
    bool has(const QString &line) const { return m_lines.contains(line); }

    /** The value of the first line "<key> <value>", or a null string. */
    QString value(const QString &key) const
    {
        const QString prefix = key + QLatin1Char(' ');
        for (const QString &line : m_lines) {
            if (line.startsWith(prefix))
                return line.mid(prefix.size());
        }
        return QString();
    }

    QStringList messages() const
    {
        QStringList result;
        const QString prefix = QStringLiteral("message ");
        for (const QString &line : m_lines) {
            if (line.startsWith(prefix))
                result.append(QUrl::fromPercentEncoding(line.mid(prefix.size()).toLatin1()));
        }
        return result;
    }

    bool waitForLine(const QString &line, int timeout = 10000)
    {
        return QTest::qWaitFor([&] { return has(line) || !isRunning(); }, timeout) && has(line);
    }

    bool waitForValue(const QString &key, int timeout = 10000)
    {
        return QTest::qWaitFor([&] { return !value(key).isNull() || !isRunning(); }, timeout)
            && !value(key).isNull();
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
        return QTest::qWaitFor([&] { return count(QStringLiteral("pong")) > before || !isRunning(); }, timeout)
            && count(QStringLiteral("pong")) > before;
    }

    /** What went wrong, for failure messages. */
    QByteArray diagnostics() const
    {
        return "process: " + m_process.errorString().toUtf8() + "\nstdout: " + m_lines.join(QLatin1String(" | ")).left(2000).toUtf8() + "\nstderr: " + m_stderr.left(2000);
    }

private:
    QProcess m_process;
    QByteArray m_buffer;
    QStringList m_lines;
    QByteArray m_stderr;
};

} // namespace povatest

#endif
