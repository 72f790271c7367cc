// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

/* Loaded into the tool with LD_PRELOAD: Qt's X11 platform never gets past
 * closing its connection to the X server, which it does last in its
 * teardown, long after the tool's work is done. It stands for a platform
 * whose teardown hangs, as Qt's Wayland one can. */
#include <unistd.h>

struct xcb_connection_t;

__attribute__((visibility("default"))) void xcb_disconnect(struct xcb_connection_t *connection)
{
    (void)connection;
    for (;;)
        pause();
}
