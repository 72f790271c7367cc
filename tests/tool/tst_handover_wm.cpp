// A later start from a launcher, under the window managers people run
// (support/with-xsession.sh --wm): the running window comes forward over a
// window that the user has just clicked, and the launcher's startup
// feedback ends, for the first start as for the later one. Real Xvfb, real
// window managers, a real click, the installed tool's own processes.

#include "toolprocess.h"

#include <x11launcher.h>
#include <xtools.h>

#include <QtTest>

using namespace toollog;
using namespace xtools;

namespace {

// How long a launcher may wait for "remove:" once the later start has ended.
constexpr int FeedbackEndsWithinMs = 1000;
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
};

enum class Launch { AfterClick, BeforeClick, WithoutId };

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

QByteArray startupId(const char *name, quint32 time)
{
    return QByteArray("ubex-test-") + name + '-' + QByteArray::number(QCoreApplication::applicationPid())
        + "_TIME" + QByteArray::number(time);
}

QProcessEnvironment withStartupId(const QByteArray &id)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QString::fromLatin1(id));
    return env;
}

// A window the window manager manages and shows. Not every one frames a
// frameless window, so its WM_STATE tells, not its frame extents.
bool isManaged(quint64 window)
{
    return window && wmState(window) == QLatin1String("Normal");
}

// A real click in the middle of @p window, through the server's test input.
void click(quint64 window)
{
    runTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                        QString::number(window), QStringLiteral("120"), QStringLiteral("60"),
                                        QStringLiteral("click"), QStringLiteral("1")});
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
};

void HandOverWmTest::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs the suite's X session");
    QVERIFY2(windowManager(), qPrintable(QStringLiteral("no expectations for the session '%1'").arg(session())));
    // Every start below gets the ID that its row gives it, and only that.
    QVERIFY(!qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID"));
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

    QByteArray laterId;
    if (launch == Launch::BeforeClick)
        laterId = startupId("later", launcher.serverTime());
    // The user clicks the launcher, and it has the focus.
    click(launcher.window());
    QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), launcher.window(), 5000);
    if (launch == Launch::AfterClick)
        laterId = startupId("later", launcher.serverTime());
    if (withId)
        launcher.announce(laterId);
    ToolRun later(runtime, withId ? withStartupId(laterId) : QProcessEnvironment());
    later.start();
    QVERIFY(later.process().waitForFinished(10000));
    QCOMPARE(later.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(later.process().exitCode(), 0);
    QCOMPARE(later.lines(), qtStartLines() + QStringList{HandOver});

    // The running instance completes the later start's ID for the window it
    // brought forward, whatever the window manager does.
    const QString laterDone = QLatin1String("remove: ID=") + QString::fromLatin1(laterId);
    if (withId) {
        QTRY_VERIFY2_WITH_TIMEOUT(launcher.messagesFrom(window).contains(laterDone),
                                  qPrintable(launcher.messages().join(QLatin1Char('\n'))), FeedbackEndsWithinMs);
        QCOMPARE(QString::fromLatin1(textProperty(window, QStringLiteral("_NET_STARTUP_ID"))),
                 QString::fromLatin1(laterId));
    }
    if (comesForward) {
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), window, 5000);
    } else {
        // Once the running instance has handled the hand-over and the window
        // manager has answered its requests, the focus is still the user's.
        QTRY_VERIFY_WITH_TIMEOUT(first.isIdle(), 5000);
        QTest::qWait(500);
        QCOMPARE(activeWindow(), launcher.window());
    }
    // Nothing but the two IDs is completed, and without a later ID only the first.
    QStringList done = launcher.removals();
    done.removeDuplicates();
    const QStringList expected = withId ? QStringList{firstDone, laterDone} : QStringList{firstDone};
    QCOMPARE(done, expected);
}

QTEST_GUILESS_MAIN(HandOverWmTest)
#include "tst_handover_wm.moc"
