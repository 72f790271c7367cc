// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef POVA_PLATFORM_H
#define POVA_PLATFORM_H

#include <QByteArray>
#include <QMetaType>
#include <QString>

class QObject;
class QWidget;

namespace pova {

/**
 * What a later start of the application brought along for the window of
 * the running one: whatever lets the window system tell a start the user
 * asked for from a program that would take the focus by itself.
 */
struct Launch
{
    /** The Wayland activation token a launcher gave the later start; empty without one. */
    QByteArray activationToken;
    /**
     * The X11 startup notification ID a launcher gave the later start
     * (DESKTOP_STARTUP_ID); empty without one. The launcher shows the start
     * as busy until a window completes it.
     */
    QByteArray startupId;

    /**
     * Longest token or startup ID taken from a later start; launchers make
     * them a few dozen bytes long. A longer one, or one that is not
     * printable ASCII, is not the launcher's and is ignored.
     */
    static constexpr int MaxFieldBytes = 512;

    /**
     * The startup ID that an X11 window manager and launcher know this
     * launch by: the startup ID, or the activation token where the launcher
     * gave only that. A launcher on Wayland gives the token alone to a
     * program that may run on X11 through Xwayland, and the compositor
     * keeps its startup sequence under that token: set on the window and
     * completed as a startup ID, it is matched as one.
     */
    QByteArray x11StartupId() const { return startupId.isEmpty() ? activationToken : startupId; }

    /**
     * Why @p value is not of a form a launcher makes (printable ASCII, no
     * space, not too long), in a few words; null when it is one, or when it
     * is empty, which is no value at all.
     */
    static const char *flawOf(const QByteArray &value);
};

/**
 * The one place that knows which windowing platform runs (X11 or Wayland)
 * and what differs between them. Callers ask here and never look at the
 * platform's name themselves.
 */
namespace platform {

/** True when the application runs as a native Wayland client. */
bool isWayland();

/**
 * Before the application object, while this process has no other thread
 * that could read the environment as it changes: puts DISPLAY right (see
 * fixDisplay()), keeps the X11 startup ID this start was given (which the
 * X11 platform takes out of the environment itself as it connects), and
 * takes the Wayland activation token out of the environment, so that no
 * program started from here inherits it. It also keeps the display that
 * @p argv names (see displayOption()), which the application object takes
 * out of the arguments as it connects.
 */
void beforeApplication(int argc, char **argv);

/**
 * The X display that the command line names for Qt's X11 platform:
 * the argument after "-display" (or "--display"), the last one where
 * there are several, as that platform reads them; empty when none is
 * named, and the platform opens DISPLAY.
 */
QByteArray displayOption(int argc, char **argv);

/**
 * What a launcher gave this start for the window it asked for (the
 * activation token, the startup ID), as beforeApplication() kept it; the
 * second call gives nothing. A later start hands it over to the running
 * instance, the first one uses the token for its own window.
 */
Launch takeLaunch();

/**
 * Before the application object: turns the local display's "unix:N" (and
 * "unix:N.S") into ":N" (":N.S") in DISPLAY, a spelling every X client
 * library reads the same way.
 */
void fixDisplay();

/**
 * Before the application object of a widgets-only program: keeps the X11
 * and Wayland platforms from loading GL integrations it never uses, unless
 * the user chose one.
 */
void skipGlIntegrations();

/**
 * The display the application runs on, in one spelling for all the ways
 * one display can be named: two starts meet exactly when their keys are
 * equal. On X11 that is the display the platform opened, the one the
 * command line named (see beforeApplication()) or else DISPLAY. Needs the
 * application object.
 */
QString displayKey();

/**
 * displayKey() from its inputs: the platform's name and the environment's
 * DISPLAY, WAYLAND_DISPLAY and XDG_RUNTIME_DIR.
 */
QString displayKey(const QString &platformName, const QString &display, const QString &waylandDisplay,
                   const QString &runtimeDir);

/**
 * Brings @p window to the front: restores it if minimised, shows and raises
 * it, and then activates it the way the platform allows, with what
 * @p launch brought. While a modal box is open the box is what the user
 * must answer: it is raised with the window and activated in its place.
 * Where the platform cannot ask for the focus, the window asks for
 * attention instead.
 */
void activate(QWidget *window, const Launch &launch);

/**
 * Keeps the platform's forwarding of the focus to a modal box from a
 * window that the box blocks to once each time the focus comes to the
 * application, for as long as @p owner lives; activate() for a box counts
 * as that forwarding. Qt does it on X11 on every focus change of the
 * blocked window, and a window manager that focuses a box's window first
 * as it activates the box would otherwise pass the focus between the two
 * without end. Nothing elsewhere.
 */
void guardModalFocus(QObject *owner);

/**
 * Ends the launcher's startup feedback for @p launch's startup ID (X11;
 * see Launch::x11StartupId()).
 * Apart from any window: the launcher waits for it whether or not a window
 * comes forward. @p near, when given, names the screen.
 */
void completeStartup(const Launch &launch, QWidget *near = nullptr);

/**
 * The first appearance of @p window, with this start's own activation
 * token (Wayland): the compositor may then give it the focus that the
 * launcher asked for. Nothing without a token or off Wayland.
 */
void activateFirstShow(QWidget *window, const QByteArray &token);

} // namespace platform

} // namespace pova

Q_DECLARE_METATYPE(pova::Launch)

#endif
