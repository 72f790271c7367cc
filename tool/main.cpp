// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "mainwindow.h"
#include "ubexconstants.h"

#include <platform.h>
#include <qtcompat.h>
#include <qtsingleapplication.h>

#include <QDebug>
#include <QLocale>
#include <QTranslator>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#ifdef UBEX_TOOL_XCB
#include <xcb/xcb.h>
#endif

namespace {

// Whether the compositor that Wayland's client library would reach listens:
// the socket handed over in WAYLAND_SOCKET, else WAYLAND_DISPLAY ("wayland-0"
// when unset) in XDG_RUNTIME_DIR, or the path it names.
bool waylandListens()
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return true;
    QByteArray path = qgetenv("WAYLAND_DISPLAY");
    if (path.isEmpty())
        path = "wayland-0";
    if (!path.startsWith('/')) {
        const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
        if (runtimeDir.isEmpty())
            return false;
        path = runtimeDir + '/' + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool listens = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return listens;
}

// Qt aborts, and tells the user to reinstall it, when its platform finds no
// display to open. Where the platform is left to Qt, the displays it could
// take are asked first: the Wayland compositor, then (as that asks nothing
// of an X server, which a Wayland session may start only on demand) the X
// server of DISPLAY. The X connection stays open until Qt has made its own:
// an X server whose last client leaves resets itself, and a connection made
// during the reset fails.
class DisplayProbe
{
public:
    DisplayProbe(int argc, char **argv)
    {
        m_reached = platformChosen(argc, argv) || waylandListens() || xServerAnswers();
    }
    ~DisplayProbe()
    {
#ifdef UBEX_TOOL_XCB
        if (m_x)
            xcb_disconnect(m_x);
#endif
    }
    DisplayProbe(const DisplayProbe &) = delete;
    DisplayProbe &operator=(const DisplayProbe &) = delete;

    bool reached() const { return m_reached; }

    // The one line that says which display could not be opened.
    static QString failure()
    {
        const QString display = QString::fromLocal8Bit(qgetenv("DISPLAY"));
        const QString wayland = QString::fromLocal8Bit(qgetenv("WAYLAND_DISPLAY"));
        if (!display.isEmpty() && !wayland.isEmpty())
            return QStringLiteral("Cannot open the display %1, nor the Wayland display %2").arg(display, wayland);
        if (!display.isEmpty())
            return QStringLiteral("Cannot open the display %1").arg(display);
        if (!wayland.isEmpty())
            return QStringLiteral("Cannot open the Wayland display %1").arg(wayland);
        return QStringLiteral("Cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set");
    }

private:
    // A platform or display the user named is Qt's to try, and to fail on.
    static bool platformChosen(int argc, char **argv)
    {
        if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            return true;
        for (int i = 1; i < argc; ++i) {
            // Qt takes its options with one dash or two.
            const char *option = argv[i];
            if (std::strncmp(option, "--", 2) == 0)
                ++option;
            if (std::strcmp(option, "-platform") == 0 || std::strcmp(option, "-display") == 0)
                return true;
        }
        return false;
    }

    bool xServerAnswers()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            return false;
#ifdef UBEX_TOOL_XCB
        m_x = xcb_connect(nullptr, nullptr);
        if (!xcb_connection_has_error(m_x))
            return true;
        xcb_disconnect(m_x);
        m_x = nullptr;
        return false;
#else
        return true;
#endif
    }

#ifdef UBEX_TOOL_XCB
    xcb_connection_t *m_x = nullptr;
#endif
    bool m_reached = false;
};

// Qt's Wayland platform can hang in its own teardown: its event thread may
// stop while a read that the main thread prepared for it is pending, and
// the display then waits for that thread for good. By then the window is
// gone and the rendezvous released, but the process never ends, and
// whoever waits for it waits too. Everything the tool has to do is done
// when this is armed; the destructors that follow get their time, and
// then the process ends as it would have.
void boundTeardown()
{
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ubex_tool::TeardownLimitMs));
        std::_Exit(0);
    }).detach();
}

} // namespace

int main(int argc, char **argv)
{
    pova::platform::skipGlIntegrations();
    qtcompat::enableHighDpiScaling();

    // As the application object will spell it, so that both ask one display.
    pova::platform::fixDisplay();
    auto probe = std::make_unique<DisplayProbe>(argc, argv);
    if (!probe->reached()) {
        qCritical().noquote() << DisplayProbe::failure();
        return 0;
    }

    pova::QtSingleApplication app(argc, argv, true);
    probe.reset();
    if (app.isRunning()) {
        qInfo() << "varnel ubex tool is already running";
        app.sendMessage(QLatin1String(ubex_tool::HandOverMessage), ubex_tool::HandOverTimeoutMs);
        boundTeardown();
        return 0;
    }

    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(), QStringLiteral("qt"), QStringLiteral("_"),
                          qtcompat::translationsPath(), QString()))
        QCoreApplication::installTranslator(&qtTranslator);
    else
        qCritical() << "Load Qt translation file fail.";

    QTranslator povaTranslator;
    if (povaTranslator.load(QLatin1String(":/translations/gui_") + QLocale::system().name() + QLatin1String(".qm"),
                            QString(), QString(), QString()))
        QCoreApplication::installTranslator(&povaTranslator);
    else
        qCritical() << "Load sdk translation file fail";

    ubex_tool::MainWindow window;
    app.setActivationWindow(&window, true);
    window.show();
    app.exec();
    boundTeardown();
    return 0;
}
