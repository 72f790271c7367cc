// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "toolprocess.h"

#include <preload.h>
#include <x11launcher.h>
#include <xserver.h>
#include <xtools.h>

#include <QtTest>

using namespace toollog;
using namespace xtools;

namespace {

// How many clients the X server of DISPLAY has: the connections it accepted
// on its socket (in /tmp/.X11-unix or of the same name in the abstract
// namespace), as the kernel lists them, each with the socket's name.
int xClients()
{
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString number = display.mid(display.indexOf(QLatin1Char(':')) + 1).section(QLatin1Char('.'), 0, 0);
    const QByteArray path = "/tmp/.X11-unix/X" + number.toLatin1();
    QFile sockets(QStringLiteral("/proc/net/unix"));
    if (!sockets.open(QIODevice::ReadOnly))
        return -1;
    int clients = 0;
    sockets.readLine(); // the heading
    for (QByteArray line = sockets.readLine(); !line.isEmpty(); line = sockets.readLine()) {
        // Num RefCount Protocol Flags Type St Inode Path; St 03: connected.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 8 && fields.at(5) == "03" && (fields.at(7) == path || fields.at(7) == '@' + path))
            ++clients;
    }
    return clients;
}

QString windowProperty(quint64 window, const char *name)
{
    return runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), QLatin1String(name)});
}

} // namespace

class HandOverX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void minimisedWindowComesBackAndClosesCleanly_data();
    void minimisedWindowComesBackAndClosesCleanly();
    void endsThoughItsTeardownHangs();
    void startOnAnotherDisplayShowsItsOwnWindow_data();
    void startOnAnotherDisplayShowsItsOwnWindow();
    void holdsOnlyQtsConnectionToTheXServer();
    void displayOptionIsQtsToOpen_data();
    void displayOptionIsQtsToOpen();
    void displayThroughUnixPrefixIsOpened();
};

void HandOverX11Test::minimisedWindowComesBackAndClosesCleanly_data()
{
    QTest::addColumn<bool>("withStartupId");
    QTest::newRow("no startup ID") << false;
    // The window manager is asked to activate a window that is still
    // iconic, right after Qt asked to map it again.
    QTest::newRow("a launcher's startup ID") << true;
}

void HandOverX11Test::minimisedWindowComesBackAndClosesCleanly()
{
    QFETCH(bool, withStartupId);

    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs the suite's X session");
    testsupport::RuntimeDir runtime;
    QVERIFY(runtime.isValid());

    // A locale every machine has installed: with one it lacks, Xlib cannot
    // encode the title's legacy property and pagers find no such window.
    QProcessEnvironment installedLocale;
    installedLocale.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    ToolRun first(runtime, installedLocale);
    first.start();
    QVERIFY2(first.waitForWindow(), qPrintable(first.log()));

    quint64 window = 0;
    QVERIFY(QTest::qWaitFor([&] {
        window = windowOfProcess(first.process().processId());
        return window && windowProperty(window, "_NET_FRAME_EXTENTS").contains(QLatin1Char('='));
    }, 10000));

    // The title the window manager and task bars see.
    QVERIFY2(windowProperty(window, "_NET_WM_NAME").contains(QStringLiteral("\"UBEX运维工具\"")),
             qPrintable(windowProperty(window, "_NET_WM_NAME")));

    runTool(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(window)});
    QTRY_COMPARE(wmState(window), QStringLiteral("Iconic"));
    QVERIFY(activeWindow() != window);

    QProcessEnvironment laterEnvironment = installedLocale;
    QByteArray startupId;
    if (withStartupId) {
        X11Launcher launcher;
        QVERIFY(launcher.isValid());
        startupId = "menu-1_TIME" + QByteArray::number(launcher.serverTime());
        laterEnvironment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QString::fromLatin1(startupId));
    }
    ToolRun second(runtime, laterEnvironment);
    second.start();
    // A bound for a slow, loaded machine, not a measure of speed.
    QVERIFY(second.process().waitForFinished(30000));
    QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process().exitCode(), 0);
    QCOMPARE(second.lines(), QStringList{HandOver});

    QTRY_COMPARE(wmState(window), QStringLiteral("Normal"));
    QTRY_COMPARE(activeWindow(), window);
    QCOMPARE(textProperty(window, QStringLiteral("_NET_STARTUP_ID")), startupId);
    // Only one window of the tool exists.
    QCOMPARE(runTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--name"), QStringLiteral("^UBEX运维工具$")})
                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                 .size(),
             1);

    // Closed as the window manager closes a window (its close button, Alt+F4),
    // the tool ends with status 0, and had nothing more to say than its start-up.
    runTool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(window)});
    QTRY_COMPARE_WITH_TIMEOUT(first.process().state(), QProcess::NotRunning, 10000);
    QCOMPARE(first.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.process().exitCode(), 0);
    // Neither Qt nor the toolkit has a catalogue for C.
    QCOMPARE(first.lines(), (QStringList{QtCatalogueFail, SdkCatalogueFail} + windowLines()));
}

