// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "x11activation.h"

#include "platform.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

// On Qt's own connection (xcbconnection_p.h).
#if defined(POVA_X11_CLIENT)
#include "xcbconnection_p.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>

#include <qtcompat.h>

#include <array>
#include <cstdint>
#include <cstring>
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

enum Atom : std::uint8_t {
    NetStartupId,
    Utf8String,
    NetActiveWindow,
    NetStartupInfoBegin,
    NetStartupInfo,
    NetSupported,
    WmProtocols,
    WmTakeFocus,
    // The toolkit's own, changed on its window for the X server's time.
    PovaTimeStamp,
    AtomCount
};

bool internAtoms(xcb_connection_t *connection, std::array<xcb_atom_t, AtomCount> *atoms)
{
    static constexpr std::array<const char *, AtomCount> Names = {
        "_NET_STARTUP_ID", "UTF8_STRING", "_NET_ACTIVE_WINDOW", "_NET_STARTUP_INFO_BEGIN", "_NET_STARTUP_INFO",
        "_NET_SUPPORTED", "WM_PROTOCOLS", "WM_TAKE_FOCUS", "_POVA_TIME_STAMP"};
    std::array<xcb_intern_atom_cookie_t, AtomCount> cookies{};
    for (int i = 0; i < AtomCount; ++i)
        cookies[i] = xcb_intern_atom(connection, 0, uint16_t(std::strlen(Names[i])), Names[i]);
    bool all = true;
    for (int i = 0; i < AtomCount; ++i) {
        xcb::Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection, cookies[i], nullptr));
        (*atoms)[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        all = all && reply;
    }
    return all;
}

xcb_window_t rootOf(xcb_connection_t *connection, xcb_window_t window)
{
    xcb::Reply<xcb_get_geometry_reply_t> geometry(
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

// Whether the window manager says it takes activation requests, as Qt
// itself decides whether to send one.
bool takesActivationRequests(xcb_connection_t *connection, xcb_window_t root,
                             const std::array<xcb_atom_t, AtomCount> &atoms)
{
    xcb::Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, atoms[NetSupported], XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto *supported = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    return std::find(supported, supported + count, atoms[NetActiveWindow]) != supported + count;
}

// The window of Qt's that @p id names, if it is a top-level one.
QWindow *topLevelOf(xcb_window_t id)
{
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (window->handle() && xcb_window_t(window->winId()) == id)
            return window;
    }
    return nullptr;
}

// Whether @p modal blocks @p window, as Qt decides it for its forwarding.
bool blocks(const QWindow *modal, const QWindow *window)
{
    if (modal == window)
        return false;
    if (modal->modality() == Qt::ApplicationModal)
        return true;
    for (const QWindow *parent = modal->transientParent(); parent; parent = parent->transientParent()) {
        if (parent == window)
            return true;
    }
    return false;
}

class ModalFocusGuard : public QObject, public QAbstractNativeEventFilter
{
public:
    ModalFocusGuard(QObject *owner, xcb_connection_t *connection, const std::array<xcb_atom_t, AtomCount> &atoms)
        : QObject(owner)
        , m_connection(connection)
        , m_atoms(atoms)
    {
        // Out of the application: the next time the focus comes back is a
        // new arrival, whoever brings it.
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
            if (!focus)
                m_forwardedTo.clear();
        });
        QCoreApplication::instance()->installNativeEventFilter(this);
        s_current = this;
    }

    ~ModalFocusGuard() override
    {
        if (QCoreApplication *app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
        if (s_current == this)
            s_current = nullptr;
    }

    ModalFocusGuard(const ModalFocusGuard &) = delete;
    ModalFocusGuard &operator=(const ModalFocusGuard &) = delete;

    static ModalFocusGuard *current() { return s_current; }

    // A request for @p window that this toolkit makes: where it is the box,
    // it is the forwarding for the focus that its answer brings.
    void forwarding(QWindow *window)
    {
        if (window && window == QGuiApplication::modalWindow())
            m_forwardedTo = window;
    }

    // The X server's time for the input focus of @p window, taken from the
    // PropertyNotify of a change to that window: the time of the last event
    // this process saw may be older than the focus's last change, and the
    // X server leaves a focus asked for with such a time where it is.
    void focusAtServerTime(QWindow *window)
    {
        m_focusPending = window;
        static constexpr char Value = '1';
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()),
                            m_atoms[PovaTimeStamp], XCB_ATOM_CARDINAL, 8, 1, &Value);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qtcompat::NativeEventResult *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            QWindow *pending = m_focusPending;
            if (pending && notify->atom == m_atoms[PovaTimeStamp] && notify->window == xcb_window_t(pending->winId())) {
                m_focusPending.clear();
                xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, notify->window, notify->time);
                xcb_flush(m_connection);
            }
            return false;
        }
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT: {
            const auto *focus = reinterpret_cast<const xcb_focus_in_event_t *>(event);
            // What Qt itself passes over.
            if (focus->mode == XCB_NOTIFY_MODE_GRAB || focus->mode == XCB_NOTIFY_MODE_UNGRAB
                || focus->detail == XCB_NOTIFY_DETAIL_POINTER || focus->detail == XCB_NOTIFY_DETAIL_INFERIOR)
                return false;
            return forwardedAlready(focus->event);
        }
        case XCB_CLIENT_MESSAGE: {
            const auto *client = reinterpret_cast<const xcb_client_message_event_t *>(event);
            if (client->format == 32 && client->type == m_atoms[WmProtocols]
                && client->data.data32[0] == m_atoms[WmTakeFocus])
                return forwardedAlready(client->window);
            return false;
        }
        case XCB_KEY_PRESS:
        case XCB_BUTTON_PRESS:
            // The user acts in the application: what the focus does next
            // is theirs.
            m_forwardedTo.clear();
            return false;
        default:
            return false;
        }
    }

