// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

/*
 * Presses and releases one key through KWin's fake input protocol, as a
 * remote-control tool does: KWin's virtual seat has no device of its own,
 * and one that asks this way becomes the seat's keyboard. The key goes to
 * the window with the keyboard focus.
 *
 *   fakeinputkey KEYCODE       (a Linux input key code: 28 is Enter)
 *
 * Exits 0 once KWin has taken both events, 2 when it cannot.
 * KWin offers the protocol to any client only when started with
 * KWIN_WAYLAND_NO_PERMISSION_CHECKS=1, as the test session does.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <wayland-client.h>

#include "fake-input-client-protocol.h"

/* keyboard_key came with version 4. */
enum { KeyboardKeyVersion = 4 };

static void fail(const char *what)
{
    fprintf(stderr, "fakeinputkey: %s\n", what);
    exit(2);
}

static void registry_global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                            uint32_t version)
{
    struct org_kde_kwin_fake_input **input = data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= KeyboardKeyVersion)
        *input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, KeyboardKeyVersion);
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
    char *end = NULL;
    const unsigned long key = argc == 2 ? strtoul(argv[1], &end, 10) : 0;
    if (argc != 2 || !end || *end != '\0' || key == 0)
        fail("usage: fakeinputkey KEYCODE");

    struct wl_display *display = wl_display_connect(NULL);
    if (!display)
        fail("no Wayland display");
    struct org_kde_kwin_fake_input *input = NULL;
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, &input);
    wl_display_roundtrip(display);
    if (!input)
        fail("the compositor offers no fake input of version 4");

    org_kde_kwin_fake_input_authenticate(input, "ubex tests", "a key press for the test's window");
    org_kde_kwin_fake_input_keyboard_key(input, (uint32_t)key, WL_KEYBOARD_KEY_STATE_PRESSED);
    org_kde_kwin_fake_input_keyboard_key(input, (uint32_t)key, WL_KEYBOARD_KEY_STATE_RELEASED);
    /* The roundtrip is KWin's word that it has handled both. */
    if (wl_display_roundtrip(display) < 0)
        fail("lost the compositor");
    org_kde_kwin_fake_input_destroy(input);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
