// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef POVA_X11WINDOW_H
#define POVA_X11WINDOW_H

#include <QPoint>

#include <optional>

class QWindow;

namespace pova {

/**
 * A top-level window's place as the X server has it.
 *
 * Right after a window is mapped Qt may believe it is somewhere else: a
 * window manager that reparents it into a frame made at (0,0), then moves
 * the frame and sends no synthetic ConfigureNotify, leaves Qt at (0,0) until
 * the next configure. Whatever is placed or sent by that belief (a box
 * centred over the window, the press's place in the _NET_WM_MOVERESIZE of
 * QWindow::startSystemMove()) is off by the window's whole distance from
 * the corner.
 */
class X11Window
{
public:
    /**
     * Where the X server has @p window's top-left corner (the client area's)
     * on its screen, in Qt's device-independent pixels; nothing off X11, for
     * a window without a native one, or where this build has no X11 support.
     */
    static std::optional<QPoint> position(const QWindow *window);

    /**
     * Where Qt's idea of @p window's place differs from the X server's, tells
     * Qt the server's, as the window manager should have (a synthetic
     * ConfigureNotify), and returns true: until Qt has handled it, all that
     * Qt derives from the window's place is still off. False where Qt is
     * right, off X11 and where this build has no X11 support.
     */
    static bool correctPosition(QWindow *window);
};

} // namespace pova

#endif
