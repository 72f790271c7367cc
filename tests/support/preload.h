// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_PRELOAD_H
#define UBEX_TESTS_PRELOAD_H

// A fault library loaded into a program under test ahead of everything
// else, with LD_PRELOAD.

#include <QLatin1String>
#include <QProcessEnvironment>
#include <QString>

namespace testsupport {

/**
 * The variables that load @p library into a program ahead of everything
 * else. A sanitized program is told to accept a library loaded before its
 * runtime, which it otherwise refuses to start with.
 */
inline QProcessEnvironment preloadEnvironment(const QString &library)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("LD_PRELOAD"), library);
    const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    if (!asan.isEmpty())
        env.insert(QStringLiteral("ASAN_OPTIONS"), asan + QLatin1String(":verify_asan_link_order=0"));
    return env;
}

} // namespace testsupport

#endif
