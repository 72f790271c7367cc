// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// A later start from a launcher, under the window managers people run
// (support/with-xsession.sh --wm): the running window comes forward over a
// window that the user has just clicked, and the launcher's startup
// feedback ends, for the first start as for the later one. Real Xvfb, real
// window managers, a real click, the installed tool's own processes. Also
// on X11 through the Xwayland of a compositor, as in a desktop's Wayland
// session, where the click goes through the compositor's seat.

#include "busfixture.h"
#include "toolprocess.h"
#include "toolwindow.h"

#include <mainwindow.h>

#include <seatpointer.h>
#include <x11launcher.h>
#include <xtools.h>

#include <QtTest>

using namespace toollog;
using namespace xtools;

namespace {

// How long a window manager may take to manage a new window: on a loaded
// machine Mutter's frames (a client of their own since Mutter 44) were seen
// to take longer than ten seconds.
constexpr int ManagedWithinMs = 30000;

// What a window manager does with a later start while the user's last
// click went to another window: the window comes forward, or the focus
// stays with the click. With an ID from after the click the window always
// comes forward; these are the other two cases.
struct WindowManager
{
    const char *session;
    // The ID's time is older than the click: the user launched the tool and
    // then turned to another window before it came.
    bool forwardWithStaleId;
    // No ID: the running instance asks with the last time it saw.
    bool forwardWithoutId;
};

// Keyed by the session's window manager and KWin's focus stealing
// prevention level, as with-xsession.sh says them.
constexpr WindowManager WindowManagers[] = {
    {"openbox", true, true},
    {"kwin", false, true},
    {"kwin/2", false, true},
    {"mutter", false, true},
    {"xfwm4", true, true},
    {"mutter-xwayland", false, true},
    // On Wayland KWin weighs an X11 window's activation against no click
    // on its seat.
    {"kwin-xwayland", true, true},
    {"metacity", false, true},
    {"muffin", false, true},
    {"icewm", true, true},
    // No EWMH: the X server weighs the input focus's time against the
    // click's, and without an ID the instance asks with the server's time
    // now.
    {"twm", false, true},
    {"matchbox", true, true},
};

// TokenOnly: a launcher that gives the ID from the click as an activation
// token alone, as one on Wayland does.
enum class Launch { AfterClick, BeforeClick, WithoutId, TokenOnly };

QString session()
{
    QString name = qEnvironmentVariable("XSESSION_WM");
    const QString level = qEnvironmentVariable("XSESSION_FOCUS_STEALING_PREVENTION");
    if (!level.isEmpty())
        name += QLatin1Char('/') + level;
    return name;
}

const WindowManager *windowManager()
{
    for (const WindowManager &wm : WindowManagers) {
        if (session() == QLatin1String(wm.session))
            return &wm;
    }
    return nullptr;
}

// Whether the window manager takes activation requests and says which
// window is active (_NET_ACTIVE_WINDOW); twm does neither.
bool announcesActiveWindow()
{
    static const bool announces = supportedHints().contains(QLatin1String("_NET_ACTIVE_WINDOW"));
    return announces;
}

// The window the user types into, as a task bar shows it: the window
// manager's active window, or the X server's input focus under one that
// announces none.
quint64 focused()
{
    return announcesActiveWindow() ? activeWindow() : inputFocus();
}

// Once this returns, the window manager (or, under one that takes no
// activation requests, the X server) has handled every request that the
// running instance sent before it went idle: what has not happened by now
// does not happen. A window manager that takes activation requests but
// answers no request for frame extents (matchbox) is waited for as far as
// the X server goes.
bool settled(X11Launcher &launcher)
{
    static const bool answers = supportedHints().contains(QLatin1String("_NET_REQUEST_FRAME_EXTENTS"));
    return announcesActiveWindow() && answers ? launcher.windowManagerRoundTrip() : launcher.serverTime() != 0;
}

// The visible window of the process @p pid other than @p window; 0 when
// it has none.
quint64 otherWindowOfProcess(qint64 pid, quint64 window)
{
    const QStringList arguments = {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                   QString::number(pid)};
    const QStringList ids = runTool(QStringLiteral("xdotool"), arguments).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &id : ids) {
        if (id.toULongLong() != window)
            return id.toULongLong();
    }
    return 0;
}

