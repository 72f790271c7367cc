// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// Full-screen detection in a native Wayland session
// (support/with-wayland-session.sh), which has no X server.

#include <zunt/fullscreenwindow.h>
#include <logcapture.h>
#include <waylandfixture.h>

#include <QtTest>

class FullScreenWindowWaylandTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fullScreenCheckSeesOnlyX11();
};

void FullScreenWindowWaylandTest::initTestCase()
{
    waylandtools::verifySession();
}

// The full-screen check asks an X server; a Wayland session without one
// gets its failure, not an answer about the compositor's windows.
void FullScreenWindowWaylandTest::fullScreenCheckSeesOnlyX11()
{
    QVERIFY(qEnvironmentVariableIsEmpty("DISPLAY"));
    LogCapture log;
    QCOMPARE(zunt::hasFullScreenWindow(), false);
    // xprop runs, finds no display and answers nothing.
    QCOMPARE(log.lines(), QStringList{QStringLiteral("critical obtain full screen xprop -root output result not found '#'")});
}

QTEST_MAIN(FullScreenWindowWaylandTest)
#include "tst_fullscreenwindow_wayland.moc"
