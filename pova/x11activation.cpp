// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "x11activation.h"

#include "platform.h"

#include <QGuiApplication>
#include <QWindow>

// The connection is Qt's own, so that what is sent here is ordered with
// Qt's requests for the same window (its mapping above all). Qt 6 hands it
// out publicly; Qt 5.15 only through its platform native interface, whose
// class is in QtGui's private headers, for the stable resource name
// "connection" that its X11 platform plugin answers.
#if defined(POVA_X11_CLIENT)
#if QT_VERSION_MAJOR < 6
#include <qpa/qplatformnativeinterface.h>
#endif

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#endif

namespace pova {

quint32 X11Activation::timestampOf(const QByteArray &startupId)
{
    // Launchers end the ID with "_TIME" and the server time of the user's
    // action, in decimal.
    static constexpr char Marker[] = "_TIME";
    const int at = startupId.lastIndexOf(Marker);
    if (at < 0)
        return 0;
    const QByteArray digits = startupId.mid(at + int(sizeof Marker) - 1);
    bool ok = false;
    const quint32 time = digits.toUInt(&ok);
    return ok && !digits.startsWith('+') ? time : 0;
}

QByteArray X11Activation::removeMessage(const QByteArray &startupId)
{
    // A value with a space, a quote or a backslash is quoted, with the last
    // two escaped; any other goes as it is.
    const bool quote = startupId.contains(' ') || startupId.contains('"') || startupId.contains('\\');
    if (!quote)
        return "remove: ID=" + startupId;
    QByteArray escaped;
    escaped.reserve(startupId.size() + 2);
    for (const char c : startupId) {
        if (c == '"' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return "remove: ID=\"" + escaped + '"';
}

#if defined(POVA_X11_CLIENT)

namespace {

xcb_connection_t *connectionOf()
{
#if QT_VERSION_MAJOR >= 6
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
#else
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<xcb_connection_t *>(native->nativeResourceForIntegration("connection")) : nullptr;
#endif
}

struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};

enum Atom : std::uint8_t { NetStartupId, Utf8String, NetActiveWindow, NetStartupInfoBegin, NetStartupInfo, AtomCount };

bool internAtoms(xcb_connection_t *connection, std::array<xcb_atom_t, AtomCount> *atoms)
{
    static constexpr std::array<const char *, AtomCount> Names = {
        "_NET_STARTUP_ID", "UTF8_STRING", "_NET_ACTIVE_WINDOW", "_NET_STARTUP_INFO_BEGIN", "_NET_STARTUP_INFO"};
    std::array<xcb_intern_atom_cookie_t, AtomCount> cookies{};
    for (int i = 0; i < AtomCount; ++i)
        cookies[i] = xcb_intern_atom(connection, 0, uint16_t(std::strlen(Names[i])), Names[i]);
    bool all = true;
    for (int i = 0; i < AtomCount; ++i) {
        std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(
            xcb_intern_atom_reply(connection, cookies[i], nullptr));
        (*atoms)[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        all = all && reply;
    }
    return all;
}

xcb_window_t rootOf(xcb_connection_t *connection, xcb_window_t window)
{
    std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    return geometry ? geometry->root : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_window_t defaultRoot(xcb_connection_t *connection)
{
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    return screens.rem > 0 ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

// The startup notification protocol's way to carry a text: in pieces of 20
// bytes, the first marked as the beginning, up to and with its NUL byte.
// Sent from a window that lives for this message only, as launchers'
// libraries do: a listener reassembles the pieces by their window, so
// pieces of another message from the same window could be mixed in.
void sendStartupMessage(xcb_connection_t *connection, xcb_window_t root,
                        const std::array<xcb_atom_t, AtomCount> &atoms, const QByteArray &message)
{
    const xcb_window_t sender = xcb_generate_id(connection);
    // Input-only and never mapped, so that no window manager ever handles
    // it: where and how big it is means nothing.
    xcb_create_window(connection, 0, sender, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      0, nullptr);
    const QByteArray text = message + '\0';
    for (int at = 0; at < text.size(); at += X11Activation::MessageChunkBytes) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        event.type = at == 0 ? atoms[NetStartupInfoBegin] : atoms[NetStartupInfo];
        const int length = std::min(X11Activation::MessageChunkBytes, int(text.size()) - at);
        std::memcpy(event.data.data8, text.constData() + at, size_t(length));
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char *>(&event));
    }
    xcb_destroy_window(connection, sender);
}

} // namespace

bool X11Activation::activate(QWindow *window, const QByteArray &startupId)
{
    if (!window || startupId.isEmpty() || platform::isWayland())
        return false;
    xcb_connection_t *connection = connectionOf();
    if (!connection)
        return false;
    const auto id = xcb_window_t(window->winId());
    std::array<xcb_atom_t, AtomCount> atoms{};
    const xcb_window_t root = rootOf(connection, id);
    if (root == XCB_WINDOW_NONE || !internAtoms(connection, &atoms))
        return false;

    // What launchers and task bars match the window and the start by.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms[NetStartupId], atoms[Utf8String], 8,
                        uint32_t(startupId.size()), startupId.constData());

    // Asked for as an application (source 1) with the time of the user's
    // action that started the launch: a window manager that prevents focus
    // stealing weighs that against the user's last input elsewhere.
    const quint32 time = timestampOf(startupId);
    if (time != 0) {
        const QWindow *focus = QGuiApplication::focusWindow();
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = atoms[NetActiveWindow];
        event.data.data32[0] = 1;
        event.data.data32[1] = time;
        event.data.data32[2] = focus && focus != window ? xcb_window_t(focus->winId()) : xcb_window_t(XCB_WINDOW_NONE);
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&event));
    }

    xcb_flush(connection);
    return time != 0;
}

void X11Activation::complete(const QByteArray &startupId, QWindow *near)
{
    if (startupId.isEmpty() || platform::isWayland())
        return;
    xcb_connection_t *connection = connectionOf();
    if (!connection)
        return;
    std::array<xcb_atom_t, AtomCount> atoms{};
    const xcb_window_t root = near && near->handle() ? rootOf(connection, xcb_window_t(near->winId()))
                                                     : defaultRoot(connection);
    if (root == XCB_WINDOW_NONE || !internAtoms(connection, &atoms))
        return;
    sendStartupMessage(connection, root, atoms, removeMessage(startupId));
    xcb_flush(connection);
}

#else

bool X11Activation::activate(QWindow *, const QByteArray &)
{
    return false;
}

void X11Activation::complete(const QByteArray &, QWindow *)
{
}

#endif

} // namespace pova
