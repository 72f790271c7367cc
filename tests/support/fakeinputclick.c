// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

/*
 * Clicks spots of the screen through KWin's fake input protocol, as a
 * remote-control tool does. Under KWin on Wayland the X server's own test
 * input reaches its X clients and not KWin, which gives the focus only for
 * a click on its seat.
 *
 *   fakeinputclick           (reads lines until its input ends: "X Y"
 *                             moves the pointer there, in the screen's
 *                             pixels, which Xwayland's are; "click"
 *                             presses and releases its left button)
 *
 * Says "ready" once KWin has added its pointer, "moved" once KWin has taken
 * a motion and "clicked" once it has taken a press and release; exits 2
 * when it cannot. KWin passes the motion on to Xwayland in its own time:
 * the caller sees the X server's pointer there before it clicks, or the
 * press may reach the X client where the pointer was.
 * It runs as long as its user clicks: the pointer is a device of KWin's
 * seat only while this client is connected, and Xwayland takes a device
 * that appears some time after it, so a click from a client of its own
 * would reach KWin but no X client. KWin offers the protocol to any client
 * only when started with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1, as the test
 * sessions do.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"

/* pointer_motion_absolute came with version 3. */
enum { AbsoluteMotionVersion = 3 };

static void fail(const char *what)
{
    fprintf(stderr, "fakeinputclick: %s\n", what);
    exit(2);
}

static void registry_global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                            uint32_t version)
{
    struct org_kde_kwin_fake_input **input = data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= AbsoluteMotionVersion)
        *input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, AbsoluteMotionVersion);
}
static void registry_global_remove(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data, (void)registry, (void)name;
}
static const struct wl_registry_listener registry_listener = {
    .global = registry_global, .global_remove = registry_global_remove,
};

int main(int argc, char **argv)
{
    (void)argv;
    if (argc != 1)
        fail("usage: fakeinputclick, with \"X Y\" and \"click\" lines on its input");

    struct wl_display *display = wl_display_connect(NULL);
    if (!display)
        fail("no Wayland display");
    struct org_kde_kwin_fake_input *input = NULL;
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, &input);
    wl_display_roundtrip(display);
    if (!input)
        fail("the compositor offers no fake input of version 3");
    org_kde_kwin_fake_input_authenticate(input, "ubex tests", "clicks on the test's windows");
    if (wl_display_roundtrip(display) < 0)
        fail("lost the compositor");
    printf("ready\n");
    fflush(stdout);

    char line[64];
    while (fgets(line, sizeof line, stdin)) {
        long x = 0, y = 0;
        const char *said;
        if (strcmp(line, "click\n") == 0) {
            org_kde_kwin_fake_input_button(input, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
            org_kde_kwin_fake_input_button(input, BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
            said = "clicked";
        } else if (sscanf(line, "%ld %ld", &x, &y) == 2) {
            if (x < 0 || y < 0 || x > 65535 || y > 65535)
                fail("a spot off any screen");
            org_kde_kwin_fake_input_pointer_motion_absolute(input, wl_fixed_from_int((int)x),
                                                            wl_fixed_from_int((int)y));
            said = "moved";
        } else {
            fail("a line that is neither \"X Y\" nor \"click\"");
        }
        /* The roundtrip is KWin's word that it has handled the request. */
        if (wl_display_roundtrip(display) < 0)
            fail("lost the compositor");
        printf("%s\n", said);
        fflush(stdout);
    }
    org_kde_kwin_fake_input_destroy(input);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
