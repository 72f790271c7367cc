// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_X11LAUNCHER_H
#define UBEX_TESTS_X11LAUNCHER_H

// Plays the user's dock or menu on X11: a window of its own that the user
// clicks, and the startup notification a launcher speaks on the root window
// ("new: ID=…" when it starts a program, then watching for "remove: ID=…"
// to end its busy feedback). The ID carries the X server's time of the
// click, which window managers weigh against the user's other input.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace xtools {

class X11Launcher
{
public:
    // The startup notification protocol's pieces: 20 bytes a client message.
    static constexpr int ChunkBytes = 20;
    // The launcher's window on the suite's 1280 x 800 screen.
    static constexpr struct
    {
        int16_t x, y;
        uint16_t width, height;
    } Place = {40, 600, 240, 120};

    X11Launcher()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_infoBegin = atom("_NET_STARTUP_INFO_BEGIN");
        m_info = atom("_NET_STARTUP_INFO");
        m_stamp = atom("UBEX_TEST_STAMP");
        m_activeWindow = atom("_NET_ACTIVE_WINDOW");
        m_requestFrameExtents = atom("_NET_REQUEST_FRAME_EXTENTS");
        m_frameExtents = atom("_NET_FRAME_EXTENTS");

        // The root's property changes carry every client's startup messages;
        // its (sub)structure notifications the requests to activate a
        // window, which clients send to the window manager through the root
        // with one mask or the other (Qt with the first).
        const uint32_t rootMask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY
            | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &rootMask);

        m_window = xcb_generate_id(m_connection);
        const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, Place.x, Place.y, Place.width,
                          Place.height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                          values);
        static constexpr char Title[] = "launcher";
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            sizeof Title - 1, Title);
        // Where the user put it (USPosition, USSize), which window managers
        // keep: a dock's corner, clear of the tool's window in the middle.
        const uint32_t sizeHints[18] = {1 | 2, uint32_t(Place.x), uint32_t(Place.y), Place.width, Place.height};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, sizeHints);
        // Takes the focus when clicked (the passive input model): flags say
        // the input field is set, and it is.
        const uint32_t hints[9] = {1, 1, 0, 0, 0, 0, 0, 0, 0};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                            9, hints);
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
        m_valid = true;
    }

    ~X11Launcher() { xcb_disconnect(m_connection); }

    X11Launcher(const X11Launcher &) = delete;
    X11Launcher &operator=(const X11Launcher &) = delete;

    bool isValid() const { return m_valid; }
    quint64 window() const { return m_window; }

    /**
     * The X server's time now, as a launcher takes it for an ID: from the
     * PropertyNotify of a change to its own window. 0 on failure.
     */
    quint32 serverTime()
    {
        static constexpr char Value[] = "now";
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, m_stamp, XCB_ATOM_STRING, 8,
                            sizeof Value - 1, Value);
        xcb_flush(m_connection);
        while (std::unique_ptr<xcb_generic_event_t, FreeReply> event{xcb_wait_for_event(m_connection)}) {
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(event.get());
                if (notify->window == m_window && notify->atom == m_stamp)
                    return notify->time;
            } else {
                take(event.get());
            }
        }
        return 0;
    }

    /**
     * A round trip through the window manager: asks it for the frame
     * extents of a window never mapped and waits up to @p timeoutMs for
     * its answer. The window manager handles its requests in the order the
     * X server got them, so once it answers it has handled every request
     * that any client sent before this one (a refused activation above
     * all). False when it does not answer (one without
     * _NET_REQUEST_FRAME_EXTENTS never does).
     */
    bool windowManagerRoundTrip(int timeoutMs = 10000)
    {
        const xcb_window_t probe = xcb_generate_id(m_connection);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, probe, m_root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = probe;
        request.type = m_requestFrameExtents;
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&request));
        xcb_flush(m_connection);
        bool answered = false;
        // (Answered or not, the answer is in answered.)
        (void)QTest::qWaitFor(
            [&] {
                while (std::unique_ptr<xcb_generic_event_t, FreeReply> event{xcb_poll_for_event(m_connection)}) {
                    const auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(event.get());
                    if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && notify->window == probe
                        && notify->atom == m_frameExtents)
                        answered = true;
                    else
                        take(event.get());
                }
                return answered;
            },
            timeoutMs);
        xcb_destroy_window(m_connection, probe);
        xcb_flush(m_connection);
        return answered;
    }

    /** Announces a start with @p id on the root window, as a launcher does before it starts the program. */
    void announce(const QByteArray &id)
    {
        const QByteArray text = "new: ID=" + id + " NAME=UBEX SCREEN=0" + '\0';
        for (int at = 0; at < text.size(); at += ChunkBytes) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 8;
            event.window = m_window;
            event.type = at == 0 ? m_infoBegin : m_info;
            std::memcpy(event.data.data8, text.constData() + at, size_t(std::min(ChunkBytes, int(text.size()) - at)));
            xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                           reinterpret_cast<const char *>(&event));
        }
        xcb_flush(m_connection);
    }

    /** Every whole startup message seen on the root window so far, by any client, in order. */
    QStringList messages() { return messagesFrom(0); }

    /** The same, of those sent for the window @p sender alone (0: any). */
    QStringList messagesFrom(quint64 sender)
    {
        while (std::unique_ptr<xcb_generic_event_t, FreeReply> event{xcb_poll_for_event(m_connection)})
            take(event.get());
        QStringList found;
        for (const auto &message : std::as_const(m_messages)) {
            if (sender == 0 || message.first == sender)
                found << message.second;
        }
        return found;
    }

    /** The window that sent the first whole message equal to @p text; 0 when none did. */
    quint64 senderOf(const QString &text)
    {
        messages();
        for (const auto &message : std::as_const(m_messages)) {
            if (message.second == text)
                return message.first;
        }
        return 0;
    }

    /** Whether @p window exists on the server now. */
    bool exists(quint64 window)
    {
        std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply> reply(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, xcb_window_t(window)), nullptr));
        return bool(reply);
    }

    /** A client's request to activate a window (_NET_ACTIVE_WINDOW), as the window manager got it. */
    struct ActivationRequest
    {
        quint64 window;
        quint32 source;
        quint32 time;
    };

    /** Every activation request seen so far, in order. */
    QList<ActivationRequest> activationRequests()
    {
        messages();
        return m_requests;
    }

    /** The messages that complete a start ("remove: …"), by any client. */
    QStringList removals()
    {
        QStringList found;
        for (const QString &message : messages()) {
            if (message.startsWith(QLatin1String("remove:")))
                found << message;
        }
        return found;
    }

