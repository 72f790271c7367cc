// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_TIMELIMIT_H
#define UBEX_TESTS_TIMELIMIT_H

// A helper program that hangs (no display, a compositor that stopped
// answering) must not hang the test with it: it gets a time limit, and
// what overruns it is killed and counts as no answer.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

/**
 * Starts @p program in @p process (with whatever environment and channels
 * the caller set on it) and waits at most @p limitMs for its end. True when
 * it ended by itself in time; then its output and status are the caller's
 * to read. A program that did not start or overran is false, and is gone.
 */
inline bool runWithTimeLimit(QProcess &process, const QString &program, const QStringList &arguments,
                             int limitMs = 5000)
{
    process.start(program, arguments);
    if (process.waitForFinished(limitMs))
        return true;
    process.kill();
    process.waitForFinished();
    return false;
}

} // namespace testsupport

#endif
