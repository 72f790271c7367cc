// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// pova::KDialog's own title bar in a native Wayland session
// (support/with-wayland-session.sh): the window of a real application
// (singleapp_probe), a real compositor that moves it, a real seat's pointer.

#include "probeprocess.h"
#include "probewindow.h"
#include "testmain.h"

#include <processidle.h>
#include <waylandfixture.h>

#include <QTest>

#include <memory>

using povatest::Probe;
using povatest::ProbeSize;
using povatest::ProbeTitle;
using povatest::RuntimeDir;
using namespace waylandtools;

class KDialogWaylandTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void titleBarDragMovesTheWindow();

private:
    std::unique_ptr<RuntimeDir> m_runtime;
};

void KDialogWaylandTest::initTestCase()
{
    verifySession();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(floatWindowsTitled(ProbeTitle, ProbeSize));
}

void KDialogWaylandTest::init()
{
    m_runtime = std::make_unique<RuntimeDir>();
    QVERIFY(m_runtime->isValid());
}

void KDialogWaylandTest::cleanup()
{
    m_runtime.reset();
}

void KDialogWaylandTest::titleBarDragMovesTheWindow()
{
    RfbInput input;
    QVERIFY2(input.connect(), "needs the session's wayvnc");
    Probe probe(m_runtime->qPath());
    probe.start();
    QVERIFY2(probe.waitForValue(QStringLiteral("ready")), probe.diagnostics().constData());
    QVERIFY2(!waitForWindowOf(probe.process()).isEmpty(), probe.diagnostics().constData());
    QTRY_COMPARE(rect(windowOfProcess(probe.pid())).size(), ProbeSize);
    const QRect before = rect(windowOfProcess(probe.pid()));

    // Pressed on the title bar, right of the icon, and dragged in steps.
    // The compositor moves the window only from the moment the dialog's move
    // request reaches it, and the press travels through wayvnc first: a
    // drag that began moving late leaves the window short of the pointer.
    // Each attempt therefore starts where the window is, and only a drag
    // that the window followed all the way counts.
    const QPoint by(-150, 90);
    QRect start = before;
    QRect after;
    auto drag = [&] {
        // Back in the middle, so that attempts that moved it part of the way
        // do not walk it off the output, where the compositor holds it.
        if (!compositorCommand(QStringLiteral("[pid=%1] move position center").arg(probe.pid())))
            return false;
        start = rect(windowOfProcess(probe.pid()));
        const QPoint grab = start.topLeft() + QPoint(120, 20);
        bool sent = input.pointer(grab.x() + 1, grab.y()) && input.pointer(grab.x(), grab.y())
            && input.pointer(grab.x(), grab.y(), 1);
        // The probe has handled the press and sent its request once it
        // sleeps again, and the compositor has read it once it has answered
        // another client after that.
        sent = sent && QTest::qWaitFor([&] { return testsupport::isIdleInPoll(probe.pid()); }, 5000)
            && !tree().isEmpty();
        for (int step = 1; step <= 10 && sent; ++step) {
            const QPoint at = grab + by * step / 10;
            sent = input.pointer(at.x(), at.y(), 1);
        }
        return sent && input.pointer(grab.x() + by.x(), grab.y() + by.y(), 0);
    };
    // The virtual pointer's positions pass through fractions of the output's
    // size on their way: the window follows to within a pixel.
    QVERIFY2(untilDone(drag, [&] {
        after = rect(windowOfProcess(probe.pid()));
        return after.size() == before.size() && (after.topLeft() - start.translated(by).topLeft()).manhattanLength() <= 2;
    }), qPrintable(QStringLiteral("from %1,%2 to %3,%4").arg(start.x()).arg(start.y()).arg(after.x()).arg(after.y())));
}

POVA_TEST_MAIN(KDialogWaylandTest)
#include "tst_pova_kdialog_wayland.moc"
