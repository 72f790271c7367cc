// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "busfixture.h"
#include "toolwindow.h"

#include <logcapture.h>

#include <QtTest>

using namespace switching;
using namespace toolwindow;

namespace {

// One click of a sequence on one window: whether the service confirms it,
// and the place and P2P choice checked afterwards.
struct Step
{
    // Label of the button to click, as ToolWindow::button() looks it up. 开 and 关 are P2P clicks,
    // the other labels place clicks, and the expected number of calls depends on which of the two
    // it is.
    QString click;
    // When false, both ChangePlace and setP2pSource are set to refuse for this step, so the one
    // flag serves whichever kind of button is clicked.
    bool confirmed;
    // Both choices are given for every step, also the one that was not clicked: a P2P step repeats
    // the place of the step before, so a click that disturbs the other group fails.
    QString place;
    QString p2p;
};

} // namespace

// QtTest keeps the steps column by its meta type, so the list needs declaring. The macro
// specialises a Qt template and has to stand at global scope, after Step is complete and before
// the first addColumn or QFETCH of the type.
Q_DECLARE_METATYPE(QList<Step>)

class SwitchingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    // QtTest pairs the slots by name: it runs placeSwitch_data() once to fill the table, then
    // placeSwitch() once for each row. Renaming one of a pair means renaming the other.
    void placeSwitch_data();
    void placeSwitch();
    void placeFailure_data();
    void placeFailure();
    void p2pSwitch_data();
    void p2pSwitch();
    void clicksDuringABlockingCall_data();
    void clicksDuringABlockingCall();
    void sequencesKeepTheLastConfirmed_data();
    void sequencesKeepTheLastConfirmed();

private:
    PrivateSystemBus m_bus;
};

void SwitchingTest::initTestCase()
{
    // A failure here ends the run: QtTest executes no test function after a failed initTestCase().
    QVERIFY(m_bus.start());
}

void SwitchingTest::placeSwitch_data()
{
    QTest::addColumn<int>("recorded");
    QTest::addColumn<QString>("click");
    // The number ChangePlace must carry, in the same numbering as the recorded place: 0 is 域名, 1
    // is 外高桥 and 2 is 嘉定.
    QTest::addColumn<int>("value");

    QTest::newRow("外高桥") << 0 << QStringLiteral("外高桥") << 1;
    QTest::newRow("嘉定") << 0 << QStringLiteral("嘉定") << 2;
    QTest::newRow("域名") << 2 << QStringLiteral("域名") << 0;
    // A click on the place already checked is not swallowed: with 1 recorded, 外高桥 still has to
    // send ChangePlace with 1.
    QTest::newRow("the checked one again") << 1 << QStringLiteral("外高桥") << 1;
}

void SwitchingTest::placeSwitch()
{
    QFETCH(int, recorded);
    QFETCH(QString, click);
    QFETCH(int, value);

    StandInPeers peers;
    QVERIFY(peers.start());
    ToolWindow w(recorded, false);
    // Created after the window, so that the empty log expected below is about the click and not
    // about building the window.
    LogCapture log;

    // The call blocks: when the click returns, it has been answered.
    QTest::mouseClick(w.button(click), Qt::LeftButton);

    const QList<RecordedCall> calls = peers.calls();
    // A failed QCOMPARE returns from the test function, so the indexing below is never reached
    // with an empty list.
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].service, QStringLiteral("com.hollan"));
    QCOMPARE(calls[0].path, QStringLiteral("/com/Hollan/ToolBox"));
    QCOMPARE(calls[0].interface, QStringLiteral("com.Hollan.ToolBox"));
    QCOMPARE(calls[0].member, QStringLiteral("ChangePlace"));
    QCOMPARE(calls[0].signature, QStringLiteral("i"));
    // The argument is compared as a wide integer, which says nothing of its type on the bus; the
    // signature "i" checked just before pins that to a 32-bit integer.
    QCOMPARE(calls[0].arguments, QVariantList{qlonglong(value)});

    QCOMPARE(w.checked(), checkedPair(click, QStringLiteral("关")));
    QCOMPARE(log.lines(), QStringList());
    QCOMPARE(w.boxes().size(), 0);
}

