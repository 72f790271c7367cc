// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef POVA_X11ACTIVATION_H
#define POVA_X11ACTIVATION_H

#include <QByteArray>
#include <QtGlobal>

class QObject;
class QWindow;

namespace pova {

/**
 * Completes a launcher's startup notification on X11 for a later start, and
 * brings a window that an earlier start showed forward with the time of the
 * user's action that the startup ID carries.
 *
 * A launcher announces a start on the root window ("new: ID=…") and shows it
 * as busy until a client says "remove: ID=…". A later start of a
 * single-instance program shows no window of its own, so the running
 * instance says it as the message arrives.
 */
class X11Activation
{
public:
    /**
     * For @p window on X11 with @p startupId (may be empty): sets the
     * window's _NET_STARTUP_ID and asks the window manager to activate it
     * with the ID's time stamp, if it has one. A window manager that takes
     * no activation requests (no _NET_ACTIVE_WINDOW in _NET_SUPPORTED) is
     * not asked: the window is raised over the windows it is transient for
     * and given the input focus itself, with the ID's time, or without one
     * with the X server's time now. Returns whether the window was
     * activated here; false where the window manager takes requests and
     * the ID has no time stamp (or there is no ID), off X11 or where this
     * build has no X11 support, so that the caller activates the window as
     * usual.
     */
    static bool activate(QWindow *window, const QByteArray &startupId);

    /**
     * Qt forwards the focus to a modal box whenever a window that the box
     * blocks gains or loses it. A window manager that answers the box's
     * activation by focusing the window first (matchbox does) then gets
     * a new request for the box each time, and the two pass the focus
     * back and forth without end. From here on, in the application of
     * @p owner and for as long as it lives, that forwarding happens once
     * each time the focus comes to the application (or the user presses
     * a key or button in it); activate() for a box counts as it. Nothing
     * off X11 or where this build has no X11 support.
     */
    static void guardModalFocus(QObject *owner);

    /**
     * Says "remove: ID=…" for @p startupId on the root window of @p near's
     * screen (the default screen without one), from an unmapped window made
     * for this message alone and destroyed after it. Nothing off X11 or
     * where this build has no X11 support.
     */
    static void complete(const QByteArray &startupId, QWindow *near = nullptr);

    /**
     * The X server time in @p startupId's "_TIME" part; 0 (no time) when it
     * has none or an unreadable one.
     */
    static quint32 timestampOf(const QByteArray &startupId);

    /**
     * The startup notification message that completes @p startupId, with
     * the ID quoted where the protocol needs it; what goes on the root
     * window, without its closing NUL byte.
     */
    static QByteArray removeMessage(const QByteArray &startupId);

    // The protocol's messages travel in client messages of this many bytes.
    static constexpr int MessageChunkBytes = 20;
};

} // namespace pova

#endif