// Qt's teardown can hang in its platform (the Wayland one can, in its event
// threads); by then the tool's work is done, and it ends all the same with
// status 0: as the running instance whose window was closed, and as a later
// start that has handed over. The library makes the X11 platform's last
// step of its teardown hang for good.
void HandOverX11Test::endsThoughItsTeardownHangs()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs the suite's X session");
    testsupport::RuntimeDir runtime;
    QVERIFY(runtime.isValid());
    QProcessEnvironment hanging = testsupport::preloadEnvironment(QStringLiteral(UBEX_TEARDOWN_HANG));
    // As in the test above: a locale every machine has, for the title.
    hanging.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));

    ToolRun first(runtime, hanging);
    first.start();
    QVERIFY2(first.waitForWindow(), qPrintable(first.log()));
    const quint64 window = waitForWindowOfProcess(first.process().processId());
    QVERIFY(window);

    // Bounds for a slow, loaded machine, not measures of speed.
    ToolRun second(runtime, hanging);
    second.start();
    QVERIFY2(second.process().waitForFinished(30000), qPrintable(second.log()));
    QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process().exitCode(), 0);
    QCOMPARE(second.lines(), QStringList{HandOver});

    QVERIFY(!runtime.entries(QStringLiteral("*.socket")).isEmpty());
    runTool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(window)});
    QVERIFY2(first.process().waitForFinished(30000), qPrintable(first.log()));
    QCOMPARE(first.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.process().exitCode(), 0);
    // The teardown before the hang had its time: the rendezvous is gone.
    QCOMPARE(runtime.entries(QStringLiteral("*.socket")), QStringList());
}

void HandOverX11Test::startOnAnotherDisplayShowsItsOwnWindow_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("-display") << QStringLiteral("-display");
    QTest::newRow("--display") << QStringLiteral("--display");
}

// One instance per user and display: a start that Qt's option sends to
// another display than DISPLAY's shows its window there, where the user
// asked for it, rather than handing over to the window on DISPLAY; and the
// next start for that display finds it.
void HandOverX11Test::startOnAnotherDisplayShowsItsOwnWindow()
{
    QFETCH(QString, option);

    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs the suite's X session");
    testsupport::XServer other;
    QVERIFY2(other.isValid(), other.error().constData());
    testsupport::RuntimeDir runtime;
    QVERIFY(runtime.isValid());

    ToolRun here(runtime);
    here.start();
    QVERIFY2(here.waitForWindow(), qPrintable(here.log()));

    ToolRun there(runtime);
    there.start({option, other.display()});
    QVERIFY2(there.waitForWindow(), qPrintable(there.log()));
    QCOMPARE(there.lines(), qtStartLines() + windowLines());
    QCOMPARE(there.process().state(), QProcess::Running);
    // Its window is on the other display.
    QVERIFY2(QTest::qWaitFor([&] {
                 QProcess tree;
                 return testsupport::runWithTimeLimit(tree, QStringLiteral("xwininfo"),
                                                      {QStringLiteral("-display"), other.display(),
                                                       QStringLiteral("-root"), QStringLiteral("-tree")})
                     && tree.readAllStandardOutput().contains("\"UBEX");
             }),
             qPrintable(other.display()));

    ToolRun again(runtime);
    again.start({option, other.display()});
    // A bound for a slow, loaded machine, not a measure of speed.
    QVERIFY(again.process().waitForFinished(30000));
    QCOMPARE(again.process().exitCode(), 0);
    QCOMPARE(again.lines(), qtStartLines() + QStringList{HandOver});
    QCOMPARE(here.process().state(), QProcess::Running);
    QCOMPARE(there.process().state(), QProcess::Running);
}

