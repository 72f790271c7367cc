#ifndef ZUNT_FULLSCREENWINDOW_H
#define ZUNT_FULLSCREENWINDOW_H

namespace zunt {

/**
 * Whether any window that the X11 window manager manages is full-screen or
 * maximized both vertically and horizontally, as its _NET_WM_STATE says.
 *
 * Asks the "xprop" tool (found on PATH): once for the client list, then once
 * per window until the first match, allowing each run 5000 ms. Every
 * failure counts as false and is logged.
 */
bool hasFullScreenWindow();

} // namespace zunt

#endif
