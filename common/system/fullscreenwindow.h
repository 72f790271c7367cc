// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef ZUNT_FULLSCREENWINDOW_H
#define ZUNT_FULLSCREENWINDOW_H

/**
 * \file fullscreenwindow.h
 * Whether some window on the X11 display covers the whole screen, so that a
 * program can hold back what would interrupt it.
 */

#include <zunt/zunt_export.h>

namespace zunt {

/**
 * Whether any window that the X11 window manager manages is full-screen or
 * maximized both vertically and horizontally, as its _NET_WM_STATE says.
 * It sees X clients only: in a Wayland session it knows nothing of the
 * compositor's own windows, and without an X display it fails as below
 * (xprop runs but answers nothing) and returns false.
 *
 * Asks the \c xprop tool, found on \c PATH and run with this process's
 * environment (so on the display that \c DISPLAY names):
 * -# <tt>xprop -root _NET_CLIENT_LIST</tt> for the window manager's client
 *    list, the window ids after its <tt>#</tt>, split at commas;
 * -# <tt>xprop -id</tt> with each of those ids in turn, in the list's order,
 *    until the first window that counts.
 *
 * A window counts when the line of xprop's answer that begins with
 * <tt>_NET_WM_STATE(</tt> holds \c _NET_WM_STATE_FULLSCREEN, or both
 * \c _NET_WM_STATE_MAXIMIZED_VERT and \c _NET_WM_STATE_MAXIMIZED_HORZ. The
 * same words in a title, class or any other property do not count, nor does
 * anything after a NUL byte in xprop's answer. Ids are passed on as the
 * window manager gave them, each as one argument and never through a shell;
 * an empty or malformed id is turned down by xprop itself and counts as a
 * window that is not full-screen.
 *
 * Each xprop run may take 5000 ms; one that has not ended by then is killed
 * and counts as failed. Only the run's end counts, not the end of its
 * output, so a descendant of xprop that keeps the output open does not hold
 * the answer back. Of each run's output at most 8 MiB are kept.
 *
 * Every failure counts as false and is logged, never thrown:
 * - xprop cannot be started (not on \c PATH), or the client-list run does
 *   not end in time: the warning
 *   <tt>obtain full screen exec xprop -root failed or timed out</tt>,
 *   and the result is false;
 * - the client list holds no <tt>#</tt> (no window manager, no output at
 *   all): the critical message
 *   <tt>obtain full screen xprop -root output result not found '#'</tt>,
 *   and the result is false;
 * - nothing but blanks follows the <tt>#</tt>: the warning
 *   <tt>obtain full screen xprop -root output result no characters after '#'</tt>,
 *   and the result is false;
 * - the run for one window cannot be started or does not end in time: the
 *   warning <tt>obtain full screen exec xprop -id failed or timed out, id: </tt>
 *   followed by the quoted id, and the next window is asked.
 *
 * The call blocks until the answer is known: when xprop cannot be started
 * it returns at once, otherwise it takes up to 5000 ms for the client list
 * plus up to 5000 ms for each window asked. Every xprop it started has
 * ended when it returns. It needs no application object, keeps no state and
 * may be called from any thread; call it off the GUI thread where a window
 * manager may be slow.
 *
 * \return true when a managed window is full-screen or maximized both ways;
 *         false when none is, and on every failure above
 */
ZUNT_EXPORT bool hasFullScreenWindow();

} // namespace zunt

#endif
