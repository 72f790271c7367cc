// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_PROCESSIDLE_H
#define UBEX_TESTS_PROCESSIDLE_H

#include <QFile>
#include <QString>

namespace testsupport {

/**
 * Whether process @p pid sleeps in its event loop's poll with nothing left
 * to do: it has been through every event queued so far, the first pass of
 * the loop included. Asked of the kernel, since the process says nothing.
 */
inline bool isIdleInPoll(qint64 pid)
{
    QFile wchan(QStringLiteral("/proc/%1/wchan").arg(pid));
    return pid > 0 && wchan.open(QIODevice::ReadOnly) && wchan.readAll().contains("poll");
}

} // namespace testsupport

#endif
