#ifndef UBEX_TESTS_TOOLPROCESS_H
#define UBEX_TESTS_TOOLPROCESS_H

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Runs the built tool as its own process, with a private runtime directory
// so that instances of one test meet only each other.
class ToolRun
{
public:
    explicit ToolRun(const QTemporaryDir &runtimeDir, const QProcessEnvironment &extra = {})
        : m_process(std::make_unique<QProcess>())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=true"));
        for (const QString &key : extra.keys())
            env.insert(key, extra.value(key));
        m_process->setProcessEnvironment(env);
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
    }

    ~ToolRun()
    {
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }

    void start() { m_process->start(QStringLiteral(UBEX_TOOL_PATH), QStringList()); }

    QProcess &process() { return *m_process; }

    // Everything the process has logged so far.
    QString log()
    {
        m_log += QString::fromUtf8(m_process->readAllStandardError());
        return m_log;
    }

    bool waitForLog(const QString &line, int timeout = 10000)
    {
        return QTest::qWaitFor([&] { return log().contains(line) || m_process->state() == QProcess::NotRunning; },
                               timeout)
            && log().contains(line);
    }

    // The window is built once its last start-up line is out.
    bool waitForWindow(int timeout = 10000) { return waitForLog(QStringLiteral("上次的P2P配置："), timeout); }

private:
    std::unique_ptr<QProcess> m_process;
    QString m_log;
};

inline bool makePrivateRuntimeDir(const QTemporaryDir &dir)
{
    return dir.isValid()
        && QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

#endif
