// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "busfixture.h"
#include "toolwindow.h"

#include <logcapture.h>

#include <QtTest>

using namespace toolwindow;

// Faults that need a bus of their own, one function a run: a bus whose
// policy refuses the tool's calls (UBEX_BUS_POLICY=refusing), or a service
// that never answers.
class SwitchingFaultsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void refusedByPolicy();
    void neverAnswered();

private:
    PrivateSystemBus m_bus;
};

void SwitchingFaultsTest::initTestCase()
{
    // Both services may run, but nobody may call them.
    const QByteArray refusing = qgetenv("UBEX_BUS_POLICY") == "refusing" ? QByteArrayLiteral(
        "<busconfig><policy context=\"mandatory\">"
        "<deny send_destination=\"com.hollan\"/>"
        "<deny send_destination=\"com.varnel.software.properties\"/>"
        "</policy></busconfig>") : QByteArray();
    QVERIFY(m_bus.start(refusing));
}

void SwitchingFaultsTest::refusedByPolicy()
{
    StandInPeers peers;
    QVERIFY(peers.start());

    for (const QString &click : {QStringLiteral("嘉定"), QStringLiteral("开")}) {
        ToolWindow w(0, false);
        LogCapture log;

        // Refused at once, and the box is modal: all is done when the click returns.
        QTest::mouseClick(w.button(click), Qt::LeftButton);

        QCOMPARE(log.lines().size(), 2);
        const QString prefix = click == QStringLiteral("开")
            ? QStringLiteral("critical switch p2p download software D-Bus interface call fail:  \"")
            : QStringLiteral("critical ChangePlace call d-bus interface fail:  \"");
        QVERIFY2(log.lines().at(0).startsWith(prefix + QStringLiteral("Rejected send message")),
                 qPrintable(log.lines().at(0)));
        QCOMPARE(log.lines().at(1), BoxSized);
        QCOMPARE(w.checked(), checkedPair(QStringLiteral("域名"), QStringLiteral("关")));
        QCOMPARE(w.boxes().size(), 1);
        QCOMPARE(w.boxes().constFirst().text, QStringLiteral("切换失败"));
    }
    QCOMPARE(peers.calls().size(), 0);
}

void SwitchingFaultsTest::neverAnswered()
{
    StandInPeers peers;
    QVERIFY(peers.start({QStringLiteral("--answer"), QStringLiteral("setP2pSource=silent")}));
    ToolWindow w(2, true);
    LogCapture log;

    // Blocks for the bus's default time-out (25 s), then fails like any error,
    // with its modal box shown and closed before the click returns.
    QTest::mouseClick(w.button(QStringLiteral("关")), Qt::LeftButton);

    QCOMPARE(log.lines().size(), 2);
    QVERIFY2(log.lines().at(0).startsWith(QStringLiteral(
                 "critical switch p2p download software D-Bus interface call fail:  \"Did not receive a reply")),
             qPrintable(log.lines().at(0)));
    QCOMPARE(log.lines().at(1), BoxSized);
    QCOMPARE(w.checked(), checkedPair(QStringLiteral("嘉定"), QStringLiteral("开")));
    QCOMPARE(w.boxes().size(), 1);
    QCOMPARE(w.boxes().constFirst().text, QStringLiteral("切换失败"));
    QCOMPARE(peers.calls().size(), 1);
    QCOMPARE(peers.calls().at(0).member, QStringLiteral("setP2pSource"));
}

QTEST_MAIN(SwitchingFaultsTest)
#include "tst_switching_faults.moc"
