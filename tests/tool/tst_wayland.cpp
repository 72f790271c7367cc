// The tool in a native Wayland session (support/with-wayland-session.sh): a
// real compositor says where its window is and which window has the focus,
// and a real seat's pointer and keyboard reach it.

#include "toolprocess.h"

#include <fullscreenwindow.h>
#include <logcapture.h>
#include <waylandtools.h>

#include <QtTest>

using namespace toollog;
using namespace waylandtools;

namespace {

const QString ToolTitle = QStringLiteral("UBEX运维工具");

// Whether the process has a file whose name contains @p part mapped.
bool maps(qint64 pid, const QByteArray &part)
{
    QFile file(QStringLiteral("/proc/%1/maps").arg(pid));
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(part);
}

} // namespace

class WaylandTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void showsAtItsSizeWithItsTitle_data();
    void showsAtItsSizeWithItsTitle();
    void startsMeetOnlyOnTheirOwnCompositor_data();
    void startsMeetOnlyOnTheirOwnCompositor();
    void laterStartFromLauncher_data();
    void laterStartFromLauncher();
    void fullScreenCheckSeesOnlyX11();

private:
    // Waits for the one window of @p run on the compositor (at @p swaysock).
    QJsonObject waitForWindow(ToolRun &run, const QString &swaysock = QString());
};

void WaylandTest::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("SWAYSOCK"),
             "needs the suite's Wayland session");
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("wayland"));
    QVERIFY2(!tree().isEmpty(), "the compositor does not answer");
}

QJsonObject WaylandTest::waitForWindow(ToolRun &run, const QString &swaysock)
{
    QJsonObject window;
    QTest::qWaitFor([&] {
        window = windowOfProcess(run.process().processId(), swaysock);
        return !window.isEmpty() || run.process().state() == QProcess::NotRunning;
    }, 10000);
    return window;
}

void WaylandTest::showsAtItsSizeWithItsTitle_data()
{
    QTest::addColumn<QString>("integration");
    QTest::addColumn<bool>("glLoaded");
    // A widgets-only window draws into shared memory: no EGL, no GL driver.
    QTest::newRow("by itself") << QString() << false;
    // The user's own choice wins, with all it loads.
    QTest::newRow("user chose wayland-egl") << QStringLiteral("wayland-egl") << true;
}

void WaylandTest::showsAtItsSizeWithItsTitle()
{
    QFETCH(QString, integration);
    QFETCH(bool, glLoaded);
    QTemporaryDir runtime;
    QVERIFY(makePrivateRuntimeDir(runtime));
    QProcessEnvironment env;
    if (!integration.isNull())
        env.insert(QStringLiteral("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"), integration);
    ToolRun tool(runtime, env);
    tool.start();
    QVERIFY2(tool.waitForWindow(), qPrintable(tool.log()));
    const QJsonObject window = waitForWindow(tool);
    QVERIFY2(!window.isEmpty(), qPrintable(tool.log()));

    QCOMPARE(window.value(QLatin1String("name")).toString(), ToolTitle);
    QCOMPARE(rect(window).size(), QSize(380, 200));
    // Placed by the compositor, wholly on its 1280x800 output.
    QVERIFY2(QRect(0, 0, 1280, 800).contains(rect(window)), qPrintable(QString::number(rect(window).x())));
    // Said nothing but its start-up: no warning from the platform.
    QCOMPARE(recorded(tool.lines()), qtStartLines() + windowLines());
    QCOMPARE(maps(tool.process().processId(), "libqt-plugin-wayland-egl"), glLoaded);
    QCOMPARE(maps(tool.process().processId(), "libEGL_mesa"), glLoaded);
}

void WaylandTest::startsMeetOnlyOnTheirOwnCompositor_data()
{
    QTest::addColumn<QString>("firstDisplay");
    QTest::addColumn<QString>("laterDisplay");
    QTest::addColumn<bool>("meet");
    const QString full = qEnvironmentVariable("WAYLAND_DISPLAY");
    const QString name = QFileInfo(full).fileName();
    // A name is looked up in the runtime directory: both name one compositor.
    QTest::newRow("name, then full path") << name << full << true;
    QTest::newRow("full path, then name") << full << name << true;
    // The same user's second compositor, in the same runtime directory.
    QTest::newRow("another compositor") << full << qEnvironmentVariable("UBEX_SECOND_WAYLAND_DISPLAY") << false;
}

