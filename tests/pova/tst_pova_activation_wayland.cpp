// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// QtSingleApplication's hand-over in a native Wayland session
// (support/with-wayland-session.sh), under each compositor the suite runs it
// with: a later start from a launcher brings the running window forward
// with the launcher's activation token, and without one leaves the focus
// where the user has it. Real processes (singleapp_probe,
// activationlauncher), a real compositor, a real click or key press.

#include "probeprocess.h"
#include "probewindow.h"
#include "testmain.h"

#include <processidle.h>
#include <activationlauncher.h>
#include <seatinput.h>
#include <sessioncompositor.h>

#include <QTest>

#include <memory>

using povatest::Probe;
using povatest::ProbeSize;
using povatest::ProbeTitle;
using povatest::RuntimeDir;
using namespace waylandtools;

namespace {

// The title of the window with the keyboard focus on sway.
QString focusedTitle()
{
    for (const QJsonObject &window : windows(tree())) {
        if (window.value(QLatin1String("focused")).toBool())
            return window.value(QLatin1String("name")).toString();
    }
    return QString();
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
    SessionCompositor m_session;
    std::unique_ptr<RuntimeDir> m_runtime;
};

void ActivationWaylandTest::initTestCase()
{
    m_session.verify();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_session.floatWindowsTitled(ProbeTitle, ProbeSize));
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
    // box comes forward at once with the token, as it is what the user
    // must answer, and without a token the focus stays as well.
    QTest::newRow("with the launcher's token, during a modal box") << true << true;
    QTest::newRow("without a token, during a modal box") << false << true;
}

void ActivationWaylandTest::laterStartFromLauncher()
{
    QFETCH(bool, withToken);
    QFETCH(bool, duringModalBox);
    SeatInput input(m_session.kind());
    QVERIFY2(input.connect(), "needs the session's input: wayvnc, or the compositor's own");

    Probe first(m_runtime->qPath());
    first.start();
    QVERIFY2(first.waitForValue(QStringLiteral("ready")), first.diagnostics().constData());
    QVERIFY2(m_session.waitForWindows(first.process()), first.diagnostics().constData());
    // On sway floating in the middle, with the launcher's window tiled around it.
    if (m_session.kind() == SessionCompositor::Sway)
        QTRY_COMPARE(rect(windowOfProcess(first.pid())).size(), ProbeSize);
    // A new window has the focus, and Qt has heard so.
    QTRY_COMPARE(m_session.focusedProcess(), first.pid());
    QTRY_VERIFY2(first.has(QStringLiteral("activated")), first.diagnostics().constData());
    if (duringModalBox) {
        first.command(QStringLiteral("modal"));
        QVERIFY2(first.waitForLine(QStringLiteral("modal-open")), first.diagnostics().constData());
        QVERIFY(m_session.waitForWindows(first.process(), 2));
        // Up, not only made: otherwise it may show after the launcher's
        // window, and take the focus from it.
        QTRY_VERIFY(m_session.newestHasFocus(first.pid()));
    }
    const int activations = first.count(QStringLiteral("activated"));

    // The later start runs in the running one's environment, from the launcher.
    ActivationLauncher launcher(first.process().processEnvironment());
    launcher.start(withToken, QStringLiteral(POVA_PROBE_PATH),
                   {QStringLiteral("--message"), QStringLiteral("from the launcher")});
    launcher.launchByPress(m_session, input, first.pid(), withToken);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(launcher.said().contains("handover ok\n"), launcher.said().constData());
    QTRY_COMPARE(first.messages(), QStringList{QStringLiteral("from the launcher")});

    // Mutter does not say whether a window asks for attention.
    const bool saysUrgent = m_session.isUrgent(first.pid()).has_value();
    if (withToken) {
        QTRY_COMPARE(m_session.focusedProcess(), first.pid());
        // With a box up the focus is the box's, which blocks the window
        // (sway names the focused window; the others only its process).
        if (!duringModalBox)
            QTRY_COMPARE(first.count(QStringLiteral("activated")), activations + 1);
        else if (m_session.kind() == SessionCompositor::Sway)
            QTRY_COMPARE(focusedTitle(), QStringLiteral("Probe"));
        if (saysUrgent)
            QCOMPARE(m_session.isUrgent(first.pid()), std::optional<bool>(false));
    } else {
        // Once the running instance has handled the message and gone back to
        // sleep, everything it asked the compositor for has gone out.
        QVERIFY(QTest::qWaitFor([&] { return testsupport::isIdleInPoll(first.pid()); }, 10000));
        QCOMPARE(m_session.focusedProcess(), launcher.pid());
        // It asks for attention instead: Qt 6 with a token of its own, which
        // the compositor marks urgent; Qt 5's alert does nothing on Wayland.
        if (saysUrgent)
            QTRY_COMPARE(m_session.isUrgent(first.pid()), std::optional<bool>(QT_VERSION_MAJOR >= 6));
        QCOMPARE(m_session.focusedProcess(), launcher.pid());
        QVERIFY(first.sync());
        QCOMPARE(first.count(QStringLiteral("activated")), activations);
    }
    if (duringModalBox) {
        // The box stays up until answered. Where the focus goes when it
        // closes is the compositor's choice.
        QVERIFY(!first.has(QStringLiteral("modal-closed")));
        first.command(QStringLiteral("close-modal"));
        QVERIFY2(first.waitForLine(QStringLiteral("modal-closed")), first.diagnostics().constData());
    }
    // Whichever way, the running instance kept its one window.
    QTRY_COMPARE(m_session.windowCount(first.pid()), 1);
    QVERIFY(first.isRunning());
}

POVA_TEST_MAIN(ActivationWaylandTest)
#include "tst_pova_activation_wayland.moc"
