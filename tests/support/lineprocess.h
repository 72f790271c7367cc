// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_LINEPROCESS_H
#define UBEX_TESTS_LINEPROCESS_H

// A program a test drives as its own process and follows line by line on
// one channel (the tool logs to standard error, the probe reports on
// standard output); what comes on the other channel is kept for failure
// messages. The runners of the tool and of the toolkit's probe build on it.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

#include <memory>

namespace testsupport {

class LineProcess
{
public:
    explicit LineProcess(QProcess::ProcessChannel lineChannel)
        : m_process(std::make_unique<QProcess>())
        , m_lineChannel(lineChannel)
    {
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
    }

    /** Ends what the subclass's own ending left running. */
    virtual ~LineProcess()
    {
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }

    LineProcess(const LineProcess &) = delete;
    LineProcess &operator=(const LineProcess &) = delete;

    QProcess &process() { return *m_process; }
    qint64 pid() const { return m_process->processId(); }
    bool isRunning() const { return m_process->state() != QProcess::NotRunning; }

    /** Everything on the line channel so far, a line still being written included. */
    QString text() const
    {
        collect();
        return QString::fromUtf8(m_lines);
    }

    /** The whole lines so far; a line still being written is not one yet. */
    QStringList lines() const
    {
        collect();
        QStringList whole;
        int from = 0;
        for (int newline = m_lines.indexOf('\n'); newline >= 0; newline = m_lines.indexOf('\n', from)) {
            whole << QString::fromUtf8(m_lines.mid(from, newline - from));
            from = newline + 1;
        }
        return whole;
    }

    /** Everything on the other channel so far. */
    QByteArray otherText() const
    {
        collect();
        return m_other;
    }

    /**
     * Waits until @p done holds, for at most @p timeout ms. A process that
     * has ended says nothing more: the wait ends then, with @p done's answer.
     */
    template<typename Done>
    bool waitUntil(Done done, int timeout = 10000)
    {
        return QTest::qWaitFor([&] { return done() || !isRunning(); }, timeout) && done();
    }

    /** Waits for a whole line for which @p match holds. */
    template<typename Match>
    bool waitForLineWhere(Match match, int timeout = 10000)
    {
        return waitUntil([&] {
            for (const QString &line : lines()) {
                if (match(line))
                    return true;
            }
            return false;
        }, timeout);
    }

private:
    void collect() const
    {
        const bool linesOnOut = m_lineChannel == QProcess::StandardOutput;
        m_lines += linesOnOut ? m_process->readAllStandardOutput() : m_process->readAllStandardError();
        m_other += linesOnOut ? m_process->readAllStandardError() : m_process->readAllStandardOutput();
    }

    // Behind a pointer, so that reading what has come stays a const look.
    std::unique_ptr<QProcess> m_process;
    QProcess::ProcessChannel m_lineChannel;
    mutable QByteArray m_lines;
    mutable QByteArray m_other;
};

} // namespace testsupport

#endif