// What a task bar shows as a window that wants the user: EWMH's state or
// the ICCCM urgency hint.
bool demandsAttention(quint64 window)
{
    return netWmState(window).contains(QLatin1String("_NET_WM_STATE_DEMANDS_ATTENTION")) || isUrgent(window);
}

QByteArray startupId(const char *name, quint32 time)
{
    return QByteArray("ubex-test-") + name + '-' + QByteArray::number(QCoreApplication::applicationPid())
        + "_TIME" + QByteArray::number(time);
}

QProcessEnvironment withStartupId(const QByteArray &id, const QString &variable = QStringLiteral("DESKTOP_STARTUP_ID"))
{
    QProcessEnvironment env;
    env.insert(variable, QString::fromLatin1(id));
    return env;
}

// A window the window manager manages and shows. Not every one frames a
// frameless window, so its WM_STATE tells, not its frame extents; but
// Mutter 48 says Normal as it takes a window, Iconic while its frames
// client makes the frame, and Normal again once the window shows in it,
// so only a Normal window that is viewable is one the user can click. (A
// check that is true and then false fails a QTRY at once, with a message
// that blames its timeout.)
bool isManaged(quint64 window)
{
    return window && wmState(window) == QLatin1String("Normal") && isViewable(window);
}


// Where the radio button @p text is in the tool's window: the same window,
// built here on the same display, fonts and settings, laid out unshown.
QPoint buttonSpot(const QString &text)
{
    toolwindow::SystemRoot root;
    root.record(toollog::DefaultPlace, toollog::DefaultP2P);
    ubex_tool::MainWindow window(root.path(), nullptr);
    window.setAttribute(Qt::WA_DontShowOnScreen, true);
    window.show();
    QRadioButton *button = toolwindow::button(window, text);
    return button ? button->mapTo(&window, QPoint(button->height() / 2, button->height() / 2)) : QPoint(-1, -1);
}

} // namespace

Q_DECLARE_METATYPE(Launch)

class HandOverWmTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void laterStartFromLauncher_data();
    void laterStartFromLauncher();
    void laterStartsWhileBoxIsOpen();
    void badStartupIdIsLeftOut_data();
    void badStartupIdIsLeftOut();

private:
    // A real click at @p spot of @p window (by default the middle of the
    // launcher's), where the window manager sees it.
    bool click(quint64 window, QPoint spot = QPoint(120, 60)) { return m_pointer.click(window, spot); }

    // Where the window manager's focus follows the pointer (twm), a click
    // moves the focus only for a pointer that comes from elsewhere: the
    // pointer goes to the screen's corner, clear of the launcher and the
    // tool's window, so that the click is the user's turn to the launcher.
    void pointerAway()
    {
        if (m_pointer.kind() == SeatPointer::XTest)
            runTool(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QStringLiteral("1279"), QStringLiteral("799")});
    }

    SeatPointer m_pointer;
};