void SwitchingTest::placeFailure_data()
{
    QTest::addColumn<QStringList>("peerArguments");
    QTest::addColumn<int>("recorded");
    QTest::addColumn<QString>("click");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<QString>("stays");

    // The answer is written as method=error:name:text. Only the text after the error's name is
    // expected in the log, here "place busy".
    const QStringList refuse{QStringLiteral("--answer"), QStringLiteral("ChangePlace=error:com.hollan.Error.Busy:place busy")};
    QTest::newRow("error reply") << refuse << 0 << QStringLiteral("嘉定") << QStringLiteral("place busy")
                                 << QStringLiteral("域名");
    QTest::newRow("error reply, from 外高桥") << refuse << 1 << QStringLiteral("域名") << QStringLiteral("place busy")
                                             << QStringLiteral("外高桥");
    // Clicked and recorded place are the same, so no button has to move back, yet the failure is
    // still logged and shown in a box.
    QTest::newRow("error on the checked one") << refuse << 2 << QStringLiteral("嘉定") << QStringLiteral("place busy")
                                              << QStringLiteral("嘉定");
    // Only the properties service is on the bus here, so the call fails without a peer answering
    // it, and the logged text is the one for an unknown service with com.hollan filled in.
    QTest::newRow("host manager absent") << QStringList{QStringLiteral("--own"), QStringLiteral("properties")} << 0
                                         << QStringLiteral("外高桥") << ServiceUnknown.arg(QStringLiteral("com.hollan"))
                                         << QStringLiteral("域名");
    QTest::newRow("wrong signature refused by the service")
        << QStringList{QStringLiteral("--answer"), QStringLiteral("ChangePlace=error:org.freedesktop.DBus.Error.InvalidArgs:")}
        << 0 << QStringLiteral("外高桥") << QString() << QStringLiteral("域名");
}

void SwitchingTest::placeFailure()
{
    QFETCH(QStringList, peerArguments);
    QFETCH(int, recorded);
    QFETCH(QString, click);
    QFETCH(QString, errorText);
    QFETCH(QString, stays);

    StandInPeers peers;
    QVERIFY(peers.start(peerArguments));
    // P2P is recorded as on, where placeSwitch() has it off: 开 must stay checked through the
    // failed place switch, both in the box's snapshot and after it.
    ToolWindow w(recorded, true);
    LogCapture log;

    // The box is modal: the click returns once it has been shown and closed.
    QTest::mouseClick(w.button(click), Qt::LeftButton);

    // The comparison is exact, including the two spaces and the quotes around the error text; an
    // empty text leaves just the pair of quotes. The order counts too: the failure is logged
    // before the box gets its size.
    QCOMPARE(log.lines(),
             (QStringList{QStringLiteral("critical ChangePlace call d-bus interface fail:  \"%1\"").arg(errorText),
                          BoxSized}));
    // Back to the place the service still has, before the box shows, and
    // putting it back sent nothing.
    QCOMPARE(w.checked(), checkedPair(stays, QStringLiteral("开")));
    // Checked before constFirst(), which must not be called on an empty list.
    QCOMPARE(w.boxes().size(), 1);
    const SeenBox box = w.boxes().constFirst();
    QCOMPARE(box.checked, checkedPair(stays, QStringLiteral("开")));
    QCOMPARE(box.text, QStringLiteral("切换失败"));
    QCOMPARE(box.title, QString());
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    // QCOMPARE wants both sides of one type, hence the cast of the window to the QWidget pointer
    // that the box's parent is kept as.
    QCOMPARE(box.parent, static_cast<QWidget *>(w.window.get()));
    QVERIFY(box.modal);

    const QList<RecordedCall> calls = peers.calls();
    // In the row with --own nobody holds com.hollan, so no peer could record the call. In the
    // others the single call is the click's own.
    QCOMPARE(calls.size(), peerArguments.contains(QStringLiteral("--own")) ? 0 : 1);
}

