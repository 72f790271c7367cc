// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// pova::QtSingleApplication on a real X server with a real window manager:
// what a later start does to the running instance's window, and which
// starts meet at all.

#include "probeprocess.h"
#include "testmain.h"
#include <x11launcher.h>
#include <xserver.h>
#include <xtools.h>

#include <QScopeGuard>
#include <QTest>

#include <memory>

using namespace povatest;
using namespace xtools;

namespace {

QByteArray describe(quint64 window)
{
    return QStringLiteral("window 0x%1: WM_STATE %2, active 0x%3, stacking %4")
        .arg(window, 0, 16)
        .arg(wmState(window))
        .arg(activeWindow(), 0, 16)
        .arg(QString::number(stacking().value(stacking().size() - 1), 16))
        .toUtf8();
}

bool isOnTop(quint64 window)
{
    const QList<quint64> order = stacking();
    return !order.isEmpty() && order.last() == window;
}

} // namespace

class SingleApplicationX11Test : public QObject
{
    Q_OBJECT

public:
    enum PutAway { WindowManagerMinimises, OwnMinimiseButton, AnotherWindowOnTop };
    Q_ENUM(PutAway)

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void everyMessageBringsWindowBack_data();
    void everyMessageBringsWindowBack();
    void startsMeetOnlyOnTheirOwnDisplay_data();
    void startsMeetOnlyOnTheirOwnDisplay();
    void displayPassedOn_data();
    void displayPassedOn();
    void laterStartsStartupId_data();
    void laterStartsStartupId();
    void boxIsWhatComesForward();

private:
    bool startFirst(Probe &probe, quint64 *window);

    QString m_display;
    std::unique_ptr<testsupport::XServer> m_otherServer;
    QString m_otherDisplay;
    std::unique_ptr<RuntimeDir> m_runtime;
};

void SingleApplicationX11Test::initTestCase()
{
    m_display = QString::fromLocal8Bit(qgetenv("DISPLAY"));
    QVERIFY2(m_display.startsWith(QLatin1Char(':')), "needs the private X session of with-xsession.sh");
    const QString missing = missingTool({QStringLiteral("xprop"), QStringLiteral("xdotool"),
                                         QStringLiteral("xmessage"), QStringLiteral("Xvfb")});
    QVERIFY2(missing.isEmpty(), qPrintable(missing + QLatin1String(" is not installed")));

    // A second display of our own.
    m_otherServer = std::make_unique<testsupport::XServer>();
    QVERIFY2(m_otherServer->isValid(), m_otherServer->error().constData());
    m_otherDisplay = m_otherServer->display();
    QVERIFY(m_otherDisplay != m_display);
}

void SingleApplicationX11Test::cleanupTestCase()
{
    m_otherServer.reset();
}

void SingleApplicationX11Test::init()
{
    m_runtime = std::make_unique<RuntimeDir>();
    QVERIFY(m_runtime->isValid());
}

void SingleApplicationX11Test::cleanup()
{
    m_runtime.reset();
}

// Reports why it failed and returns false, for the caller's QVERIFY.
bool SingleApplicationX11Test::startFirst(Probe &probe, quint64 *window)
{
    probe.start();
    if (!probe.waitForValue(QStringLiteral("ready"))) {
        qWarning("not a first instance: %s", probe.diagnostics().constData());
        return false;
    }
    *window = probe.value(QStringLiteral("ready")).toULongLong();
    // Managed, shown and focused, as a freshly started window is.
    if (*window != 0 && QTest::qWaitFor([&] {
            return wmState(*window) == QLatin1String("Normal") && activeWindow() == *window;
        }))
        return true;
    qWarning("not shown as a new window is: %s", describe(*window).constData());
    return false;
}

void SingleApplicationX11Test::everyMessageBringsWindowBack_data()
{
    QTest::addColumn<PutAway>("putAway");
    QTest::newRow("minimised by the window manager") << WindowManagerMinimises;
    QTest::newRow("minimised by its own button") << OwnMinimiseButton;
    QTest::newRow("another window on top") << AnotherWindowOnTop;
}

