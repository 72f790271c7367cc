// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_XWATCH_H
#define UBEX_TESTS_XWATCH_H

#include "watch.h"

#include <map>
#include <string>
#include <xcb/xcb.h>

namespace bench {

// On X a window is up when the window manager maps the frame it put the
// program's window in: the root window's SubstructureNotify wakes the
// harness with the server's MapNotify, so the figure has no polling
// granularity. The program is matched to the frame through the
// ReparentNotify that precedes it and the client's _NET_WM_PID.
class XWatch : public Watch
{
public:
    // Dies when the display @p display cannot be reached or watched.
    explicit XWatch(const std::string &display);
    ~XWatch() override;

    XWatch(const XWatch &) = delete;
    XWatch &operator=(const XWatch &) = delete;

protected:
    int fd() const override;
    void readEvents(pid_t pid, Mapped *mapped) override;

private:
    xcb_atom_t atom(const char *name);
    pid_t windowPid(xcb_window_t w);
    void handle(xcb_generic_event_t *ev, Clock::time_point at, pid_t pid, Mapped *mapped);

    xcb_connection_t *m_conn = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_netWmPid = 0;
    std::map<xcb_window_t, xcb_window_t> m_frameClient;
};

} // namespace bench

#endif
