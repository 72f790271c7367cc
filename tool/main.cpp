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
#include <thread>

namespace {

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

    pova::QtSingleApplication app(argc, argv, true);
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