void HandOverWmTest::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs the suite's X session");
    QVERIFY2(windowManager(), qPrintable(QStringLiteral("no expectations for the session '%1'").arg(session())));
    QVERIFY2(m_pointer.kind() != SeatPointer::Unknown, "the session names no seat to click on");
    // Every start below gets the ID or token that its row gives it, and only that.
    QVERIFY(!qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID"));
    QVERIFY(!qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
}

void HandOverWmTest::laterStartFromLauncher_data()
{
    QTest::addColumn<Launch>("launch");
    QTest::addColumn<bool>("comesForward");

    const WindowManager *wm = windowManager();
    QVERIFY(wm);
    const auto outcome = [](bool forward) { return forward ? ": comes forward" : ": the focus stays"; };
    QTest::addRow("startup ID from the click%s", outcome(true)) << Launch::AfterClick << true;
    QTest::addRow("startup ID from before the click%s", outcome(wm->forwardWithStaleId))
        << Launch::BeforeClick << wm->forwardWithStaleId;
    QTest::addRow("no startup ID%s", outcome(wm->forwardWithoutId)) << Launch::WithoutId << wm->forwardWithoutId;
    // The token serves as the startup ID: completed, set on the window, and
    // matched by the window manager with the launcher's announcement.
    QTest::addRow("token from the click alone%s", outcome(true)) << Launch::TokenOnly << true;
}

void HandOverWmTest::laterStartFromLauncher()
{
    QFETCH(Launch, launch);
    QFETCH(bool, comesForward);
    const bool withId = launch != Launch::WithoutId;

    testsupport::RuntimeDir runtime;
    QVERIFY(runtime.isValid());
    X11Launcher launcher;
    QVERIFY2(launcher.isValid(), "no connection to the X server");
    QTRY_VERIFY_WITH_TIMEOUT(isManaged(launcher.window()), ManagedWithinMs);

    // The first start, from the launcher too: Qt completes its ID when the
    // window shows, and the toolkit must leave that to it.
    const QByteArray firstId = startupId("first", launcher.serverTime());
    launcher.announce(firstId);
    ToolRun first(runtime, withStartupId(firstId));
    first.start();
    QVERIFY2(first.waitForWindow(), qPrintable(first.log()));
    quint64 window = 0;
    QTRY_VERIFY_WITH_TIMEOUT(isManaged(window = windowOfProcess(first.process().processId())), ManagedWithinMs);
    // (A window manager may complete it as well, once the window it names
    // maps.)
    const QString firstDone = QLatin1String("remove: ID=") + QString::fromLatin1(firstId);
    QTRY_VERIFY2(launcher.removals().contains(firstDone), qPrintable(launcher.messages().join(QLatin1Char('\n'))));

    pointerAway();
    QByteArray laterId;
    if (launch == Launch::BeforeClick)
        laterId = startupId("later", launcher.serverTime());
    // The user clicks the launcher, and it has the focus.
    QVERIFY(click(launcher.window()));
    QTRY_COMPARE_WITH_TIMEOUT(focused(), launcher.window(), 5000);
    if (launch == Launch::AfterClick || launch == Launch::TokenOnly)
        laterId = startupId("later", launcher.serverTime());
    if (withId)
        launcher.announce(laterId);
    ToolRun later(runtime, !withId                      ? QProcessEnvironment()
                      : launch == Launch::TokenOnly ? withStartupId(laterId, QStringLiteral("XDG_ACTIVATION_TOKEN"))
                                                    : withStartupId(laterId));
    later.start();
    QVERIFY(later.process().waitForFinished(10000));
    QCOMPARE(later.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(later.process().exitCode(), 0);
    QCOMPARE(later.lines(), qtStartLines() + QStringList{HandOver});

    // The running instance completes the later start's ID as its message
    // arrives, whatever the window manager does, from a window made for
    // that message alone and gone after it: before it sets the ID on the
    // window, so that once the window has it (and the X server has sent
    // the launcher what came before) the launcher has been told.
    const QString laterDone = QLatin1String("remove: ID=") + QString::fromLatin1(laterId);
    if (withId) {
        QTRY_COMPARE(QString::fromLatin1(textProperty(window, QStringLiteral("_NET_STARTUP_ID"))),
                     QString::fromLatin1(laterId));
        QVERIFY(launcher.serverTime() != 0);
        QVERIFY2(launcher.removals().contains(laterDone), qPrintable(launcher.messages().join(QLatin1Char('\n'))));
        const quint64 sender = launcher.senderOf(laterDone);
        QVERIFY(sender != window);
        QTRY_VERIFY(!launcher.exists(sender));
    }
    if (comesForward) {
        QTRY_COMPARE_WITH_TIMEOUT(focused(), window, 5000);
    } else {
        // Once the running instance has handled the hand-over and the window
        // manager has handled its requests, the focus is still the user's.
        QTRY_VERIFY_WITH_TIMEOUT(first.isIdle(), 5000);
        QVERIFY(settled(launcher));
        QCOMPARE(focused(), launcher.window());
    }
    // Nothing but the two IDs is completed, and without a later ID only the first.
    QStringList done = launcher.removals();
    done.removeDuplicates();
    const QStringList expected = withId ? QStringList{firstDone, laterDone} : QStringList{firstDone};
    QCOMPARE(done, expected);
}

// A failed P2P switch has the "切换失败" box open and the user has turned
// to another window when later starts come from the launcher: each one's
// ID is completed as it arrives, and the tool comes forward at once with
// its box, which is the window the user has to answer.
void HandOverWmTest::laterStartsWhileBoxIsOpen()
{
    // A bus without the services: every switch fails.
    PrivateSystemBus bus;
    QVERIFY(bus.start());
    testsupport::RuntimeDir runtime;
    QVERIFY(runtime.isValid());
    X11Launcher launcher;
    QVERIFY2(launcher.isValid(), "no connection to the X server");
    QTRY_VERIFY_WITH_TIMEOUT(isManaged(launcher.window()), ManagedWithinMs);

    QProcessEnvironment env;
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.address());
    ToolRun first(runtime, env);
    first.start();
    QVERIFY2(first.waitForWindow(), qPrintable(first.log()));
    quint64 window = 0;
    QTRY_VERIFY_WITH_TIMEOUT(isManaged(window = windowOfProcess(first.process().processId())), ManagedWithinMs);
    // (Under a window manager without activation the focus is where the
    // pointer is, which the click below moves in.)
    if (announcesActiveWindow())
        QTRY_COMPARE_WITH_TIMEOUT(focused(), window, 5000);

    const QPoint off = buttonSpot(QStringLiteral("关"));
    QVERIFY(off.x() >= 0);
    QVERIFY(click(window, off));
    QVERIFY2(first.waitForLine(QStringLiteral("switch p2p download software D-Bus interface call fail")),
             qPrintable(first.log()));
    // The box is a window of its own, which the window manager focuses
    // where it focuses windows.
    quint64 box = 0;
    QTRY_VERIFY_WITH_TIMEOUT(isManaged(box = otherWindowOfProcess(first.process().processId(), window)),
                             ManagedWithinMs);
    if (announcesActiveWindow())
        QTRY_COMPARE_WITH_TIMEOUT(focused(), box, 10000);

    const QList<quint64> tool{window, box};
    // Qt asks for a modal box as it shows it, and forwards the focus to it
    // as the window loses it; once, not again at each answer of the window
    // manager (matchbox's made it a thousand times in a second).
    QVERIFY(settled(launcher));
    const auto opening = launcher.activationRequests();
    const auto forBox = std::count_if(opening.begin(), opening.end(),
                                      [&](const auto &request) { return request.window == box; });
    QVERIFY2(forBox <= 2, qPrintable(QStringLiteral("%1 requests for the box").arg(forBox)));
    for (const char *name : {"box-1", "box-2"}) {
        pointerAway();
        QVERIFY(click(launcher.window()));
        QTRY_COMPARE_WITH_TIMEOUT(focused(), launcher.window(), 5000);
        const int requestsBefore = int(launcher.activationRequests().size());
        const QByteArray id = startupId(name, launcher.serverTime());
        launcher.announce(id);
        ToolRun later(runtime, withStartupId(id));
        later.start();
        QVERIFY(later.process().waitForFinished(10000));
        QCOMPARE(later.process().exitCode(), 0);
        // Completed before the box, which is activated in the window's
        // place, gets the ID.
        QTRY_COMPARE(QString::fromLatin1(textProperty(box, QStringLiteral("_NET_STARTUP_ID"))),
                     QString::fromLatin1(id));
        QVERIFY(launcher.serverTime() != 0);
        const QString done = QLatin1String("remove: ID=") + QString::fromLatin1(id);
        QVERIFY2(launcher.removals().contains(done), qPrintable(launcher.messages().join(QLatin1Char('\n'))));
        // The box comes forward with its window under it, and the window,
        // refused nothing, is not left asking for the user.
        QTRY_VERIFY2_WITH_TIMEOUT(focused() == box, qPrintable(QStringLiteral("focus 0x%1").arg(focused(), 0, 16)),
                                  5000);
        QTRY_VERIFY_WITH_TIMEOUT(first.isIdle(), 5000);
        QVERIFY(settled(launcher));
        QVERIFY(!demandsAttention(window));
        QCOMPARE(focused(), box);
        // One request per start, for the box, where the window manager
        // takes requests; none passed back and forth between the window
        // and the box.
        QList<quint64> asked;
        const auto requests = launcher.activationRequests();
        for (int i = requestsBefore; i < requests.size(); ++i) {
            if (tool.contains(requests.at(i).window))
                asked << requests.at(i).window;
        }
        QCOMPARE(asked, announcesActiveWindow() ? QList<quint64>{box} : QList<quint64>());
    }
    // Both starts' feedback ended (a window manager may say so as well),
    // and the box is still up until answered.
    QStringList done = launcher.removals().filter(QStringLiteral("box-"));
    done.removeDuplicates();
    QCOMPARE(done.size(), 2);
    QVERIFY(isManaged(box));
}

void HandOverWmTest::badStartupIdIsLeftOut_data()
{
    QTest::addColumn<QByteArray>("id");
    // Past the frame's limit (which would cost the hand-over its text), and
    // past what a launcher makes.
    QTest::newRow("70,000 bytes") << QByteArray(70000, 'x');
    QTest::newRow("600 bytes") << QByteArray(600, 'x') + "_TIME1";
    QTest::newRow("with DEL") << QByteArray("menu\x7f" "1_TIME1");
}

// A later start given a startup ID no launcher makes, after the user
// clicked elsewhere: the start says in one line that it left the ID out and
// ends with status 0, the text still arrives, and the window comes forward
// as without an ID. (While minimised: tests/pova, under openbox.)
void HandOverWmTest::badStartupIdIsLeftOut()
{
    QFETCH(QByteArray, id);

    testsupport::RuntimeDir runtime;
    QVERIFY(runtime.isValid());
    X11Launcher launcher;
    QVERIFY2(launcher.isValid(), "no connection to the X server");
    QTRY_VERIFY_WITH_TIMEOUT(isManaged(launcher.window()), ManagedWithinMs);
    ToolRun first(runtime);
    first.start();
    QVERIFY2(first.waitForWindow(), qPrintable(first.log()));
    quint64 window = 0;
    QTRY_VERIFY_WITH_TIMEOUT(isManaged(window = windowOfProcess(first.process().processId())), ManagedWithinMs);
    pointerAway();
    QVERIFY(click(launcher.window()));
    QTRY_COMPARE_WITH_TIMEOUT(focused(), launcher.window(), 5000);

    ToolRun later(runtime, withStartupId(id));
    later.start();
    QVERIFY(later.process().waitForFinished(10000));
    QCOMPARE(later.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(later.process().exitCode(), 0);
    const QStringList said = later.lines();
    QCOMPARE(said.filter(QStringLiteral("is left out of the hand-over")).size(), 1);
    QVERIFY2(said.contains(HandOver), qPrintable(later.log()));

    // As without an ID: every window manager here lets it come forward.
    QTRY_COMPARE_WITH_TIMEOUT(focused(), window, 5000);
    QCOMPARE(launcher.removals().filter(QStringLiteral("xxxx")), QStringList());
}

QTEST_MAIN(HandOverWmTest)
#include "tst_handover_wm.moc"
