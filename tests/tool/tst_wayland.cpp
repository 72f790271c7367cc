// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// The tool in a native Wayland session (support/with-wayland-session.sh): a
// real compositor says where its window is and which window has the focus,
// and a real seat's pointer and keyboard reach it. What the toolkit does
// there by itself (its title bar, its activation) is tested in tests/pova.

#include "busfixture.h"
#include "toolprocess.h"
#include "toolwindow.h"

#include <activationlauncher.h>

#include <QProcess>
#include <QtTest>

using namespace toollog;
using namespace waylandtools;

namespace {

const QString ToolTitle = QStringLiteral("UBEX运维工具");

// Where the radio button @p text is in the tool's window: the same window,
// built here on the same platform, fonts and settings, laid out unshown.
QPoint buttonSpot(const QString &text)
{
    toolwindow::SystemRoot root;
    root.record(0, false);
    ubex_tool::MainWindow window(root.path(), nullptr);
    window.setAttribute(Qt::WA_DontShowOnScreen, true);
    window.show();
    QRadioButton *button = toolwindow::button(window, text);
    return button ? button->mapTo(&window, QPoint(button->height() / 2, button->height() / 2)) : QPoint(-1, -1);
}

// Whether the process has a file whose name contains @p part mapped.
bool maps(qint64 pid, const QByteArray &part)
{
    QFile file(QStringLiteral("/proc/%1/maps").arg(pid));
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(part);
}

// What the EGL driver says on standard error, in @p env, as a bare client
// opens its display on the compositor (eglprobe): lines that are the
// driver's on this machine, printed by any client that loads EGL, and none
// of the tool's. Empty, with @p error set, if the probe could not open it.
QStringList eglDriverLines(const QProcessEnvironment &env, QString *error)
{
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(UBEX_EGLPROBE_PATH), QStringList());
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
        *error = QStringLiteral("eglprobe failed (%1): %2")
                     .arg(probe.exitCode())
                     .arg(QString::fromLocal8Bit(probe.readAllStandardError()));
        return {};
    }
    const QString said = QString::fromUtf8(probe.readAllStandardError());
    return said.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The tool in a runtime directory of its own, started and shown: its
// window built and listed by the compositor.
class ShownTool
{
public:
    explicit ShownTool(const QProcessEnvironment &env = {}) : m_run(m_runtime, env) {}

    bool show()
    {
        if (!m_runtime.isValid())
            return false;
        m_run.start();
        if (!m_run.waitForWindow())
            return false;
        m_window = waitForWindowOf(m_run.process());
        return !m_window.isEmpty();
    }

    ToolRun &run() { return m_run; }
    QProcess &process() { return m_run.process(); }
    qint64 pid() { return m_run.process().processId(); }
    // As the compositor listed it when it came.
    const QJsonObject &window() const { return m_window; }
    QString log() { return m_run.log(); }

private:
    testsupport::RuntimeDir m_runtime;
    ToolRun m_run;
    QJsonObject m_window;
};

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
    void clicksSwitch_data();
    void clicksSwitch();
    void failureShowsTheBoxAndOkClosesIt();
    void escapeClosesWithStatusZero();
    void compositorFoundAsQtFindsIt_data();
    void compositorFoundAsQtFindsIt();
};

void WaylandTest::initTestCase()
{
    verifySession();
}

void WaylandTest::showsAtItsSizeWithItsTitle_data()
{
    QTest::addColumn<QString>("integration");
    QTest::addColumn<bool>("glLoaded");
    // A widgets-only window draws into shared memory: no EGL, no GL driver.
    QTest::newRow("by itself") << QString() << false;
    // The user's own choice wins, with all it loads: with Qt 5 at once;
    // Qt 6 loads it only for a window that draws with GL, which this is not.
    QTest::newRow("user chose wayland-egl") << QStringLiteral("wayland-egl") << bool(QT_VERSION_MAJOR < 6);
}

