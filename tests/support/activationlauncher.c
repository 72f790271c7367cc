// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

/*
 * A launcher as a desktop's dock or menu is one: a Wayland window that, when
 * clicked or sent a key while it has the keyboard focus, asks the compositor
 * for an activation token for that very press and starts a program with it
 * in XDG_ACTIVATION_TOKEN. The key is there for compositors whose seat has no
 * pointer to click with.
 *
 *   activationlauncher [--no-token] PROGRAM [ARG...]
 *
 * stdout, one line each: "ready" once its window is shown, "pressed" when
 * the first press (of a button or a key) arrives, "token <token>" (or "no token" with
 * --no-token) once the compositor has answered, "exited <status>" when the
 * program has ended. It keeps its window until stdin closes.
 * The program's standard error is the launcher's.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wayland-client.h>

#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

struct launcher {
    struct wl_display *display;
    struct wl_compositor *compositor;
    struct wl_shm *shm;
    struct wl_seat *seat;
    struct wl_pointer *pointer;
    struct wl_keyboard *keyboard;
    struct xdg_wm_base *wm_base;
    struct xdg_activation_v1 *activation;
    struct wl_surface *surface;
    struct xdg_surface *xdg_surface;
    struct xdg_toplevel *toplevel;
    int width, height;
    int configured;
    /* The size of the buffer on the surface, 0 before the first. */
    int drawn_width, drawn_height;
    struct wl_buffer *buffer;
    int shown;
    uint32_t press_serial;
    int pressed;
    // Null until the compositor answers, and null for good with --no-token; the child sets the
    // variable only when it is not null.
    char *token;
};

static void fail(const char *what)
{
    fprintf(stderr, "activationlauncher: %s\n", what);
    exit(2);
}

// The flush matters because stdout is usually a pipe here, which stdio buffers in blocks: without
// it a reader waiting for "ready" would see nothing.
static void report(const char *line)
{
    printf("%s\n", line);
    fflush(stdout);
}

static void pointer_enter(void *data, struct wl_pointer *p, uint32_t serial, struct wl_surface *s, wl_fixed_t x,
                          wl_fixed_t y)
{
    (void)data, (void)p, (void)serial, (void)s, (void)x, (void)y;
}
static void pointer_leave(void *data, struct wl_pointer *p, uint32_t serial, struct wl_surface *s)
{
    (void)data, (void)p, (void)serial, (void)s;
}
static void pointer_motion(void *data, struct wl_pointer *p, uint32_t time, wl_fixed_t x, wl_fixed_t y)
{
    (void)data, (void)p, (void)time, (void)x, (void)y;
}
static void pointer_button(void *data, struct wl_pointer *p, uint32_t serial, uint32_t time, uint32_t button,
                           uint32_t state)
{
    struct launcher *l = data;
    (void)p, (void)time, (void)button;
    /* The press is the user's intent; its serial is what the token stands on. */
    if (state == WL_POINTER_BUTTON_STATE_PRESSED && !l->pressed) {
        // Only the first press counts, whether button or key, since both handlers share the flag.
        // If a click arrives with serial 41 and a key with 42, 41 stays and the token request uses
        // it.
        l->press_serial = serial;
        l->pressed = 1;
    }
}
static void pointer_axis(void *data, struct wl_pointer *p, uint32_t time, uint32_t axis, wl_fixed_t value)
{
    (void)data, (void)p, (void)time, (void)axis, (void)value;
}
static const struct wl_pointer_listener pointer_listener = {
    .enter = pointer_enter, .leave = pointer_leave, .motion = pointer_motion,
    .button = pointer_button, .axis = pointer_axis,
};

