// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef POVA_XCBCONNECTION_P_H
#define POVA_XCBCONNECTION_P_H

// The toolkit's X11 seam (x11activation.cpp, x11window.cpp) works on Qt's
// own connection, so that what it sends is ordered with Qt's requests for
// the same window (its mapping above all). Qt 6 hands the connection out
// publicly; Qt 5.15 only through its platform native interface, whose class
// is in QtGui's private headers, for the stable resource name "connection"
// that its X11 platform plugin answers.

#if defined(POVA_X11_CLIENT)

#include "platform.h"

#include <QGuiApplication>
#if QT_VERSION_MAJOR < 6
#include <qpa/qplatformnativeinterface.h>
#endif

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace pova::xcb {

/** Qt's connection to the X server; null off X11 (Qt 5's Wayland platform answers "connection" too). */
inline xcb_connection_t *qtConnection()
{
    if (platform::isWayland())
        return nullptr;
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

/** A reply of libxcb's, which the caller owns and frees with free(). */
template<typename T>
using Reply = std::unique_ptr<T, FreeReply>;

} // namespace pova::xcb

#endif

#endif
