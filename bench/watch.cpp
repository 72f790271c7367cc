// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "watch.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <poll.h>

namespace bench {

// Alternates readEvents() with a poll() on the connection and the optional second descriptor.
// Reading comes first, so a deadline that has already passed still gets one full read, which
// drain() relies on.
bool Watch::pump(Clock::time_point until, pid_t pid, Mapped *mapped, int alsoFd)
{
    for (;;) {
        readEvents(pid, mapped);
        if (mapped && pid > 0 && *mapped)
            return false;
        const Clock::time_point now = Clock::now();
        if (now >= until)
            return false;
        pollfd pfd[2] = {{fd(), POLLIN, 0}, {alsoFd, POLLIN, 0}};
        // Rounded up, so 2.4 ms left waits 3 ms instead of waking early.
        const int waitMs = int(std::ceil(msBetween(now, until)));
        const int rc = poll(pfd, alsoFd >= 0 ? 2 : 1, std::max(waitMs, 1));
        if (rc < 0 && errno != EINTR)
            die("poll failed");
        if (alsoFd >= 0 && (pfd[1].revents & POLLIN))
            return true;
    }
}

} // namespace bench
