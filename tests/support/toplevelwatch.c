// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

/*
 * Says what a wlroots compositor without a command interface of its own
 * (labwc, wayfire) tells a task bar about its windows: which it shows,
 * which has the keyboard focus, which it has withdrawn.
 *
 *   toplevelwatch
 *
 * stdout, one line each: "ready" once the windows shown at the start are
 * told, then "added N", "active N" (N the window with the focus, 0 for
 * none) and "removed N", N a number of its own for each window. The
 * protocol names no process; the reader matches windows to processes.
 * Runs until the compositor ends (status 0) or stdin closes.
 */
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <wayland-client.h>

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

struct window {
    unsigned number;
    int told; /* "added" said */
    int pending_activated;
};

static unsigned windows_named;
static unsigned active_window;

static void fail(const char *what)
{
    fprintf(stderr, "toplevelwatch: %s\n", what);
    exit(2);
}

static void say(const char *what, unsigned number)
{
    printf("%s %u\n", what, number);
    fflush(stdout);
}

static void handle_title(void *data, struct zwlr_foreign_toplevel_handle_v1 *h, const char *title)
{
    (void)data, (void)h, (void)title;
}
static void handle_app_id(void *data, struct zwlr_foreign_toplevel_handle_v1 *h, const char *app_id)
{
    (void)data, (void)h, (void)app_id;
}
static void handle_output(void *data, struct zwlr_foreign_toplevel_handle_v1 *h, struct wl_output *output)
{
    (void)data, (void)h, (void)output;
}
static void handle_state(void *data, struct zwlr_foreign_toplevel_handle_v1 *h, struct wl_array *states)
{
    struct window *w = data;
    const uint32_t *state;
    (void)h;
    w->pending_activated = 0;
    wl_array_for_each(state, states) {
        if (*state == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED)
            w->pending_activated = 1;
    }
}
/* A window's state holds from its done; the first done shows it. */
static void handle_done(void *data, struct zwlr_foreign_toplevel_handle_v1 *h)
{
    struct window *w = data;
    (void)h;
    if (!w->told) {
        w->told = 1;
        say("added", w->number);
    }
    if (w->pending_activated && active_window != w->number) {
        active_window = w->number;
        say("active", w->number);
    } else if (!w->pending_activated && active_window == w->number) {
        active_window = 0;
        say("active", 0);
    }
}
static void handle_closed(void *data, struct zwlr_foreign_toplevel_handle_v1 *h)
{
    struct window *w = data;
    if (active_window == w->number) {
        active_window = 0;
        say("active", 0);
    }
    if (w->told)
        say("removed", w->number);
    zwlr_foreign_toplevel_handle_v1_destroy(h);
    free(w);
}
static const struct zwlr_foreign_toplevel_handle_v1_listener handle_listener = {
    .title = handle_title, .app_id = handle_app_id, .output_enter = handle_output,
    .output_leave = handle_output, .state = handle_state, .done = handle_done, .closed = handle_closed,
};

static void manager_toplevel(void *data, struct zwlr_foreign_toplevel_manager_v1 *m,
                             struct zwlr_foreign_toplevel_handle_v1 *h)
{
    struct window *w = calloc(1, sizeof *w);
    (void)data, (void)m;
    if (!w)
        fail("out of memory");
    w->number = ++windows_named;
    zwlr_foreign_toplevel_handle_v1_add_listener(h, &handle_listener, w);
}
static void manager_finished(void *data, struct zwlr_foreign_toplevel_manager_v1 *m)
{
    (void)data, (void)m;
    exit(0);
}
static const struct zwlr_foreign_toplevel_manager_v1_listener manager_listener = {
    .toplevel = manager_toplevel, .finished = manager_finished,
};

static void registry_global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                            uint32_t version)
{
    struct zwlr_foreign_toplevel_manager_v1 **manager = data;
    (void)version;
    if (strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0)
        *manager = wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface, 1);
}
static void registry_global_remove(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data, (void)registry, (void)name;
}
static const struct wl_registry_listener registry_listener = {
    .global = registry_global, .global_remove = registry_global_remove,
};

int main(void)
{
    struct wl_display *display = wl_display_connect(NULL);
    if (!display)
        fail("no Wayland display");
    struct zwlr_foreign_toplevel_manager_v1 *manager = NULL;
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, &manager);
    wl_display_roundtrip(display);
    if (!manager)
        fail("the compositor offers no foreign toplevel manager");
    zwlr_foreign_toplevel_manager_v1_add_listener(manager, &manager_listener, NULL);
    /* The first roundtrip brings the windows, the second their states. */
    wl_display_roundtrip(display);
    wl_display_roundtrip(display);
    printf("ready\n");
    fflush(stdout);

    struct pollfd fds[2] = {{.fd = wl_display_get_fd(display), .events = POLLIN}, {.fd = STDIN_FILENO, .events = POLLIN}};
    for (;;) {
        wl_display_flush(display);
        if (poll(fds, 2, -1) < 0)
            fail("poll failed");
        if (fds[1].revents) {
            char buffer[64];
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                break;
        }
        if (fds[0].revents & (POLLERR | POLLHUP))
            break;
        if ((fds[0].revents & POLLIN) && wl_display_dispatch(display) < 0)
            break;
    }
    zwlr_foreign_toplevel_manager_v1_destroy(manager);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