private:
    // For a focus event of a window that the modal box blocks, which Qt
    // answers with a request for the box: true (the event goes no further)
    // once the box has been asked for since the focus came.
    bool forwardedAlready(xcb_window_t id)
    {
        QWindow *modal = QGuiApplication::modalWindow();
        QWindow *window = topLevelOf(id);
        if (!modal || !window || !blocks(modal, window))
            return false;
        if (m_forwardedTo == modal)
            return true;
        m_forwardedTo = modal;
        return false;
    }

    // The guard of the application, while it lives.
    static inline ModalFocusGuard *s_current = nullptr;

    xcb_connection_t *const m_connection;
    const std::array<xcb_atom_t, AtomCount> m_atoms;
    QPointer<QWindow> m_forwardedTo;
    QPointer<QWindow> m_focusPending;
};

} // namespace

bool X11Activation::activate(QWindow *window, const QByteArray &startupId)
{
    if (!window || platform::isWayland())
        return false;
    xcb_connection_t *connection = xcb::qtConnection();
    if (!connection)
        return false;
    const auto id = xcb_window_t(window->winId());
    std::array<xcb_atom_t, AtomCount> atoms{};
    const xcb_window_t root = rootOf(connection, id);
    if (root == XCB_WINDOW_NONE || !internAtoms(connection, &atoms))
        return false;

    // What launchers and task bars match the window and the start by.
    if (!startupId.isEmpty())
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms[NetStartupId], atoms[Utf8String], 8,
                            uint32_t(startupId.size()), startupId.constData());
    ModalFocusGuard *guard = ModalFocusGuard::current();
    if (guard)
        guard->forwarding(window);

    const quint32 time = timestampOf(startupId);
    if (!takesActivationRequests(connection, root, atoms)) {
        // No one to ask (twm, xmonad without its EWMH module): the window
        // comes up over what it is transient for, and takes the focus with
        // the launcher's time, which the X server weighs against the
        // focus's last change as a window manager would weigh it against
        // the user's last input.
        QList<QWindow *> chain;
        for (QWindow *w = window; w; w = w->transientParent())
            chain.prepend(w);
        for (QWindow *w : std::as_const(chain))
            w->raise();
        if (time != 0)
            xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, id, time);
        else if (guard)
            guard->focusAtServerTime(window);
        else
            // (Without the guard, which reads the server's time, the time
            // the server handles the request at.)
            xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
        xcb_flush(connection);
        return true;
    }

    // Asked for as an application (source 1) with the time of the user's
    // action that started the launch: a window manager that prevents focus
    // stealing weighs that against the user's last input elsewhere.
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

void X11Activation::guardModalFocus(QObject *owner)
{
    if (!owner || platform::isWayland())
        return;
    ModalFocusGuard *guard = ModalFocusGuard::current();
    if (guard && guard->parent() == owner)
        return;
    xcb_connection_t *connection = xcb::qtConnection();
    if (!connection)
        return;
    std::array<xcb_atom_t, AtomCount> atoms{};
    if (!internAtoms(connection, &atoms))
        return;
    delete guard;
    new ModalFocusGuard(owner, connection, atoms);
}

void X11Activation::complete(const QByteArray &startupId, QWindow *near)
{
    if (startupId.isEmpty() || platform::isWayland())
        return;
    xcb_connection_t *connection = xcb::qtConnection();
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

void X11Activation::guardModalFocus(QObject *)
{
}

#endif

} // namespace pova