static void keyboard_keymap(void *data, struct wl_keyboard *k, uint32_t format, int32_t fd, uint32_t size)
{
    (void)data, (void)k, (void)format, (void)size;
    // The keymap itself is not needed, but the descriptor that comes with the event belongs to the
    // receiver and would leak if left open.
    close(fd);
}
static void keyboard_enter(void *data, struct wl_keyboard *k, uint32_t serial, struct wl_surface *s,
                           struct wl_array *keys)
{
    (void)data, (void)k, (void)serial, (void)s, (void)keys;
}
static void keyboard_leave(void *data, struct wl_keyboard *k, uint32_t serial, struct wl_surface *s)
{
    (void)data, (void)k, (void)serial, (void)s;
}
static void keyboard_key(void *data, struct wl_keyboard *k, uint32_t serial, uint32_t time, uint32_t key,
                         uint32_t state)
{
    struct launcher *l = data;
    (void)k, (void)time, (void)key;
    /* The press, as with a click; a key that is already down when the
     * window gets the focus comes in enter's keys, not here. */
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED && !l->pressed) {
        l->press_serial = serial;
        l->pressed = 1;
    }
}
static void keyboard_modifiers(void *data, struct wl_keyboard *k, uint32_t serial, uint32_t depressed,
                               uint32_t latched, uint32_t locked, uint32_t group)
{
    (void)data, (void)k, (void)serial, (void)depressed, (void)latched, (void)locked, (void)group;
}
static const struct wl_keyboard_listener keyboard_listener = {
    .keymap = keyboard_keymap, .enter = keyboard_enter, .leave = keyboard_leave,
    .key = keyboard_key, .modifiers = keyboard_modifiers,
};

static void seat_capabilities(void *data, struct wl_seat *seat, uint32_t caps)
{
    struct launcher *l = data;
    // Capabilities are sent again whenever they change, so the null checks keep a repeat from
    // creating a second pointer or keyboard.
    if ((caps & WL_SEAT_CAPABILITY_POINTER) && !l->pointer) {
        l->pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(l->pointer, &pointer_listener, l);
    }
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !l->keyboard) {
        l->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(l->keyboard, &keyboard_listener, l);
    }
}
static void seat_name(void *data, struct wl_seat *seat, const char *name)
{
    (void)data, (void)seat, (void)name;
}
static const struct wl_seat_listener seat_listener = {.capabilities = seat_capabilities, .name = seat_name};

static void wm_base_ping(void *data, struct xdg_wm_base *base, uint32_t serial)
{
    (void)data;
    // A client that leaves pings unanswered may be treated as hung, which is why main() keeps
    // dispatching even while it waits for other things.
    xdg_wm_base_pong(base, serial);
}
static const struct xdg_wm_base_listener wm_base_listener = {.ping = wm_base_ping};

static void registry_global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                            uint32_t version)
{
    struct launcher *l = data;
    (void)version;
    // Globals arrive in no promised order, so each is matched by name and main() checks for the
    // full set afterwards. Only the first seat is taken, so that the press serial and the seat
    // sent with it belong together.
    if (strcmp(interface, wl_compositor_interface.name) == 0)
        l->compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 4);
    else if (strcmp(interface, wl_shm_interface.name) == 0)
        l->shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    else if (strcmp(interface, wl_seat_interface.name) == 0 && !l->seat) {
        /* Version 1: a pointer and a keyboard with only the events handled here. */
        l->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
        wl_seat_add_listener(l->seat, &seat_listener, l);
    } else if (strcmp(interface, xdg_wm_base_interface.name) == 0) {
        l->wm_base = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
        xdg_wm_base_add_listener(l->wm_base, &wm_base_listener, l);
    } else if (strcmp(interface, xdg_activation_v1_interface.name) == 0)
        l->activation = wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1);
}
static void registry_global_remove(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data, (void)registry, (void)name;
}
static const struct wl_registry_listener registry_listener = {
    .global = registry_global, .global_remove = registry_global_remove,
};

static void toplevel_configure(void *data, struct xdg_toplevel *t, int32_t width, int32_t height,
                               struct wl_array *states)
{
    struct launcher *l = data;
    (void)t, (void)states;
    // A zero means that the client may choose: a configure of 0x0 keeps the 400x300 from main(),
    // one of 800x600 replaces it.
    if (width > 0 && height > 0) {
        l->width = width;
        l->height = height;
    }
}
// A request to close is ignored, as the window's life hangs on stdin.
static void toplevel_close(void *data, struct xdg_toplevel *t)
{
    (void)data, (void)t;
}
static const struct xdg_toplevel_listener toplevel_listener = {
    .configure = toplevel_configure, .close = toplevel_close,
};