void WaylandTest::startsMeetOnlyOnTheirOwnCompositor()
{
    QFETCH(QString, firstDisplay);
    QFETCH(QString, laterDisplay);
    QFETCH(bool, meet);
    QVERIFY2(!laterDisplay.isEmpty() && !qEnvironmentVariableIsEmpty("UBEX_SECOND_SWAYSOCK"),
             "needs the session's second compositor");

    // Both starts use the session's runtime directory, where the sockets are.
    QTemporaryDir unused;
    QProcessEnvironment firstEnv;
    firstEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    QProcessEnvironment laterEnv = firstEnv;
    firstEnv.insert(QStringLiteral("WAYLAND_DISPLAY"), firstDisplay);
    laterEnv.insert(QStringLiteral("WAYLAND_DISPLAY"), laterDisplay);

    ToolRun first(unused, firstEnv);
    first.start();
    QVERIFY2(first.waitForWindow(), qPrintable(first.log()));
    QVERIFY(!waitForWindow(first).isEmpty());

    ToolRun later(unused, laterEnv);
    later.start();
    if (meet) {
        QVERIFY(later.process().waitForFinished(10000));
        QCOMPARE(later.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.process().exitCode(), 0);
        QCOMPARE(later.lines(), QStringList{HandOver});
    } else {
        QVERIFY2(later.waitForWindow(), qPrintable(later.log()));
        const QJsonObject window = waitForWindow(later, qEnvironmentVariable("UBEX_SECOND_SWAYSOCK"));
        QVERIFY2(!window.isEmpty(), qPrintable(later.log()));
        QCOMPARE(window.value(QLatin1String("name")).toString(), ToolTitle);
        QCOMPARE(later.process().state(), QProcess::Running);
    }
    // The first one's window stays where it is, the only one on its compositor.
    QCOMPARE(first.process().state(), QProcess::Running);
    QCOMPARE(windowsOfProcess(first.process().processId()).size(), 1);
}

void WaylandTest::laterStartFromLauncher_data()
{
    QTest::addColumn<bool>("withToken");
    // The launcher's token for the user's click brings the window forward.
    QTest::newRow("with the launcher's token") << true;
    // Without one the focus stays where the user left it.
    QTest::newRow("without a token") << false;
}

void WaylandTest::laterStartFromLauncher()
{
    QFETCH(bool, withToken);
    RfbInput input;
    QVERIFY2(input.connect(), "needs the session's wayvnc");

    QTemporaryDir runtime;
    QVERIFY(makePrivateRuntimeDir(runtime));
    ToolRun first(runtime);
    first.start();
    QVERIFY2(first.waitForWindow(), qPrintable(first.log()));
    const QJsonObject toolWindow = waitForWindow(first);
    QVERIFY(!toolWindow.isEmpty());

    // The launcher starts the later instance in the environment a ToolRun has.
    ToolRun environment(runtime);
    QProcess launcher;
    launcher.setProcessEnvironment(environment.process().processEnvironment());
    launcher.setProcessChannelMode(QProcess::SeparateChannels);
    QStringList arguments;
    if (!withToken)
        arguments << QStringLiteral("--no-token");
    arguments << QStringLiteral(UBEX_TOOL_PATH);
    launcher.start(QStringLiteral(UBEX_LAUNCHER_PATH), arguments);
    auto ended = qScopeGuard([&] {
        launcher.closeWriteChannel();
        if (!launcher.waitForFinished(5000)) {
            launcher.kill();
            launcher.waitForFinished();
        }
    });
    QByteArray said;
    auto saidLine = [&](const QByteArray &line) {
        return QTest::qWaitFor([&] {
            said += launcher.readAllStandardOutput();
            return said.contains(line) || launcher.state() == QProcess::NotRunning;
        }, 10000) && said.contains(line);
    };
    QVERIFY2(saidLine("ready\n"), launcher.readAllStandardError().constData());

    // The launcher's new window has the focus, beside the tool's floating one.
    QJsonObject launcherWindow;
    QVERIFY(QTest::qWaitFor([&] {
        launcherWindow = windowOfProcess(launcher.processId());
        return !launcherWindow.isEmpty() && focusedProcess() == launcher.processId();
    }, 10000));
    const QRect toolRect = rect(windowOfProcess(first.process().processId()));
    QPoint spot = rect(launcherWindow).topLeft() + QPoint(10, 10);
    QVERIFY2(!toolRect.contains(spot), "the tool's window covers the launcher's corner");

    // A real click on the launcher: its serial is what the token stands on.
    QVERIFY(input.click(spot.x(), spot.y()));
    QVERIFY2(saidLine(withToken ? "token " : "no token"), launcher.readAllStandardError().constData());
    QVERIFY2(saidLine("exited 0\n"), said.constData());
    QVERIFY(launcher.readAllStandardError().contains("varnel ubex tool is already running"));

    if (withToken) {
        QTRY_COMPARE(focusedProcess(), first.process().processId());
        QCOMPARE(windowOfProcess(first.process().processId()).value(QLatin1String("urgent")).toBool(), false);
    } else {
        // Once the running instance has handled the message and gone back to
        // sleep, everything it asked the compositor for has gone out.
        QVERIFY(QTest::qWaitFor([&] { return first.isIdle(); }, 10000));
        QCOMPARE(focusedProcess(), launcher.processId());
    }
    // Whichever way, the tool went on with one window and said nothing more.
    QCOMPARE(windowsOfProcess(first.process().processId()).size(), 1);
    QCOMPARE(recorded(first.lines()), qtStartLines() + windowLines());
}

// The full-screen check asks an X server; a Wayland session without one
// gets its failure, not an answer about the compositor's windows.
void WaylandTest::fullScreenCheckSeesOnlyX11()
{
    QVERIFY(qEnvironmentVariableIsEmpty("DISPLAY"));
    LogCapture log;
    QCOMPARE(zunt::hasFullScreenWindow(), false);
    // xprop runs, finds no display and answers nothing.
    QCOMPARE(log.lines(), QStringList{QStringLiteral("critical obtain full screen xprop -root output result not found '#'")});
}

QTEST_GUILESS_MAIN(WaylandTest)
#include "tst_wayland.moc"