void SwitchingTest::p2pSwitch_data()
{
    QTest::addColumn<QStringList>("peerArguments");
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<QString>("click");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QString>("checkedAfter");
    // Separate from logLine because the two do not go together: a failed record call is logged,
    // but the switch itself was confirmed, so no box is shown and the button stays.
    QTest::addColumn<bool>("box");
    // True where the switch is confirmed and its record is therefore attempted. With com.hollan
    // absent it is true as well, though no peer is there to record that call.
    QTest::addColumn<bool>("recordCall");

    const QString callFail = QStringLiteral("critical switch p2p download software D-Bus interface call fail:  \"%1\"");
    const QString empty = QStringLiteral("critical switch p2p download software D-Bus interface return value is empty");
    const QString isFalse = QStringLiteral("critical switch p2p download software D-Bus interface return value is false");
    const QString confFail = QStringLiteral("critical switch p2p download update conf D-Bus interface call fail:  \"%1\"");
    const QString on = QStringLiteral("开");
    const QString off = QStringLiteral("关");
    // Returns the option and its value as a list, so that answers for several methods can be added
    // up, as the "record refused" row does for the switch and its record.
    auto answer = [](const char *spec) { return QStringList{QStringLiteral("--answer"), QLatin1String(spec)}; };

    QTest::newRow("on, confirmed") << answer("setP2pSource=b:true") << false << on << QString() << on << false << true;
    // The boolean in the reply says whether the switch worked, not which state is now set: true in
    // answer to switching off leaves 关 checked.
    QTest::newRow("off, confirmed") << answer("setP2pSource=b:true") << true << off << QString() << off << false << true;
    QTest::newRow("off, answered false") << answer("setP2pSource=b:false") << true << off << isFalse << on << true
                                         << false;
    // A reply without any argument is told apart from one holding false: it has its own log line,
    // but the button goes back and the box appears in the same way.
    QTest::newRow("on, empty reply") << answer("setP2pSource=none") << false << on << empty << off << true << false;
    QTest::newRow("on, error reply") << answer("setP2pSource=error:com.varnel.Error.Failed:no source") << false << on
                                     << callFail.arg(QStringLiteral("no source")) << off << true << false;
    QTest::newRow("on, service absent") << QStringList{QStringLiteral("--own"), QStringLiteral("hollan")} << false << on
                                        << callFail.arg(ServiceUnknown.arg(QStringLiteral("com.varnel.software.properties")))
                                        << off << true << false;
    // 开 is both the recorded and the clicked choice, so the buttons look the same before and
    // after; the log line and the box are what show the refusal.
    QTest::newRow("on again, answered false") << answer("setP2pSource=b:false") << true << on << isFalse << on << true
                                              << false;
    QTest::newRow("off again, error reply") << answer("setP2pSource=error:com.varnel.Error.Failed:x") << false << off
                                            << callFail.arg(QStringLiteral("x")) << off << true << false;
    // Replies of the wrong type are read by Qt's conversion to a boolean.
    QTest::newRow("string \"false\"") << answer("setP2pSource=s:false") << false << on << isFalse << off << true << false;
    // An empty string is still a return value, so the line expected is the one for false, not the
    // one for an empty reply. Qt converts "", "0" and "false" to false.
    QTest::newRow("empty string") << answer("setP2pSource=s:") << false << on << isFalse << off << true << false;
    QTest::newRow("int 0") << answer("setP2pSource=i:0") << false << on << isFalse << off << true << false;
    // Any number other than zero converts to true, so this counts as a confirmation and the record
    // call follows.
    QTest::newRow("int 1") << answer("setP2pSource=i:1") << false << on << QString() << on << false << true;
    QTest::newRow("byte 0") << answer("setP2pSource=y:0") << false << on << isFalse << off << true << false;
    QTest::newRow("byte 1") << answer("setP2pSource=y:1") << true << off << QString() << off << false << true;
    // A variant is no boolean to Qt, whatever it holds.
    QTest::newRow("variant holding true") << answer("setP2pSource=v:b:true") << false << on << isFalse << off << true
                                          << false;
    // The switch is confirmed and only its record fails: 开 stays checked, although the failure is
    // logged.
    QTest::newRow("record refused")
        << answer("setP2pSource=b:true") + answer("change3rdpartyConf=error:com.hollan.Error.ReadOnly:read-only")
        << false << on << confFail.arg(QStringLiteral("read-only")) << on << false << true;
    QTest::newRow("record, host manager absent")
        << QStringList{QStringLiteral("--own"), QStringLiteral("properties")} << true << off
        << confFail.arg(ServiceUnknown.arg(QStringLiteral("com.hollan"))) << off << false << true;
}

