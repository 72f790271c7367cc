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

// Starts the single-instance application and runs its window until the event loop ends. A second
// start sends the running instance a message and leaves with 0, before any window is built. The
// translators are installed before the window, whose constructor already resolves its tr() texts.
int main(int argc, char **argv)
{
    pova::platform::skipGlIntegrations();
    qtcompat::enableHighDpiScaling();

    pova::QtSingleApplication app(argc, argv, true);
    if (app.isRunning()) {
        qInfo() << "varnel ubex tool is already running";
        app.sendMessage(QLatin1String(ubex_tool::HandOverMessage), ubex_tool::HandOverTimeoutMs);
        return 0;
    }

    // installTranslator takes no ownership, so both translators are locals of main that outlive
    // exec(). A failed load is only logged, and the start goes on.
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