void SingleApplicationX11Test::everyMessageBringsWindowBack()
{
    QFETCH(PutAway, putAway);

    Probe first(m_runtime->qPath());
    quint64 window = 0;
    QVERIFY(startFirst(first, &window));

    QProcess cover;
    quint64 coverWindow = 0;
    auto endCover = qScopeGuard([&cover] {
        if (cover.state() != QProcess::NotRunning) {
            cover.kill();
            cover.waitForFinished();
        }
    });
    if (putAway == AnotherWindowOnTop) {
        cover.start(QStringLiteral("xmessage"), {QStringLiteral("-name"), QStringLiteral("pova-cover"),
                                                 QStringLiteral("-geometry"), QStringLiteral("+0+0"),
                                                 QStringLiteral("covering the probe's window")});
        // The window manager focuses a new window: that is the cover.
        QVERIFY(QTest::qWaitFor([&] {
            coverWindow = activeWindow();
            return coverWindow != 0 && coverWindow != window;
        }));
    }

    for (int round = 1; round <= 2; ++round) {
        switch (putAway) {
        case WindowManagerMinimises:
            runTool(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(window)});
            break;
        case OwnMinimiseButton:
            first.command(QStringLiteral("minimize-button"));
            break;
        case AnotherWindowOnTop:
            runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(coverWindow)});
            break;
        }
        QVERIFY2(QTest::qWaitFor([&] {
                     if (putAway == AnotherWindowOnTop)
                         return activeWindow() != window && isOnTop(coverWindow);
                     return wmState(window) == QLatin1String("Iconic") && activeWindow() != window;
                 }),
                 describe(window).constData());

        const QString message = QStringLiteral("round %1").arg(round);
        Probe later(m_runtime->qPath());
        later.start({QStringLiteral("--message"), message});
        // A bound for a slow, loaded machine (a sanitized build beside other
        // work took over 10 s), not a measure of speed.
        QVERIFY2(later.waitForFinished(30000), later.diagnostics().constData());
        QVERIFY2(later.has(QStringLiteral("handover ok")), later.diagnostics().constData());
        QCOMPARE(later.process().exitCode(), 0);
        QVERIFY(QTest::qWaitFor([&] { return first.messages().size() == round; }));
        QCOMPARE(first.messages().last(), message);

        // Back, on top and focused, as the window manager sees it.
        QVERIFY2(QTest::qWaitFor([&] {
                     return wmState(window) == QLatin1String("Normal") && activeWindow() == window && isOnTop(window);
                 }),
                 describe(window).constData());
    }
}

void SingleApplicationX11Test::startsMeetOnlyOnTheirOwnDisplay_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("sameInstance");

    const QString number = m_display.mid(1);
    // One X server by any of its names; a screen number is no other display.
    QTest::newRow("same name") << m_display << QStringList() << true;
    QTest::newRow("with screen number") << m_display + QLatin1String(".0") << QStringList() << true;
    QTest::newRow("through unix:") << QLatin1String("unix:") + number << QStringList() << true;
    QTest::newRow("through unix: with screen number")
        << QLatin1String("unix:") + number + QLatin1String(".0") << QStringList() << true;
    QTest::newRow("another display") << m_otherDisplay << QStringList() << false;
    // The display the platform opens, which the command line may name
    // whatever DISPLAY says.
    QTest::newRow("-display another one") << m_display << QStringList{QStringLiteral("-display"), m_otherDisplay}
                                          << false;
    QTest::newRow("--display another one") << m_display << QStringList{QStringLiteral("--display"), m_otherDisplay}
                                           << false;
    QTest::newRow("-display this one from another") << m_otherDisplay
                                                    << QStringList{QStringLiteral("-display"), m_display} << true;
}