void SwitchingTest::p2pSwitch()
{
    QFETCH(QStringList, peerArguments);
    QFETCH(bool, recorded);
    QFETCH(QString, click);
    QFETCH(QString, logLine);
    QFETCH(QString, checkedAfter);
    QFETCH(bool, box);
    QFETCH(bool, recordCall);

    StandInPeers peers;
    QVERIFY(peers.start(peerArguments));
    // Place 1 is 外高桥, which every comparison below expects unchanged, since only P2P buttons are
    // clicked.
    ToolWindow w(1, recorded);
    LogCapture log;

    // Both calls block, and a box is modal: all is done when the click returns.
    QTest::mouseClick(w.button(click), Qt::LeftButton);

    QStringList lines;
    // The expected log is put together in the order it is written: the failure first, then the
    // box's size. A confirmed switch with its record made leaves it empty.
    if (!logLine.isEmpty())
        lines << logLine;
    if (box)
        lines << BoxSized;
    QCOMPARE(log.lines(), lines);
    QCOMPARE(w.checked(), checkedPair(QStringLiteral("外高桥"), checkedAfter));
    QCOMPARE(w.boxes().size(), box ? 1 : 0);
    if (box) {
        const SeenBox seen = w.boxes().constFirst();
        QCOMPARE(seen.text, QStringLiteral("切换失败"));
        QCOMPARE(seen.title, QString());
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        QCOMPARE(seen.parent, static_cast<QWidget *>(w.window.get()));
        // The buttons went back before the box was shown.
        QCOMPARE(seen.checked, checkedPair(QStringLiteral("外高桥"), checkedAfter));
    }

    // The clicked label gives both expected arguments: the boolean of setP2pSource and the text
    // "true" or "false" of the record.
    const bool on = click == QStringLiteral("开");
    QList<RecordedCall> calls = peers.calls();
    // The switch call is recorded unless the properties service is missing. Rows without --own and
    // the row owning "properties" come in here; the row owning only "hollan" does not, and its
    // list must then be empty.
    if (!peerArguments.contains(QStringLiteral("--own")) || peerArguments.contains(QStringLiteral("properties"))) {
        QVERIFY(!calls.isEmpty());
        // Taken out of the list, so what remains is the record call alone and the checks below can
        // count from zero.
        const RecordedCall first = calls.takeFirst();
        QCOMPARE(first.service, QStringLiteral("com.varnel.software.properties"));
        QCOMPARE(first.path, QStringLiteral("/com/varnel/software/properties"));
        QCOMPARE(first.interface, QStringLiteral("com.varnel.software.properties.interface"));
        QCOMPARE(first.member, QStringLiteral("setP2pSource"));
        QCOMPARE(first.signature, QStringLiteral("b"));
        QCOMPARE(first.arguments, QVariantList{on});
    }
    // With --own, a record call either is not made or finds no com.hollan to record it, so those
    // rows go to the other branch even where recordCall is true.
    if (recordCall && !peerArguments.contains(QStringLiteral("--own"))) {
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].service, QStringLiteral("com.hollan"));
        QCOMPARE(calls[0].path, QStringLiteral("/tool"));
        QCOMPARE(calls[0].interface, QStringLiteral("tool.tool"));
        QCOMPARE(calls[0].member, QStringLiteral("change3rdpartyConf"));
        // The record carries its state as text: all three arguments are strings, unlike the
        // boolean the switch itself takes.
        QCOMPARE(calls[0].signature, QStringLiteral("sss"));
        QCOMPARE(calls[0].arguments, (QVariantList{QStringLiteral("P2PControl"), QStringLiteral("Enable"),
                                                   on ? QStringLiteral("true") : QStringLiteral("false")}));
    } else {
        // No record asked for, and reverting asked for nothing either.
        QCOMPARE(calls.size(), 0);
    }
}