private:
    struct FreeReply
    {
        void operator()(void *reply) const { std::free(reply); }
    };

    xcb_atom_t atom(const char *name)
    {
        std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // Joins the pieces of each sender's message; a piece with a NUL byte ends it.
    void take(const xcb_generic_event_t *event)
    {
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return;
        const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (message->format == 32 && message->type == m_activeWindow) {
            m_requests.append({message->window, message->data.data32[0], message->data.data32[1]});
            return;
        }
        if (message->format != 8 || (message->type != m_infoBegin && message->type != m_info))
            return;
        QByteArray &pending = m_pending[message->window];
        if (message->type == m_infoBegin)
            pending.clear();
        const auto *bytes = reinterpret_cast<const char *>(message->data.data8);
        const int length = int(qstrnlen(bytes, ChunkBytes));
        pending.append(bytes, length);
        if (length < ChunkBytes) {
            m_messages.append({message->window, QString::fromUtf8(pending)});
            m_pending.remove(message->window);
        }
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
    xcb_atom_t m_infoBegin = 0;
    xcb_atom_t m_info = 0;
    xcb_atom_t m_stamp = 0;
    xcb_atom_t m_activeWindow = 0;
    xcb_atom_t m_requestFrameExtents = 0;
    xcb_atom_t m_frameExtents = 0;
    bool m_valid = false;
    QList<ActivationRequest> m_requests;
    QHash<xcb_window_t, QByteArray> m_pending;
    // Each with the window it was sent for.
    QList<QPair<xcb_window_t, QString>> m_messages;
};

} // namespace xtools

#endif
