// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_RESIDENTMEMORY_H
#define UBEX_TESTS_RESIDENTMEMORY_H

// A process's resident memory as the kernel counts it, for the tests and
// the benchmark alike; plain C++, as the benchmark's process driver has no Qt.

#include <cstdlib>
#include <fstream>
#include <string>

namespace testsupport {

/** The VmRSS of process @p pid in KiB, or -1 once the process is gone. */
inline long long residentKiB(long long pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtoll(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

} // namespace testsupport

#endif
