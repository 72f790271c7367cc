// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_WATCH_H
#define UBEX_TESTS_WATCH_H

#include "benchutil.h"

#include <optional>
#include <sys/types.h>

namespace bench {

// Where the harness learns that a program's window is up, and that a
// process it waits for has ended: a connection to the display server or
// compositor that reports windows, polled together with a pidfd.
class Watch
{
public:
    virtual ~Watch() = default;

    // When the window of the awaited program was up.
    using Mapped = std::optional<Clock::time_point>;

    // Handles every event that arrives until @p until; stops early once a
    // window of @p pid is up (pid 0: never early) or once @p alsoFd (e.g. a
    // pidfd) becomes readable, returning true then.
    bool pump(Clock::time_point until, pid_t pid, Mapped *mapped, int alsoFd = -1);

    // Reads whatever the other side sent meanwhile, so that it never waits on the harness.
    void drain() { pump(Clock::now(), 0, nullptr); }

protected:
    virtual int fd() const = 0;
    // Reads whatever has arrived, without waiting; dies if the connection is lost.
    virtual void readEvents(pid_t pid, Mapped *mapped) = 0;
};

} // namespace bench

#endif
