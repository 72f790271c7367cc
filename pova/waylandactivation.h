// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef POVA_WAYLANDACTIVATION_H
#define POVA_WAYLANDACTIVATION_H

#include <QByteArray>

class QWindow;

namespace pova {

/**
 * Brings a window forward on a Wayland compositor with the activation token
 * that a launcher handed to a later start of the application. The token is
 * what lets the compositor tell a start the user asked for from a program
 * that would steal the focus; without one there is nothing to ask for.
 */
class WaylandActivation
{
public:
    /**
     * Asks the compositor to activate @p window with @p token. Returns
     * whether the request went out: false on a platform other than Wayland,
     * with a compositor that offers no activation (xdg-activation-v1), or
     * where this build has no support for it. Whether the compositor grants
     * it is its own decision. The token never passes through the
     * environment.
     */
    static bool activate(QWindow *window, const QByteArray &token);
};

} // namespace pova

#endif
