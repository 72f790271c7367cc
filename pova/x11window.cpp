// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "x11window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

// On Qt's own connection (xcbconnection_p.h): what is sent here is ordered
// after Qt's own requests for the window.
#if defined(POVA_X11_CLIENT)
#include "xcbconnection_p.h"
#endif

namespace pova {

#if defined(POVA_X11_CLIENT)

namespace {

// Qt's device-independent pixels and the X server's differ by the screen's
// factor, around the screen's origin, which both share.
QPoint toNative(const QWindow *window, const QPoint &point)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return point;
    const QPoint origin = screen->geometry().topLeft();
    return origin + (point - origin) * screen->devicePixelRatio();
}

QPoint fromNative(const QWindow *window, const QPoint &point)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return point;
    const QPoint origin = screen->geometry().topLeft();
    return origin + (point - origin) / screen->devicePixelRatio();
}

struct Place
{
    QPoint position; // on the root, in the X server's pixels
    quint16 width = 0;
    quint16 height = 0;
    quint16 borderWidth = 0;
};

std::optional<Place> placeOf(xcb_connection_t *connection, xcb_window_t window)
{
    xcb::Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!geometry)
        return std::nullopt;
    // Through every frame the window manager put around it, to the root.
    xcb::Reply<xcb_translate_coordinates_reply_t> translated(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, geometry->root, 0, 0), nullptr));
    if (!translated)
        return std::nullopt;
    return Place{QPoint(translated->dst_x, translated->dst_y), geometry->width, geometry->height,
                 geometry->border_width};
}

} // namespace

std::optional<QPoint> X11Window::position(const QWindow *window)
{
    xcb_connection_t *connection = window && window->handle() ? xcb::qtConnection() : nullptr;
    if (!connection)
        return std::nullopt;
    const std::optional<Place> place = placeOf(connection, xcb_window_t(window->winId()));
    if (!place)
        return std::nullopt;
    return fromNative(window, place->position);
}

bool X11Window::correctPosition(QWindow *window)
{
    xcb_connection_t *connection = window && window->handle() ? xcb::qtConnection() : nullptr;
    if (!connection)
        return false;
    const auto id = xcb_window_t(window->winId());
    const std::optional<Place> place = placeOf(connection, id);
    if (!place || place->position == toNative(window, window->geometry().topLeft()))
        return false;
    // What ICCCM has a window manager send a client whose frame it moved;
    // Qt takes a synthetic ConfigureNotify's place as the root position.
    xcb_configure_notify_event_t event{};
    event.response_type = XCB_CONFIGURE_NOTIFY;
    event.event = id;
    event.window = id;
    event.above_sibling = XCB_WINDOW_NONE;
    event.x = int16_t(place->position.x());
    event.y = int16_t(place->position.y());
    event.width = place->width;
    event.height = place->height;
    event.border_width = place->borderWidth;
    event.override_redirect = 0;
    xcb_send_event(connection, 0, id, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
    return true;
}

#else

std::optional<QPoint> X11Window::position(const QWindow *)
{
    return std::nullopt;
}

bool X11Window::correctPosition(QWindow *)
{
    return false;
}

#endif

} // namespace pova
