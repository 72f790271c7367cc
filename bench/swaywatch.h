// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_SWAYWATCH_H
#define UBEX_TESTS_SWAYWATCH_H

#include "watch.h"

#include <optional>
#include <string>

namespace bench {

// On Wayland a window is up when the compositor maps it, which it does when
// the surface's first frame is committed: sway's IPC sends a window event
// "new" at that moment, and names the client's process in it.
class SwayWatch : public Watch
{
public:
    // Subscribes to the window events of the sway at IPC socket
    // @p socketPath; dies when it cannot.
    explicit SwayWatch(const std::string &socketPath);
    ~SwayWatch() override;

    SwayWatch(const SwayWatch &) = delete;
    SwayWatch &operator=(const SwayWatch &) = delete;

protected:
    int fd() const override;
    void readEvents(pid_t pid, Mapped *mapped) override;

private:
    void parse(pid_t pid, Mapped *mapped);

    int m_fd = -1;
    std::string m_buffer;
    std::optional<std::string> m_reply;
};

} // namespace bench

#endif