void SwitchingTest::sequencesKeepTheLastConfirmed_data()
{
    QTest::addColumn<QList<Step>>("steps");

    const QString domain = QStringLiteral("域名");
    const QString waigaoqiao = QStringLiteral("外高桥");
    const QString jiading = QStringLiteral("嘉定");
    const QString on = QStringLiteral("开");
    const QString off = QStringLiteral("关");
    // Every window starts at 域名 and 开, as recorded.
    QTest::newRow("P2P confirmed, then refused")
        << QList<Step>{{off, true, domain, off}, {on, false, domain, off}};
    QTest::newRow("P2P refused, then confirmed")
        << QList<Step>{{off, false, domain, on}, {off, true, domain, off}};
    // The second refusal starts from a reverted button and must come back to 开 again, with a
    // second box.
    QTest::newRow("P2P refused twice") << QList<Step>{{off, false, domain, on}, {off, false, domain, on}};
    QTest::newRow("P2P confirmed twice, then refused")
        << QList<Step>{{off, true, domain, off}, {on, true, domain, on}, {off, false, domain, on}};
    // The refused 外高桥 has to fall back to 嘉定, confirmed one step earlier, and not to 域名, which was
    // recorded when the window opened.
    QTest::newRow("place confirmed, then refused")
        << QList<Step>{{jiading, true, jiading, on}, {waigaoqiao, false, jiading, on}};
    QTest::newRow("place refused, then confirmed")
        << QList<Step>{{jiading, false, domain, on}, {waigaoqiao, true, waigaoqiao, on}};
    QTest::newRow("place refused twice")
        << QList<Step>{{jiading, false, domain, on}, {waigaoqiao, false, domain, on}};
    // Mixes the two groups: 外高桥, once confirmed, has to survive a refused P2P click and then a
    // refused place click.
    QTest::newRow("place confirmed, P2P refused, place refused")
        << QList<Step>{{waigaoqiao, true, waigaoqiao, on}, {off, false, waigaoqiao, on}, {jiading, false, waigaoqiao, on}};
}

// Clicks one after another on one window, the services confirming some
// and refusing others: after each, the checked buttons are what the system
// last confirmed, and each refusal shows its box.
void SwitchingTest::sequencesKeepTheLastConfirmed()
{
    QFETCH(QList<Step>, steps);

    // One window for all steps, since what it remembers from one click to the next is the thing
    // tested.
    ToolWindow w(0, true);
    int boxes = 0;
    for (const Step &step : std::as_const(steps)) {
        // Each method refuses in its own way: ChangePlace with an error reply, setP2pSource with a
        // proper reply that holds false.
        const QStringList refuse{QStringLiteral("--answer"), QStringLiteral("ChangePlace=error:com.hollan.Error.Busy:busy"),
                                 QStringLiteral("--answer"), QStringLiteral("setP2pSource=b:false")};
        // New peers for each step, gone at its end: the next step can be given other answers, and
        // calls() counts the calls of this click alone.
        StandInPeers peers;
        QVERIFY(peers.start(step.confirmed ? QStringList() : refuse));
        QTest::mouseClick(w.button(step.click), Qt::LeftButton);
        // The window's list of boxes grows over the steps, so the expected number is a running
        // total: two refusals give 1, then 2.
        if (!step.confirmed)
            ++boxes;
        QCOMPARE(w.checked(), checkedPair(step.place, step.p2p));
        QCOMPARE(w.boxes().size(), boxes);
        // Only a confirmed P2P click makes two calls, the switch and its record. A refused one
        // stops after the switch, and a place click is one call either way.
        QCOMPARE(peers.calls().size(), step.confirmed && (step.click == QStringLiteral("开") || step.click == QStringLiteral("关")) ? 2 : 1);
    }
}

