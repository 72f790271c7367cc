// QtSingleApplication's hand-over in a native Wayland session
// (support/with-wayland-session.sh): a later start from a launcher brings
// the running window forward with the launcher's activation token, and
// without one leaves the focus where the user has it. Real processes
// (singleapp_probe, activationlauncher), a real compositor, a real click.

#include "probeprocess.h"
#include "probewindow.h"
#include "testmain.h"

#include <processidle.h>
#include <activationlauncher.h>

#include <QTest>

#include <memory>

using povatest::Probe;
using povatest::ProbeSize;
using povatest::ProbeTitle;
using povatest::RuntimeDir;
using namespace waylandtools;

namespace {

bool isUrgent(qint64 pid)
{
    return windowOfProcess(pid).value(QLatin1String("urgent")).toBool();
}

} // namespace

class ActivationWaylandTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void laterStartFromLauncher_data();
    void laterStartFromLauncher();

private:
    std::unique_ptr<RuntimeDir> m_runtime;
};

void ActivationWaylandTest::initTestCase()
{
    verifySession();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(floatWindowsTitled(ProbeTitle, ProbeSize));
}

void ActivationWaylandTest::init()
{
    m_runtime = std::make_unique<RuntimeDir>();
    QVERIFY(m_runtime->isValid());
}

void ActivationWaylandTest::cleanup()
{
    m_runtime.reset();
}

void ActivationWaylandTest::laterStartFromLauncher_data()
{
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<bool>("duringModalBox");
    // The token for the user's click on the launcher is handed over with
    // the message, and the compositor grants the running window the focus.
    QTest::newRow("with the launcher's token") << true << false;
    // Without one the running window may not take the focus.
    QTest::newRow("without a token") << false << false;
    // The message comes while the running window has a modal box open: the
    // activation waits until the box is closed, and the token waits with it.
    QTest::newRow("with the launcher's token, during a modal box") << true << true;
    QTest::newRow("without a token, during a modal box") << false << true;
}

void ActivationWaylandTest::laterStartFromLauncher()
{
    QFETCH(bool, withToken);
    QFETCH(bool, duringModalBox);
    RfbInput input;
    QVERIFY2(input.connect(), "needs the session's wayvnc");

    Probe first(m_runtime->qPath());
    first.start();
    QVERIFY2(first.waitForValue(QStringLiteral("ready")), first.diagnostics().constData());
    QVERIFY2(!waitForWindowOf(first.process()).isEmpty(), first.diagnostics().constData());
    // Floating in the middle, with the launcher's window tiled around it.
    QTRY_COMPARE(rect(windowOfProcess(first.pid())).size(), ProbeSize);
    // A new window has the focus, and Qt has heard so.
    QTRY_COMPARE(focusedProcess(), first.pid());
    QTRY_VERIFY2(first.has(QStringLiteral("activated")), first.diagnostics().constData());
    if (duringModalBox) {
        first.command(QStringLiteral("modal"));
        QVERIFY2(first.waitForLine(QStringLiteral("modal-open")), first.diagnostics().constData());
        QTRY_COMPARE(windowsOfProcess(first.pid()).size(), 2);
    }
    const int activations = first.count(QStringLiteral("activated"));

    // The later start runs in the running one's environment, from the launcher.
    ActivationLauncher launcher(first.process().processEnvironment());
    launcher.start(withToken, QStringLiteral(POVA_PROBE_PATH),
                   {QStringLiteral("--message"), QStringLiteral("from the launcher")});
    launcher.launchByClick(input, first.pid(), withToken);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(launcher.said().contains("handover ok\n"), launcher.said().constData());
    QTRY_COMPARE(first.messages(), QStringList{QStringLiteral("from the launcher")});
    if (duringModalBox) {
        // The box is up: the window stays where it is, token or not.
        QVERIFY(QTest::qWaitFor([&] { return testsupport::isIdleInPoll(first.pid()); }, 10000));
        QCOMPARE(focusedProcess(), launcher.pid());
        first.command(QStringLiteral("close-modal"));
        QVERIFY2(first.waitForLine(QStringLiteral("modal-closed")), first.diagnostics().constData());
    }

    if (withToken) {
        QTRY_COMPARE(focusedProcess(), first.pid());
        QTRY_COMPARE(first.count(QStringLiteral("activated")), activations + 1);
        QCOMPARE(isUrgent(first.pid()), false);
    } else {
        // Once the running instance has handled the message and gone back to
        // sleep, everything it asked the compositor for has gone out.
        QVERIFY(QTest::qWaitFor([&] { return testsupport::isIdleInPoll(first.pid()); }, 10000));
        QCOMPARE(focusedProcess(), launcher.pid());
        // It asks for attention instead: Qt 6 with a token of its own, which
        // the compositor marks urgent; Qt 5's alert does nothing on Wayland.
        QTRY_COMPARE(isUrgent(first.pid()), QT_VERSION_MAJOR >= 6);
        QCOMPARE(focusedProcess(), launcher.pid());
        QVERIFY(first.sync());
        QCOMPARE(first.count(QStringLiteral("activated")), activations);
    }
    // Whichever way, the running instance kept its one window.
    QCOMPARE(windowsOfProcess(first.pid()).size(), 1);
    QVERIFY(first.isRunning());
}

POVA_TEST_MAIN(ActivationWaylandTest)
#include "tst_pova_activation_wayland.moc"
