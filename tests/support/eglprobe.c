// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

/*
 * A bare EGL client on the compositor of WAYLAND_DISPLAY: it connects, opens
 * and initialises the EGL display on that connection as Qt's wayland-egl
 * integration does first, and ends. Whatever the EGL driver says on the way
 * it says on standard error, as it would in any client on this machine (Mesa
 * warns there, for one, when it finds no GPU to draw with).
 *
 *   eglprobe
 *
 * The probe itself says nothing; its status: 0 once the display is
 * initialised, 1 when no compositor answers, 2 without an EGL library, 3
 * when the display cannot be opened or initialised. libEGL is loaded at run
 * time, so that building the tests needs no EGL headers.
 */
#include <dlfcn.h>
#include <stddef.h>
#include <stdint.h>

#include <wayland-client.h>

#define PROBE_EGL_PLATFORM_WAYLAND_KHR 0x31D8u

typedef void *(*GetPlatformDisplay)(unsigned int platform, void *native, const intptr_t *attributes);
typedef unsigned int (*Initialize)(void *display, int *major, int *minor);
typedef unsigned int (*Terminate)(void *display);

int main(void)
{
    struct wl_display *connection = wl_display_connect(NULL);
    if (!connection)
        return 1;
    void *egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!egl) {
        wl_display_disconnect(connection);
        return 2;
    }
    GetPlatformDisplay getPlatformDisplay = (GetPlatformDisplay)dlsym(egl, "eglGetPlatformDisplay");
    Initialize initialize = (Initialize)dlsym(egl, "eglInitialize");
    Terminate terminate = (Terminate)dlsym(egl, "eglTerminate");
    int status = 3;
    if (getPlatformDisplay && initialize && terminate) {
        void *display = getPlatformDisplay(PROBE_EGL_PLATFORM_WAYLAND_KHR, connection, NULL);
        int major = 0, minor = 0;
        if (display && initialize(display, &major, &minor)) {
            status = 0;
            terminate(display);
        }
    }
    wl_display_disconnect(connection);
    return status;
}
