// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "xwatch.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>

namespace bench {

// Asks the root window for notices about its children and picks out the map event that belongs to
// the awaited process. readEvents() stamps each event as it leaves the queue and passes it to
// handle(), which remembers from reparent events which client sits in which frame. When a frame is
// mapped, that memory leads to the client, whose process id windowPid() fetches over the same
// connection.
XWatch::XWatch(const std::string &display)
{
    m_conn = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(m_conn))
        die("cannot connect to the X display " + display);
    // Children must not inherit the harness's connection.
    const int fd = xcb_get_file_descriptor(m_conn);
    fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);

    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
    m_netWmPid = atom("_NET_WM_PID");

    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The checked form waits for the server's verdict, so a refusal ends the constructor here
    // rather than turning up later among the events.
    xcb_void_cookie_t ck = xcb_change_window_attributes_checked(m_conn, m_root, XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t *err = xcb_request_check(m_conn, ck)) {
        std::free(err);
        die("cannot watch the root window");
    }
}

XWatch::~XWatch()
{
    xcb_disconnect(m_conn);
}

int XWatch::fd() const
{
    return xcb_get_file_descriptor(m_conn);
}

void XWatch::readEvents(pid_t pid, Mapped *mapped)
{
    while (xcb_generic_event_t *ev = xcb_poll_for_event(m_conn)) {
        // Taken before handle(), which may make a round trip to the server that would otherwise
        // count towards the figure.
        const Clock::time_point at = Clock::now();
        handle(ev, at, pid, mapped);
        std::free(ev);
    }
    // A null event means either an empty queue or a broken connection; this tells them apart.
    if (xcb_connection_has_error(m_conn))
        die("lost the X connection");
}

xcb_atom_t XWatch::atom(const char *name)
{
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!r)
        die(std::string("cannot intern ") + name);
    const xcb_atom_t a = r->atom;
    std::free(r);
    return a;
}

// Gives 0 when the window is gone or lacks a usable property, which never matches because handle()
// only asks for a pid above 0.
pid_t XWatch::windowPid(xcb_window_t w)
{
    xcb_get_property_reply_t *r = xcb_get_property_reply(
        m_conn, xcb_get_property(m_conn, 0, w, m_netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    pid_t pid = 0;
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
        pid = pid_t(*static_cast<uint32_t *>(xcb_get_property_value(r)));
    std::free(r);
    return pid;
}

void XWatch::handle(xcb_generic_event_t *ev, Clock::time_point at, pid_t pid, Mapped *mapped)
{
    // The top bit only marks events that a client sent through SendEvent.
    switch (ev->response_type & 0x7f) {
    case XCB_REPARENT_NOTIFY: {
        auto *e = reinterpret_cast<xcb_reparent_notify_event_t *>(ev);
        // A move back to the root is no framing, and recording it would make the root itself a
        // frame.
        if (e->parent != m_root)
            m_frameClient[e->parent] = e->window;
        break;
    }
    case XCB_MAP_NOTIFY: {
        auto *e = reinterpret_cast<xcb_map_notify_event_t *>(ev);
        // Override-redirect windows, such as menus and tooltips, bypass the window manager and do
        // not count.
        if (e->event != m_root || e->override_redirect || !mapped || pid <= 0 || *mapped)
            break;
        const auto it = m_frameClient.find(e->window);
        // A window manager that does not reparent maps the client itself.
        const xcb_window_t client = it != m_frameClient.end() ? it->second : e->window;
        if (windowPid(client) == pid)
            *mapped = at;
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        auto *e = reinterpret_cast<xcb_destroy_notify_event_t *>(ev);
        // The map is keyed by frame, so a destroyed client erases nothing. Dropping a dead frame
        // matters because X may hand out its id again.
        m_frameClient.erase(e->window);
        break;
    }
    default:
        break;
    }
}

} // namespace bench