void WaylandTest::showsAtItsSizeWithItsTitle()
{
    QFETCH(QString, integration);
    QFETCH(bool, glLoaded);
    QProcessEnvironment env;
    if (!integration.isNull()) {
        env.insert(QStringLiteral("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"), integration);
        // The test machines have no GPU: Mesa, trying its hardware drivers
        // first, says so in lines that differ between its builds. The row
        // is about what the tool loads and says, so the software driver is
        // chosen at once.
        env.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
    }
    ShownTool tool(env);
    QVERIFY2(tool.show(), qPrintable(tool.log()));
    const QJsonObject window = tool.window();

    QCOMPARE(window.value(QLatin1String("name")).toString(), ToolTitle);
    QCOMPARE(rect(window).size(), QSize(380, 200));
    // Placed by the compositor, wholly on its 1280x800 output.
    QVERIFY2(QRect(0, 0, 1280, 800).contains(rect(window)), qPrintable(QString::number(rect(window).x())));
    // Said nothing but its start-up: no warning from the platform. What the
    // EGL driver says by itself on this machine (Mesa without a GPU, say)
    // comes along with EGL, and is not the tool's.
    QStringList said = tool.run().lines();
    if (glLoaded) {
        QString error;
        const QStringList driverLines = eglDriverLines(tool.process().processEnvironment(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const QString &line : driverLines)
            QVERIFY2(said.removeOne(line), qPrintable(QStringLiteral("not said by the tool: ") + line));
    }
    QCOMPARE(said, qtStartLines() + windowLines());
    QCOMPARE(maps(tool.pid(), "libqt-plugin-wayland-egl"), glLoaded);
    QCOMPARE(maps(tool.pid(), "libEGL_mesa"), glLoaded);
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
    testsupport::RuntimeDir unused;
    QProcessEnvironment firstEnv;
    firstEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    QProcessEnvironment laterEnv = firstEnv;
    firstEnv.insert(QStringLiteral("WAYLAND_DISPLAY"), firstDisplay);
    laterEnv.insert(QStringLiteral("WAYLAND_DISPLAY"), laterDisplay);

    ToolRun first(unused, firstEnv);
    first.start();
    QVERIFY2(first.waitForWindow(), qPrintable(first.log()));
    QVERIFY(!waitForWindowOf(first.process()).isEmpty());

    ToolRun later(unused, laterEnv);
    later.start();
    if (meet) {
        QVERIFY(later.process().waitForFinished(10000));
        QCOMPARE(later.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.process().exitCode(), 0);
        QCOMPARE(later.lines(), qtStartLines() << HandOver);
    } else {
        QVERIFY2(later.waitForWindow(), qPrintable(later.log()));
        const QJsonObject window = waitForWindowOf(later.process(), qEnvironmentVariable("UBEX_SECOND_SWAYSOCK"));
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

    ShownTool first;
    QVERIFY2(first.show(), qPrintable(first.log()));

    // The launcher starts the later instance in the running one's environment.
    ActivationLauncher launcher(first.process().processEnvironment());
    launcher.start(withToken, QStringLiteral(UBEX_TOOL_PATH));
    launcher.launchByClick(input, first.pid(), withToken);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(launcher.errors().contains("varnel ubex tool is already running"));

    if (withToken) {
        QTRY_COMPARE(focusedProcess(), first.pid());
        QCOMPARE(windowOfProcess(first.pid()).value(QLatin1String("urgent")).toBool(), false);
    } else {
        // Once the running instance has handled the message and gone back to
        // sleep, everything it asked the compositor for has gone out.
        QVERIFY(QTest::qWaitFor([&] { return first.run().isIdle(); }, 10000));
        QCOMPARE(focusedProcess(), launcher.pid());
        // It asks for attention instead. Qt 6 does so through a token of its
        // own, made without a user's action, which the compositor honours
        // with an urgent mark; Qt 5's alert does nothing on Wayland (why the
        // toolkit does not ask by hand: QtSingleApplication::activateWindow).
        QTRY_COMPARE(windowOfProcess(first.pid()).value(QLatin1String("urgent")).toBool(),
                     QT_VERSION_MAJOR >= 6);
        QCOMPARE(focusedProcess(), launcher.pid());
    }
    // Whichever way, the tool went on with one window and said nothing more.
    QCOMPARE(windowsOfProcess(first.pid()).size(), 1);
    QCOMPARE(first.run().lines(), qtStartLines() + windowLines());
}

void WaylandTest::clicksSwitch_data()
{
    QTest::addColumn<QString>("click");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QVariant>("argument");
    QTest::newRow("place 外高桥") << QStringLiteral("外高桥") << QStringLiteral("ChangePlace") << QVariant(1);
    QTest::newRow("place 嘉定") << QStringLiteral("嘉定") << QStringLiteral("ChangePlace") << QVariant(2);
    QTest::newRow("P2P on") << QStringLiteral("开") << QStringLiteral("setP2pSource") << QVariant(true);
}

// Real clicks from the seat reach the buttons, and the buttons the stand-in
// services on the private system bus.
void WaylandTest::clicksSwitch()
{
    QFETCH(QString, click);
    QFETCH(QString, member);
    QFETCH(QVariant, argument);
    RfbInput input;
    QVERIFY2(input.connect(), "needs the session's wayvnc");
    PrivateSystemBus bus;
    QVERIFY(bus.start());
    StandInPeers peers;
    QVERIFY(peers.start());

    ShownTool tool;
    QVERIFY2(tool.show(), qPrintable(tool.log()));
    const QJsonObject window = tool.window();
    const QPoint spot = buttonSpot(click);
    QVERIFY2(QRect(QPoint(0, 0), rect(window).size()).contains(spot), qPrintable(click));

    const QPoint at = rect(window).topLeft() + spot;
    QVERIFY2(untilDone([&] { return input.click(at.x(), at.y()); }, [&] { return !peers.calls().isEmpty(); }),
             qPrintable(tool.log()));
    const RecordedCall call = peers.calls().first();
    QCOMPARE(call.member, member);
    QCOMPARE(call.arguments.value(0).toString(), argument.toString());
}

void WaylandTest::failureShowsTheBoxAndOkClosesIt()
{
    RfbInput input;
    QVERIFY2(input.connect(), "needs the session's wayvnc");
    PrivateSystemBus bus;
    QVERIFY(bus.start());
    StandInPeers peers;
    QVERIFY(peers.start({QStringLiteral("--answer"), QStringLiteral("ChangePlace=error:com.hollan.Error.Busy:place busy")}));

    ShownTool tool;
    QVERIFY2(tool.show(), qPrintable(tool.log()));
    const QJsonObject window = tool.window();
    const QPoint at = rect(window).topLeft() + buttonSpot(QStringLiteral("嘉定"));

    // The box: a second window of the tool, which takes the focus.
    QList<QJsonObject> shown;
    QVERIFY2(untilDone([&] { return input.click(at.x(), at.y()); }, [&] {
        shown = windowsOfProcess(tool.pid());
        return shown.size() == 2 && focusedProcess() == tool.pid();
    }), qPrintable(tool.log()));
    QJsonObject box;
    for (const QJsonObject &w : shown) {
        if (w.value(QLatin1String("id")) != window.value(QLatin1String("id")))
            box = w;
    }
    QVERIFY(box.value(QLatin1String("focused")).toBool());
    // Return presses its OK button, which has the focus.
    QVERIFY(input.tap(RfbInput::Return));
    QTRY_COMPARE(windowsOfProcess(tool.pid()).size(), 1);
    QCOMPARE(tool.process().state(), QProcess::Running);
}

void WaylandTest::escapeClosesWithStatusZero()
{
    RfbInput input;
    QVERIFY2(input.connect(), "needs the session's wayvnc");
    ShownTool tool;
    QVERIFY2(tool.show(), qPrintable(tool.log()));
    QTRY_COMPARE(focusedProcess(), tool.pid());

    QVERIFY(input.tap(RfbInput::Escape));
    QVERIFY(tool.process().waitForFinished(10000));
    QCOMPARE(tool.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.process().exitCode(), 0);
    QCOMPARE(tool.run().lines(), qtStartLines() + windowLines());
}

void WaylandTest::compositorFoundAsQtFindsIt_data()
{
    QTest::addColumn<bool>("defaultName"); // else WAYLAND_DISPLAY the socket's full path
    QTest::newRow("WAYLAND_DISPLAY unset: wayland-0 in the runtime directory") << true;
    QTest::newRow("WAYLAND_DISPLAY a full path, elsewhere than the runtime directory") << false;
}

// The platform left to Qt, with no X server to fall back on: the tool's
// check for a display to open must find the compositor where Qt's Wayland
// platform finds it, or it ends where Qt would have shown the window.
void WaylandTest::compositorFoundAsQtFindsIt()
{
    QFETCH(bool, defaultName);
    const QString socket = qEnvironmentVariable("WAYLAND_DISPLAY");
    QVERIFY2(socket.startsWith(QLatin1Char('/')), "needs the session's compositor by its full path");

    testsupport::RuntimeDir runtime;
    QVERIFY(runtime.isValid());
    QProcessEnvironment env;
    // As a Wayland session tells its programs; Qt then takes its Wayland
    // platform by itself.
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    if (defaultName)
        QVERIFY(QFile::link(socket, runtime.qPath() + QStringLiteral("/wayland-0")));
    else
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
    ToolRun run(runtime, env);
    if (defaultName)
        run.unsetEnvironment(QStringLiteral("WAYLAND_DISPLAY"));
    for (const char *name :
         {"QT_QPA_PLATFORM", "WAYLAND_SOCKET", "DISPLAY", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP"})
        run.unsetEnvironment(QLatin1String(name));
    run.start();

    QVERIFY2(run.waitForWindow(), qPrintable(run.log()));
    QVERIFY(!waitForWindowOf(run.process()).isEmpty());
    QCOMPARE(run.lines(), qtStartLines() + windowLines());
}

QTEST_MAIN(WaylandTest)
#include "tst_wayland.moc"
