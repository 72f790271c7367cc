#include "busfixture.h"

#include <QtTest>

using namespace switching;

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
        Window w(0, false);
        CriticalLog log;
        BoxCatcher boxes(w.window.get());

        QTest::mouseClick(w.button(click), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !boxes.boxes().isEmpty(); }, 5000));

        QCOMPARE(log.lines().size(), 1);
        const QString prefix = click == QStringLiteral("开")
            ? QStringLiteral("switch p2p download software D-Bus interface call fail:  \"")
            : QStringLiteral("ChangePlace call d-bus interface fail:  \"");
        QVERIFY2(log.lines().at(0).startsWith(prefix + QStringLiteral("Rejected send message")),
                 qPrintable(log.lines().at(0)));
        QCOMPARE(w.checked(), checkedPair(QStringLiteral("域名"), QStringLiteral("关")));
        QCOMPARE(boxes.boxes().constFirst().text, QStringLiteral("切换失败"));
    }
    QCOMPARE(peers.calls().size(), 0);
}

void SwitchingFaultsTest::neverAnswered()
{
    StandInPeers peers;
    QVERIFY(peers.start({QStringLiteral("--answer"), QStringLiteral("setP2pSource=silent")}));
    Window w(2, true);
    CriticalLog log;
    BoxCatcher boxes(w.window.get());

    // Blocks for the bus's default time-out (25 s), then fails like any error.
    QTest::mouseClick(w.button(QStringLiteral("关")), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !boxes.boxes().isEmpty(); }, 5000));

    QCOMPARE(log.lines().size(), 1);
    QVERIFY2(log.lines().at(0).startsWith(
                 QStringLiteral("switch p2p download software D-Bus interface call fail:  \"Did not receive a reply")),
             qPrintable(log.lines().at(0)));
    QCOMPARE(w.checked(), checkedPair(QStringLiteral("嘉定"), QStringLiteral("开")));
    QCOMPARE(peers.calls().size(), 1);
    QCOMPARE(peers.calls().at(0).member, QStringLiteral("setP2pSource"));
}

QTEST_MAIN(SwitchingFaultsTest)
#include "tst_switching_faults.moc"
