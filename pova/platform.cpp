// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "platform.h"

#include "povalogging.h"
#include "waylandactivation.h"
#include "x11activation.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <utility>

namespace pova {

const char *Launch::flawOf(const QByteArray &value)
{
    if (value.size() > MaxFieldBytes)
        return "longer than a launcher makes it";
    // Printable ASCII: no space, no control byte, no DEL, nothing beyond.
    if (!std::all_of(value.begin(), value.end(), [](char c) { return c > 0x20 && c < 0x7f; }))
        return "not printable ASCII without spaces";
    return nullptr;
}

namespace platform {

namespace {

// What this start was given, kept before the application object: the X11
// platform takes the startup ID out of the environment for the first window
// it shows, and the token leaves it here.
Launch &keptLaunch()
{
    static Launch launch;
    return launch;
}

// The display the command line named, kept before the application object
// takes the option out of the arguments.
QByteArray &keptDisplayOption()
{
    static QByteArray display;
    return display;
}

} // namespace

bool isWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void beforeApplication(int argc, char **argv)
{
    keptDisplayOption() = displayOption(argc, argv);
    // The programs started from here (the full-screen check's xprop) and
    // everything that asks the environment reach the display that the
    // application opens, not the session's.
    if (!keptDisplayOption().isEmpty())
        qputenv("DISPLAY", keptDisplayOption());
    fixDisplay();
    keptLaunch().startupId = qgetenv("DESKTOP_STARTUP_ID");
    // Taken now, as no other thread runs yet: setenv and getenv are not
    // safe against each other, and Qt's threads read the environment. Qt 6
    // would use a token left here for the first window and take it out as
    // it does so, at run time; activateFirstShow() does that job instead.
    keptLaunch().activationToken = qgetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("XDG_ACTIVATION_TOKEN");
}

QByteArray displayOption(int argc, char **argv)
{
    // Qt's X11 platform takes its options with one dash or two, and each
    // "-display" with a name after it overrides the one before; the value
    // of its "-name" is no option, whatever it says.
    QByteArray display;
    for (int i = 1; i + 1 < argc; ++i) {
        const char *option = argv[i];
        if (!option)
            continue;
        if (std::strncmp(option, "--", 2) == 0)
            ++option;
        if (std::strcmp(option, "-display") == 0)
            display = argv[++i];
        else if (std::strcmp(option, "-name") == 0)
            ++i;
    }
    return display;
}

Launch takeLaunch()
{
    return std::exchange(keptLaunch(), Launch());
}

// Runs before the platform connects to its display, which QApplication's
// constructor does. libxcb 1.16 and later (Debian 13) read "unix:" as the
// start of a socket's path, so "unix:0", the local display 0 to older ones,
// reaches no server; ":0" is that display to every libxcb, and to the
// processes started from here. Spelled out rather than a regular
// expression: this runs on every start, and the first pattern compiled would
// bring the pattern compiler and its memory into every start.
void fixDisplay()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (!display.startsWith("unix:"))
        return;
    const QByteArray local = display.mid(4);
    const auto digits = [](const QByteArray &part) {
        return !part.isEmpty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const QList<QByteArray> parts = local.mid(1).split('.');
    if (parts.size() <= 2 && std::all_of(parts.begin(), parts.end(), digits))
        qputenv("DISPLAY", local);
}

void skipGlIntegrations()
{
    // A widgets-only dialog never draws with OpenGL, yet the X11 platform
    // loads its GLX integration (and a GL driver) up front, and pays for it
    // in start-up time and memory (bench/run.sh measures how much). Skip it
    // unless the user chose an integration.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    // The Wayland platform does the same through its client buffer
    // integration: EGL and a GL driver, loaded for a window that never uses
    // them (bench/run.sh measures the cost on Wayland too). A widget
    // window's surface may be drawn with GL, which raster-only widgets rule
    // out. Qt 5 also loads the integration to ask it whether to draw window
    // decorations, and keeps the answer for the whole process; the only
    // other switch is leaving decorations out. That costs this frameless
    // window nothing and its message box, whose title is empty, only its
    // title bar on a compositor that draws none itself. Qt 6 asks without
    // loading anything, so there the box keeps its decoration. Naming an
    // integration that does not exist ("none") would do as well, but with a
    // warning at every start. A user who chose an integration keeps it and
    // everything it brings.
    if (!qEnvironmentVariableIsSet("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION")) {
        QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets, true);
#if QT_VERSION_MAJOR < 6
        if (!qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
            qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
#endif
    }
}

QString displayKey()
{
    // A start given "-display" runs on that display whatever DISPLAY says:
    // keyed by DISPLAY, it would hand over to an instance on another
    // display, where the user sees nothing of it.
    QByteArray display = keptDisplayOption();
    if (display.isEmpty())
        display = qgetenv("DISPLAY");
    return displayKey(QGuiApplication::platformName(), QString::fromLocal8Bit(display),
                      QString::fromLocal8Bit(qgetenv("WAYLAND_DISPLAY")),
                      QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")));
}

// Two starts meet only when they share a display: ":0", ":0.0" and
// "unix:0" name one X server, a screen number does not make another.
QString displayKey(const QString &platformName, const QString &display, const QString &waylandDisplay,
                   const QString &runtimeDir)
{
    if (platformName == QLatin1String("xcb")) {
        QString server = display;
        if (server.startsWith(QLatin1String("unix:")))
            server.remove(0, 4);
        const int colon = server.lastIndexOf(QLatin1Char(':'));
        const int dot = server.indexOf(QLatin1Char('.'), colon);
        if (colon >= 0 && dot > colon)
            server.truncate(dot);
        return QLatin1String("x11") + server;
    }
    if (platformName.startsWith(QLatin1String("wayland"))) {
        // The socket as a client library finds it: no name is "wayland-0", a
        // full path is the socket itself, any other name lives in the runtime
        // directory. So "wayland-1" and "$XDG_RUNTIME_DIR/wayland-1" meet.
        QString socket = waylandDisplay;
        if (socket.isEmpty())
            socket = QStringLiteral("wayland-0");
        if (!socket.startsWith(QLatin1Char('/')))
            socket = runtimeDir + QLatin1Char('/') + socket;
        return QLatin1String("wayland") + QDir::cleanPath(socket);
    }
    return platformName;
}

void activate(QWidget *window, const Launch &launch)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    // A modal box blocks the window: it comes along, stays on top, and gets
    // the launch's time stamp or token, as it is the window the user will
    // answer. Closing it later has nothing left to do.
    QWidget *modal = QApplication::activeModalWidget();
    const bool boxed = modal && modal != window && modal->isVisible();
    if (!isWayland()) {
        // Only the box is asked for: the window manager brings the window
        // up under it, as the box is transient for it. A raise of the
        // window itself, which a window manager preventing focus stealing
        // refuses while another program has the focus, would leave the
        // window demanding attention in the task bar (Metacity, Muffin,
        // IceWM) after the box has come forward.
        if (boxed)
            window = modal;
        else
            window->raise();
        // With the launcher's time stamp the window manager can tell this
        // start from a program that takes the focus on its own; without
        // one Qt asks with the last input this instance saw.
        if (!X11Activation::activate(window->windowHandle(), launch.x11StartupId()))
            window->activateWindow();
        return;
    }
    window->raise();
    if (boxed) {
        modal->raise();
        window = modal;
    }
    // On Wayland only the compositor moves the focus, and only for a token
    // from the user's own action. Without one the window asks for attention,
    // and the user decides. Qt 6 asks with a token of the window's own, made
    // without an input event, which current compositors answer with an
    // urgent mark. Qt 5's alert() does nothing on Wayland, and asking the
    // same way by hand is no substitute: older compositors (sway 1.7) grant
    // such a token the focus, which is the theft this is meant to avoid.
    if (WaylandActivation::activate(window->windowHandle(), launch.activationToken))
        return;
    if (!launch.activationToken.isEmpty())
        qCWarning(lcPovaPlatform, "The compositor offers no window activation: the window asks for attention instead");
    QApplication::alert(window);
}

void guardModalFocus(QObject *owner)
{
    X11Activation::guardModalFocus(owner);
}

void completeStartup(const Launch &launch, QWidget *near)
{
    const QByteArray startupId = launch.x11StartupId();
    if (startupId.isEmpty() || isWayland())
        return;
    X11Activation::complete(startupId, near ? near->windowHandle() : nullptr);
}

void activateFirstShow(QWidget *window, const QByteArray &token)
{
    if (token.isEmpty() || !isWayland())
        return;
    if (!WaylandActivation::activate(window->windowHandle(), token))
        qCWarning(lcPovaPlatform, "The compositor offers no window activation: the launcher's token goes unused");
}

} // namespace platform

} // namespace pova
