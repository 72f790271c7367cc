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
    // loads its GLX integration (and a GL driver) up front: about half of
    // start-up time and most of the memory. Skip it unless the user chose
    // an integration.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");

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
