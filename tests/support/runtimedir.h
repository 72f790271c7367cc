// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_RUNTIMEDIR_H
#define UBEX_TESTS_RUNTIMEDIR_H

// A private runtime directory, as the session would give one: 0700 (as
// mkdtemp makes it), owned by us, below $TMPDIR. No running instance is
// found in it unless the test or benchmark started one there, and whatever
// the programs leave in it (a lock, a socket, a session bus's folder) goes
// with it. Plain C++, as the benchmark's process driver has no Qt; a Qt
// program gets the path as a QString too.

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#ifdef QT_CORE_LIB
#include <QDir>
#include <QString>
#include <QStringList>
#endif

namespace testsupport {

class RuntimeDir
{
public:
    RuntimeDir()
    {
        const char *tmp = std::getenv("TMPDIR");
        const std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/ubex-runtime.XXXXXX";
        std::vector<char> buffer(templ.begin(), templ.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()))
            m_path = buffer.data();
    }

    ~RuntimeDir()
    {
        if (m_path.empty())
            return;
        nftw(
            m_path.c_str(), [](const char *path, const struct stat *, int, FTW *) { return ::remove(path); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }

    RuntimeDir(const RuntimeDir &) = delete;
    RuntimeDir &operator=(const RuntimeDir &) = delete;

    bool isValid() const { return !m_path.empty(); }
    const std::string &path() const { return m_path; }

#ifdef QT_CORE_LIB
    QString qPath() const { return QString::fromStdString(m_path); }

    /** The names in it that match @p pattern, hidden ones and sockets included. */
    QStringList entries(const QString &pattern) const
    {
        return QDir(qPath()).entryList({pattern}, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    }
#endif

private:
    std::string m_path;
};

} // namespace testsupport

#endif