void SwitchingTest::clicksDuringABlockingCall_data()
{
    // Written as method=delay and naming one method: in the P2P row the switch is held back, not
    // the record call.
    QTest::addColumn<QString>("delay");
    QTest::addColumn<int>("place");
    QTest::addColumn<bool>("p2p");
    QTest::addColumn<QStringList>("clicks");
    // Calls as describe() writes them, in the order they must arrive, so one comparison covers
    // method, argument types, values and order.
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("checkedAfter");

    // The last click returns to the recorded 域名, so the checked button alone would not show that
    // anything was handled; the calls 1, 2, 0 do.
    QTest::newRow("place") << QStringLiteral("ChangePlace=300") << 0 << false
                           << QStringList{QStringLiteral("外高桥"), QStringLiteral("嘉定"), QStringLiteral("域名")}
                           << QStringList{QStringLiteral("ChangePlace(i: 1)"), QStringLiteral("ChangePlace(i: 2)"),
                                          QStringLiteral("ChangePlace(i: 0)")}
                           << checkedPair(QStringLiteral("域名"), QStringLiteral("关"));
    // Each P2P click is two calls in a row, the switch and then its record.
    QTest::newRow("P2P") << QStringLiteral("setP2pSource=300") << 1 << false
                         << QStringList{QStringLiteral("开"), QStringLiteral("关"), QStringLiteral("开")}
                         << QStringList{QStringLiteral("setP2pSource(b: true)"),
                                        QStringLiteral("change3rdpartyConf(sss: P2PControl, Enable, true)"),
                                        QStringLiteral("setP2pSource(b: false)"),
                                        QStringLiteral("change3rdpartyConf(sss: P2PControl, Enable, false)"),
                                        QStringLiteral("setP2pSource(b: true)"),
                                        QStringLiteral("change3rdpartyConf(sss: P2PControl, Enable, true)")}
                         << checkedPair(QStringLiteral("外高桥"), QStringLiteral("开"));
}

void SwitchingTest::clicksDuringABlockingCall()
{
    QFETCH(QString, delay);
    QFETCH(int, place);
    QFETCH(bool, p2p);
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, checkedAfter);

    StandInPeers peers;
    QVERIFY(peers.start({QStringLiteral("--delay"), delay}));
    ToolWindow w(place, p2p);
    LogCapture log;

    // More clicks arrive while the first call blocks the GUI thread: they
    // wait in the queue and are handled afterwards, one after another.
    auto postClick = [](QWidget *target) {
        const QPoint at = target->rect().center();
        // postEvent() takes ownership of the event, which therefore has to be on the heap and must
        // not be deleted here.
        QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, at, target->mapToGlobal(at),
                                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        // A button counts as clicked only on release. The buttons argument is the state after the
        // event, hence NoButton here where the press has LeftButton.
        QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, at, target->mapToGlobal(at),
                                                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    };
    // The later clicks are posted before the first one is made: posting only queues them, and once
    // the first click is blocking, this thread could not post any more.
    for (const QString &click : clicks.mid(1))
        postClick(w.button(click));
    // Delivered directly and not through the queue, so the first label is handled ahead of the
    // ones already posted.
    QTest::mouseClick(w.button(clicks.constFirst()), Qt::LeftButton);

    // Waiting here also runs the event loop, which is what delivers the posted clicks.
    QTRY_COMPARE(describe(peers.calls()), calls);
    // A call is listed once received, possibly before its reply; answered is negative until then.
    // The list cannot be empty here, as it has just matched the expected calls.
    QTRY_VERIFY(peers.calls().constLast().answered >= 0);
    // Never two at once: each call came after the one before was answered.
    const QList<RecordedCall> recorded = peers.calls();
    // Starts at 1 because each call is compared with the one before it: three calls give two
    // comparisons, six give five.
    for (int i = 1; i < recorded.size(); ++i) {
        // A negative time would let the comparison below pass for a call that was never answered,
        // so it is ruled out first.
        QVERIFY(recorded[i - 1].answered >= 0);
        // Equal times are accepted, since a call can arrive in the same millisecond as the
        // previous answer.
        QVERIFY2(recorded[i].received >= recorded[i - 1].answered,
                 qPrintable(QStringLiteral("call %1 received at %2 ms, the one before answered at %3 ms")
                                .arg(i)
                                .arg(recorded[i].received)
                                .arg(recorded[i - 1].answered)));
    }
    QCOMPARE(w.checked(), checkedAfter);
    QCOMPARE(log.lines(), QStringList());
    QCOMPARE(w.boxes().size(), 0);
}

// The window is created in this process, so a full application object is needed;
// QTEST_GUILESS_MAIN would not do for widgets.
QTEST_MAIN(SwitchingTest)
#include "tst_switching.moc"