void SingleApplicationX11Test::startsMeetOnlyOnTheirOwnDisplay()
{
    QFETCH(QString, display);
    QFETCH(QStringList, arguments);
    QFETCH(bool, sameInstance);

    Probe first(m_runtime->qPath(), m_display);
    quint64 window = 0;
    QVERIFY(startFirst(first, &window));

    Probe elsewhere(m_runtime->qPath(), display);
    if (sameInstance) {
        elsewhere.start(arguments + QStringList{QStringLiteral("--message"), QStringLiteral("from ") + display});
        QVERIFY2(elsewhere.waitForFinished(), elsewhere.diagnostics().constData());
        QVERIFY2(elsewhere.has(QStringLiteral("handover ok")), elsewhere.diagnostics().constData());
        QVERIFY(QTest::qWaitFor([&] { return !first.messages().isEmpty(); }));
        QCOMPARE(first.messages(), QStringList{QStringLiteral("from ") + display});
        return;
    }

    // Not blocked: it becomes the first instance of its own display ...
    elsewhere.start(arguments);
    QVERIFY2(elsewhere.waitForValue(QStringLiteral("ready")), elsewhere.diagnostics().constData());
    QVERIFY(first.isRunning());
    // ... with its window there ...
    const QString elsewhereWindow = elsewhere.value(QStringLiteral("ready"));
    QVERIFY2(runTool(QStringLiteral("xwininfo"), {QStringLiteral("-display"), m_otherDisplay, QStringLiteral("-id"),
                                                  elsewhereWindow})
                 .contains(QLatin1String("Map State: IsViewable")),
             qPrintable(elsewhereWindow));

    // ... and a start there talks to it, never to the instance here.
    Probe later(m_runtime->qPath(), display);
    later.start(arguments + QStringList{QStringLiteral("--message"), QStringLiteral("for the other display")});
    QVERIFY2(later.waitForFinished(), later.diagnostics().constData());
    QVERIFY2(later.has(QStringLiteral("handover ok")), later.diagnostics().constData());
    QVERIFY(QTest::qWaitFor([&] { return !elsewhere.messages().isEmpty(); }));
    QCOMPARE(elsewhere.messages(), QStringList{QStringLiteral("for the other display")});
    QVERIFY(first.sync());
    QCOMPARE(first.messages(), QStringList());
}

void SingleApplicationX11Test::displayPassedOn_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("seen");

    // "unix:N" is display N to the X libraries of Debian 12 but a socket
    // path to later ones: the process, and every program it starts, get
    // the form that all of them read alike.
    const QString number = m_display.mid(1);
    QTest::newRow("plain") << m_display << m_display;
    QTest::newRow("with screen number") << m_display + QLatin1String(".0") << m_display + QLatin1String(".0");
    QTest::newRow("through unix:") << QLatin1String("unix:") + number << m_display;
    QTest::newRow("through unix: with screen number")
        << QLatin1String("unix:") + number + QLatin1String(".0") << m_display + QLatin1String(".0");
}

void SingleApplicationX11Test::displayPassedOn()
{
    QFETCH(QString, display);
    QFETCH(QString, seen);

    // Its window is managed on this server, as xprop here sees it: that is
    // the display it connected to.
    Probe probe(m_runtime->qPath(), display);
    quint64 window = 0;
    QVERIFY(startFirst(probe, &window));

    QCOMPARE(probe.value(QStringLiteral("display")), seen);
    probe.command(QStringLiteral("child-display"));
    QVERIFY2(probe.waitForValue(QStringLiteral("child-display")), probe.diagnostics().constData());
    QCOMPARE(probe.value(QStringLiteral("child-display")), seen);
}

void SingleApplicationX11Test::laterStartsStartupId_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<bool>("timed");

    // The remove message with its NUL byte one short of, at and one past a
    // client message's 20 bytes: "remove: ID=" is 11 of them.
    QTest::newRow("19-byte message") << QByteArray("abcdefg") << true << false;
    QTest::newRow("20-byte message") << QByteArray("abcdefgh") << true << false;
    QTest::newRow("21-byte message") << QByteArray("abcdefghi") << true << false;
    QTest::newRow("with _TIME") << QByteArray("menu-1_TIME%1") << true << true;
    // Left out by the later start; the text still arrives.
    QTest::newRow("with DEL") << QByteArray("menu\x7f" "1_TIME%1") << false << false;
    QTest::newRow("600 bytes") << QByteArray(600, 'x') << false << false;
    QTest::newRow("70,000 bytes") << QByteArray(70000, 'x') << false << false;
}