// Before the application object the tool asks the X server whether it
// answers, and keeps that connection until Qt has made its own. Then it
// lets it go: one client of the X server is the tool's, not two.
void HandOverX11Test::holdsOnlyQtsConnectionToTheXServer()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs the suite's X session");
    testsupport::RuntimeDir runtime;
    QVERIFY(runtime.isValid());
    const int before = xClients();
    QVERIFY2(before > 0, "the X server's clients are not listed as connections to its socket");

    ToolRun run(runtime);
    // The platform left to Qt, so that the tool asks the X server first.
    for (const char *name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"})
        run.unsetEnvironment(QLatin1String(name));
    run.start();
    QVERIFY2(run.waitForWindow(), qPrintable(run.log()));
    QTRY_VERIFY2(run.isIdle(), qPrintable(run.log()));
    QCOMPARE(xClients() - before, 1);
    QCOMPARE(run.lines(), qtStartLines() + windowLines());
}

void HandOverX11Test::displayOptionIsQtsToOpen_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("-display") << QStringLiteral("-display");
    QTest::newRow("--display") << QStringLiteral("--display");
}

// A display named on the command line is the one Qt opens, whatever
// DISPLAY says: the tool asks nothing of DISPLAY's, which no server holds
// here, and shows its window on the one named.
void HandOverX11Test::displayOptionIsQtsToOpen()
{
    QFETCH(QString, option);

    const QString named = qEnvironmentVariable("DISPLAY");
    QVERIFY2(!named.isEmpty(), "needs the suite's X session");
    const QString unheld = testsupport::unheldDisplay();
    QVERIFY(!unheld.isEmpty());
    testsupport::RuntimeDir runtime;
    QVERIFY(runtime.isValid());
    QProcessEnvironment env;
    env.insert(QStringLiteral("DISPLAY"), unheld);
    ToolRun run(runtime, env);
    for (const char *name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"})
        run.unsetEnvironment(QLatin1String(name));
    run.start({option, named});
    QVERIFY2(run.waitForWindow(), qPrintable(run.log()));
    QCOMPARE(run.lines(), qtStartLines() + windowLines());
    QCOMPARE(run.process().state(), QProcess::Running);
}

// "unix:N" is display N to Debian 12's X libraries but a socket path to
// later ones: the tool opens display N through it with either, its check
// for a display before Qt's start included.
void HandOverX11Test::displayThroughUnixPrefixIsOpened()
{
    const QString display = qEnvironmentVariable("DISPLAY");
    QVERIFY2(display.startsWith(QLatin1Char(':')), "needs the suite's X session, as :N");
    testsupport::RuntimeDir runtime;
    QVERIFY(runtime.isValid());
    QProcessEnvironment env;
    env.insert(QStringLiteral("DISPLAY"), QLatin1String("unix") + display);
    ToolRun run(runtime, env);
    for (const char *name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"})
        run.unsetEnvironment(QLatin1String(name));
    run.start();
    QVERIFY2(run.waitForWindow(), qPrintable(run.log()));
    QCOMPARE(run.lines(), qtStartLines() + windowLines());
    QCOMPARE(run.process().state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(HandOverX11Test)
#include "tst_handover_x11.moc"
