// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "waylandactivation.h"

#include "platform.h"

#include <QWindow>

// Qt 6 activates a window with a token only through the environment
// (QWindow::requestActivate() reads XDG_ACTIVATION_TOKEN), which would mean
// writing it while Qt's threads may read it, and says nothing of whether
// the compositor can activate at all; Qt 5.15 knows no activation on
// Wayland. So this speaks the protocol itself on Qt's own connection and
// the window's own surface. Qt hands those out only through its platform
// native interface, whose class is in QtGui's private headers, for two
// stable resource names ("wl_display", "surface") that the Wayland platform
// plugins of both Qts answer.
#if defined(POVA_WAYLAND_CLIENT)
#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <cstring>
#include <wayland-client.h>

#include "xdg-activation-v1-client-protocol.h"
#endif

namespace pova {

#if defined(POVA_WAYLAND_CLIENT)

namespace {

struct Globals
{
    xdg_activation_v1 *activation = nullptr;
};

void registryGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *globals = static_cast<Globals *>(data);
    if (!globals->activation && std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
        globals->activation =
            static_cast<xdg_activation_v1 *>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}

void registryGlobalRemove(void *, wl_registry *, uint32_t)
{
}

const wl_registry_listener RegistryListener = {registryGlobal, registryGlobalRemove};

bool activateOnSurface(QWindow *window, const QByteArray &token)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!native)
        return false;
    auto *display = static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display"));
    auto *surface = static_cast<wl_surface *>(native->nativeResourceForWindow("surface", window));
    if (!display || !surface)
        return false;

    // A queue of our own: Qt's thread reads the connection too, and the
    // registry's answers must not land in Qt's queue, which would not know
    // what to do with them.
    wl_event_queue *queue = wl_display_create_queue(display);
    auto *wrapped = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapped), queue);
    wl_registry *registry = wl_display_get_registry(wrapped);
    Globals globals;
    wl_registry_add_listener(registry, &RegistryListener, &globals);
    const bool listed = wl_display_roundtrip_queue(display, queue) >= 0;

    const bool sent = listed && globals.activation;
    if (sent) {
        xdg_activation_v1_activate(globals.activation, token.constData(), surface);
        xdg_activation_v1_destroy(globals.activation);
    }
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(wrapped);
    wl_display_flush(display);
    wl_event_queue_destroy(queue);
    return sent;
}

} // namespace

#endif

bool WaylandActivation::activate(QWindow *window, const QByteArray &token)
{
    if (!window || token.isEmpty() || !platform::isWayland())
        return false;
#if defined(POVA_WAYLAND_CLIENT)
    return activateOnSurface(window, token);
#else
    return false;
#endif
}

} // namespace pova