static void draw(struct launcher *l);

/* A compositor may first leave the size to the launcher and only later
 * give it the tiled one (sway does so on a loaded machine): each size it
 * gives gets a buffer of that size, or the window's area beyond the first
 * buffer takes no clicks. */
static void xdg_surface_configure(void *data, struct xdg_surface *s, uint32_t serial)
{
    struct launcher *l = data;
    xdg_surface_ack_configure(s, serial);
    l->configured = 1;
    if (l->drawn_width && (l->width != l->drawn_width || l->height != l->drawn_height))
        draw(l);
}
static const struct xdg_surface_listener xdg_surface_listener = {.configure = xdg_surface_configure};

static void token_done(void *data, struct xdg_activation_token_v1 *token, const char *value)
{
    struct launcher *l = data;
    (void)token;
    // The string is only lent for the length of this call, so a copy is kept; the pointer turning
    // non-null is also what ends the wait in main().
    l->token = strdup(value);
}
static const struct xdg_activation_token_v1_listener token_listener = {.done = token_done};

/* A grey buffer of the window's size, so that it is mapped and takes clicks. */
static void draw(struct launcher *l)
{
    const int stride = l->width * 4;
    const int size = stride * l->height;
    int fd = memfd_create("activationlauncher", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0)
        fail("no shared memory");
    void *pixels = mmap(NULL, (size_t)size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED)
        fail("no shared memory");
    memset(pixels, 0x80, (size_t)size);
    munmap(pixels, (size_t)size);
    struct wl_shm_pool *pool = wl_shm_create_pool(l->shm, fd, size);
    struct wl_buffer *buffer = wl_shm_pool_create_buffer(pool, 0, l->width, l->height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_surface_attach(l->surface, buffer, 0, 0);
    wl_surface_damage(l->surface, 0, 0, l->width, l->height);
    wl_surface_commit(l->surface);
    /* The surface holds the new one now. */
    if (l->buffer)
        wl_buffer_destroy(l->buffer);
    l->buffer = buffer;
    l->drawn_width = l->width;
    l->drawn_height = l->height;
}

// Returns 1 once a listener has set the flag, at once if it is set already, and 0 when the
// connection fails. Each dispatch sends queued requests before it blocks, so callers need no flush
// of their own.
static int dispatch_until(struct launcher *l, int *flag)
{
    while (!*flag) {
        if (wl_display_dispatch(l->display) < 0)
            return 0;
    }
    return 1;
}

int main(int argc, char **argv)
{
    int with_token = 1;
    int first = 1;
    // The option counts only in first place, so the program's own arguments are never taken for
    // it. For "--no-token prog a", first is 2 and argv + first is the null-terminated list "prog",
    // "a".
    if (argc > 1 && strcmp(argv[1], "--no-token") == 0) {
        with_token = 0;
        first = 2;
    }
    if (first >= argc)
        fail("usage: activationlauncher [--no-token] PROGRAM [ARG...]");

    struct launcher l = {.width = 400, .height = 300};
    l.display = wl_display_connect(NULL);
    if (!l.display)
        fail("no Wayland display");
    struct wl_registry *registry = wl_display_get_registry(l.display);
    wl_registry_add_listener(registry, &registry_listener, &l);
    // The first roundtrip brings the globals, which the listener binds; the second brings the
    // events of the bound objects, such as the seat's capabilities, from which pointer and
    // keyboard are made.
    wl_display_roundtrip(l.display);
    wl_display_roundtrip(l.display);
    if (!l.compositor || !l.shm || !l.wm_base || !l.seat || !l.activation)
        fail("the compositor lacks a global this launcher needs");

    l.surface = wl_compositor_create_surface(l.compositor);
    l.xdg_surface = xdg_wm_base_get_xdg_surface(l.wm_base, l.surface);
    xdg_surface_add_listener(l.xdg_surface, &xdg_surface_listener, &l);
    l.toplevel = xdg_surface_get_toplevel(l.xdg_surface);
    xdg_toplevel_add_listener(l.toplevel, &toplevel_listener, &l);
    xdg_toplevel_set_title(l.toplevel, "activation launcher");
    // This commit has no buffer on purpose: it asks for the first configure, and attaching a
    // buffer before that is a protocol error.
    wl_surface_commit(l.surface);
    if (!dispatch_until(&l, &l.configured))
        fail("lost the compositor");
    draw(&l);
    // Once this returns the compositor has processed the drawing commit, so "ready" is not said
    // ahead of it.
    wl_display_roundtrip(l.display);
    report("ready");

    if (!dispatch_until(&l, &l.pressed))
        fail("lost the compositor");
    report("pressed");

    // An inherited token would otherwise reach the program, and a --no-token run would not be one.
    unsetenv("XDG_ACTIVATION_TOKEN");
    if (with_token) {
        struct xdg_activation_token_v1 *token = xdg_activation_v1_get_activation_token(l.activation);
        xdg_activation_token_v1_add_listener(token, &token_listener, &l);
        // Serial, seat and surface must be set before the commit, which ends the request's setup;
        // they tie it to the user's press on this window.
        xdg_activation_token_v1_set_serial(token, l.press_serial, l.seat);
        xdg_activation_token_v1_set_surface(token, l.surface);
        xdg_activation_token_v1_commit(token);
        while (!l.token) {
            if (wl_display_dispatch(l.display) < 0)
                fail("lost the compositor");
        }
        xdg_activation_token_v1_destroy(token);
        char line[512];
        snprintf(line, sizeof line, "token %s", l.token);
        report(line);
    } else {
        report("no token");
    }

    pid_t child = fork();
    if (child < 0)
        fail("cannot start the program");
    if (child == 0) {
        // Set after the fork, so only the program's environment carries the token.
        if (l.token)
            setenv("XDG_ACTIVATION_TOKEN", l.token, 1);
        // execv does not search PATH, so PROGRAM has to be a path.
        execv(argv[first], argv + first);
        // Reached only if execv failed; the parent then reports "exited 127". _exit skips the exit
        // handlers and stdio buffers copied from the parent.
        _exit(127);
    }
    /* The compositor still gets answers while the program runs. */
    int status = 0;
    for (;;) {
        // WNOHANG returns 0 while the program runs, so the loop can turn to the compositor; the 20
        // ms poll below bounds how late the end is noticed.
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR)
            fail("lost the program");
        struct pollfd item = {.fd = wl_display_get_fd(l.display), .events = POLLIN};
        // poll() does not send queued requests as a dispatch would, so a pong could sit here
        // unsent. Dispatching only after poll() reports something keeps the loop from blocking
        // past the program's end.
        wl_display_flush(l.display);
        if (poll(&item, 1, 20) > 0 && wl_display_dispatch(l.display) < 0)
            fail("lost the compositor");
    }
    char line[64];
    // A signal is reported the shell's way: exit status 3 gives 3, a kill by signal 9 gives 137.
    snprintf(line, sizeof line, "exited %d", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    report(line);

    /* The window stays, and so does its focus, until the test is done. */
    struct pollfd items[2] = {{.fd = wl_display_get_fd(l.display), .events = POLLIN}, {.fd = 0, .events = POLLIN}};
    for (;;) {
        wl_display_flush(l.display);
        if (poll(items, 2, -1) < 0 && errno != EINTR)
            break;
        // Any event counts, since a closed pipe may show as a hangup without POLLIN; the read then
        // returns 0 and ends the loop. Bytes that do arrive are dropped.
        if (items[1].revents) {
            char buffer[64];
            if (read(0, buffer, sizeof buffer) <= 0)
                break;
        }
        if (items[0].revents && wl_display_dispatch(l.display) < 0)
            break;
    }
    wl_display_disconnect(l.display);
    return 0;
}