// A later start with a launcher's startup ID while the window is minimised:
// the ID, if of a launcher's form, is completed exactly as sent, from a
// window that is not the application's and is gone afterwards; the window
// comes back and is activated, with the ID's time when it has one and
// through Qt's own request when it has none.
void SingleApplicationX11Test::laterStartsStartupId()
{
    QFETCH(QByteArray, id);
    QFETCH(bool, completed);
    QFETCH(bool, timed);

    xtools::X11Launcher launcher;
    QVERIFY2(launcher.isValid(), "no connection to the X server");
    Probe first(m_runtime->qPath());
    quint64 window = 0;
    QVERIFY(startFirst(first, &window));
    runTool(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(window)});
    QVERIFY2(QTest::qWaitFor([&] { return wmState(window) == QLatin1String("Iconic"); }), describe(window).constData());

    const quint32 time = launcher.serverTime();
    if (id.contains("%1"))
        id.replace("%1", QByteArray::number(time));
    Probe later(m_runtime->qPath());
    later.setEnvironment(QStringLiteral("DESKTOP_STARTUP_ID"), QString::fromLatin1(id));
    later.start({QStringLiteral("--message"), QStringLiteral("with an ID")});
    QVERIFY2(later.waitForFinished(), later.diagnostics().constData());
    QVERIFY2(later.has(QStringLiteral("handover ok")), later.diagnostics().constData());
    QCOMPARE(later.otherText().contains("is left out of the hand-over"), !completed);
    QVERIFY(QTest::qWaitFor([&] { return !first.messages().isEmpty(); }));
    QCOMPARE(first.messages(), QStringList{QStringLiteral("with an ID")});

    QVERIFY2(QTest::qWaitFor([&] {
                 return wmState(window) == QLatin1String("Normal") && activeWindow() == window && isOnTop(window);
             }),
             describe(window).constData());
    QVERIFY(first.sync());
    const QString done = QLatin1String("remove: ID=") + QString::fromLatin1(id);
    if (completed) {
        QTRY_VERIFY2(launcher.removals().contains(done), qPrintable(launcher.messages().join(QLatin1Char('\n'))));
        const quint64 sender = launcher.senderOf(done);
        QVERIFY(sender != 0 && sender != window);
        QTRY_VERIFY(!launcher.exists(sender));
    } else {
        QCOMPARE(launcher.removals(), QStringList());
    }
    // Which request asked for the window: with the ID's time, or Qt's own
    // with the last time the instance saw, which is older than the launch.
    bool sawIdTime = false;
    bool sawRequest = false;
    for (const auto &request : launcher.activationRequests()) {
        if (request.window != window)
            continue;
        sawRequest = true;
        sawIdTime = sawIdTime || request.time == time;
    }
    QVERIFY(sawRequest);
    QCOMPARE(sawIdTime, timed);
}

// With a modal box open and the user in another window, a later start from
// a launcher makes the box the active window, not the window it blocks.
void SingleApplicationX11Test::boxIsWhatComesForward()
{
    xtools::X11Launcher launcher;
    QVERIFY2(launcher.isValid(), "no connection to the X server");
    Probe first(m_runtime->qPath());
    quint64 window = 0;
    QVERIFY(startFirst(first, &window));
    first.command(QStringLiteral("modal"));
    QVERIFY(first.waitForLine(QStringLiteral("modal-open")));
    quint64 box = 0;
    QVERIFY2(QTest::qWaitFor([&] { return (box = activeWindow()) != 0 && box != window; }), describe(window).constData());

    QProcess cover;
    auto endCover = qScopeGuard([&cover] {
        cover.kill();
        cover.waitForFinished();
    });
    cover.start(QStringLiteral("xmessage"), {QStringLiteral("-name"), QStringLiteral("pova-cover"),
                                             QStringLiteral("-geometry"), QStringLiteral("+0+0"),
                                             QStringLiteral("the user's other window")});
    quint64 coverWindow = 0;
    QVERIFY(QTest::qWaitFor([&] {
        coverWindow = activeWindow();
        return coverWindow != 0 && coverWindow != window && coverWindow != box;
    }));

    Probe later(m_runtime->qPath());
    later.setEnvironment(QStringLiteral("DESKTOP_STARTUP_ID"),
                         QStringLiteral("menu-box_TIME%1").arg(launcher.serverTime()));
    later.start({QStringLiteral("--message"), QStringLiteral("with the box up")});
    QVERIFY2(later.waitForFinished(), later.diagnostics().constData());
    QVERIFY2(later.has(QStringLiteral("handover ok")), later.diagnostics().constData());
    QVERIFY2(QTest::qWaitFor([&] { return activeWindow() == box; }),
             qPrintable(QStringLiteral("active 0x%1, box 0x%2").arg(activeWindow(), 0, 16).arg(box, 0, 16)));
    QVERIFY(!first.has(QStringLiteral("modal-closed")));
}

POVA_TEST_MAIN(SingleApplicationX11Test)

#include "tst_pova_singleapplication_x11.moc"
