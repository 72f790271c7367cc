#include "mainwindow.h"
#include "ubexconstants.h"

#include <qtcompat.h>
#include <qtsingleapplication.h>

#include <QDebug>
#include <QLocale>
#include <QTranslator>

int main(int argc, char **argv)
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

    qtcompat::enableHighDpiScaling();

    pova::QtSingleApplication app(argc, argv, true);
    if (app.isRunning()) {
        qInfo() << "varnel ubex tool is already running";
        app.sendMessage(QLatin1String(ubex_tool::HandOverMessage), ubex_tool::HandOverTimeoutMs);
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
    return 0;
}
