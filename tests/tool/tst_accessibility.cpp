// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "busfixture.h"
#include "toolwindow.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QPushButton>
#include <QtTest>

using namespace toolwindow;

namespace {

// Every widget below @p root that a screen reader would offer, with its role.
QList<QAccessibleInterface *> accessibleTree(QAccessibleInterface *root)
{
    // Depth first, each child directly before its own descendants, so the list follows the order
    // of the tree. The root itself is left out. The interfaces belong to Qt and must not be
    // deleted by the caller.
    QList<QAccessibleInterface *> all;
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface *child = root->child(i);
        // child() may return null for an index within childCount(), and the recursion would
        // dereference it.
        if (!child)
            continue;
        all << child << accessibleTree(child);
    }
    return all;
}

// Texts and pictures count as well as buttons, because a screen reader stops on them and needs a
// name to read out.
bool isControl(QAccessible::Role role)
{
    return role == QAccessible::PushButton || role == QAccessible::RadioButton || role == QAccessible::CheckBox
        || role == QAccessible::StaticText || role == QAccessible::Graphic;
}

} // namespace

// The window for people who use the keyboard or a screen reader, against the
// stand-in services on a private bus, since every move is a real request.
class AccessibilityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void namesAndRoles();
    void titleBarButtonsSayWhatTheyDo();
    void screenReaderPressesARadioButton_data();
    void screenReaderPressesARadioButton();
    void tabReachesGroupsAndClose_data();
    void tabReachesGroupsAndClose();
    void arrowKeysMoveAndSwitch_data();
    void arrowKeysMoveAndSwitch();
    void escapeCloses();

private:
    // A member rather than a local of initTestCase(), so that the daemon runs until the last test
    // is over.
    PrivateSystemBus m_bus;
};

void AccessibilityTest::initTestCase()
{
    // A failure here makes Qt Test skip all the tests that follow, so none of them runs without
    // the private bus.
    QVERIFY(m_bus.start());
}

void AccessibilityTest::namesAndRoles()
{
    // Place 1 is 外高桥, which the checked state further down relies on.
    ToolWindow w(1, true);
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(w.window.get());
    QVERIFY(window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("UBEX运维工具"));
    QCOMPARE(window->role(), QAccessible::Dialog);

    QStringList radios;
    int controls = 0;
    for (QAccessibleInterface *item : accessibleTree(window)) {
        // The isWidgetType() test has to come before the cast: an interface may have no object, or
        // one that is not a widget. Hidden widgets are passed over, since nobody is offered them.
        if (!item->object() || !item->object()->isWidgetType() || !static_cast<QWidget *>(item->object())->isVisible())
            continue;
        if (!isControl(item->role()))
            continue;
        ++controls;
        // The class name goes into the failure message, as the missing name cannot identify the
        // item.
        QVERIFY2(!item->text(QAccessible::Name).isEmpty(), item->object()->metaObject()->className());
        if (item->role() == QAccessible::RadioButton) {
            radios << item->text(QAccessible::Name);
            QVERIFY(item->state().checkable);
        }
    }
    // The comparison is of the whole list, so it fixes the order as well: the three places, then
    // on and off.
    QCOMPARE(radios, (QStringList{QStringLiteral("域名"), QStringLiteral("外高桥"), QStringLiteral("嘉定"),
                                  QStringLiteral("开"), QStringLiteral("关")}));
    // Five of these are the radio buttons just compared, so at least four controls of the kinds in
    // isControl() must come on top of them.
    QVERIFY(controls >= 9);

    // The checked state a screen reader announces, and which caption names each row.
    QAccessibleInterface *waigaoqiao = QAccessible::queryAccessibleInterface(w.button(QStringLiteral("外高桥")));
    QVERIFY(waigaoqiao->state().checked);
    QVERIFY(!QAccessible::queryAccessibleInterface(w.button(QStringLiteral("嘉定")))->state().checked);
    // Each relation is a pair of the related interface and the kind of relation, so first is the
    // caption that labels the button.
    const auto labelled = waigaoqiao->relations(QAccessible::Label);
    QStringList labels;
    for (const auto &relation : labelled)
        labels << relation.first->text(QAccessible::Name);
    QCOMPARE(labels, QStringList{QStringLiteral("园区切换")});
    const auto p2pLabels = QAccessible::queryAccessibleInterface(w.button(QStringLiteral("关")))->relations(QAccessible::Label);
    // The size is compared before first() is used, which must not be called on an empty list.
    QCOMPARE(p2pLabels.size(), 1);
    QCOMPARE(p2pLabels.first().first->text(QAccessible::Name), QStringLiteral("P2P下载"));
}

void AccessibilityTest::titleBarButtonsSayWhatTheyDo()
{
    ToolWindow w(0, false);
    // Both buttons must offer a press action, not just the right role: that action is how
    // assistive software operates them without a mouse.
    for (QPushButton *button : {w.window->minimumButton(), w.window->closeButton()}) {
        QAccessibleInterface *item = QAccessible::queryAccessibleInterface(button);
        QCOMPARE(item->role(), QAccessible::PushButton);
        QVERIFY(item->actionInterface());
        QVERIFY(item->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
    QCOMPARE(QAccessible::queryAccessibleInterface(w.window->minimumButton())->text(QAccessible::Name),
             QStringLiteral("Minimize"));
    QCOMPARE(QAccessible::queryAccessibleInterface(w.window->closeButton())->text(QAccessible::Name),
             QStringLiteral("Close"));
}

void AccessibilityTest::screenReaderPressesARadioButton_data()
{
    QTest::addColumn<QString>("action");
    // A radio button offers to toggle and to press, as screen readers name
    // it; either one chooses it.
    QTest::newRow("toggle") << QAccessibleActionInterface::toggleAction();
    QTest::newRow("press") << QAccessibleActionInterface::pressAction();
}

void AccessibilityTest::screenReaderPressesARadioButton()
{
    QFETCH(QString, action);

    StandInPeers peers;
    QVERIFY(peers.start());
    ToolWindow w(0, false);
    QAccessibleInterface *jiading = QAccessible::queryAccessibleInterface(w.button(QStringLiteral("嘉定")));
    QAccessibleActionInterface *actions = jiading->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(action));

    // Doing it is a click, with its request, not a silent change of the
    // check. The click's call blocks: it has been answered when the action
    // returns.
    actions->doAction(action);
    QCOMPARE(describe(peers.calls()), QStringList{QStringLiteral("ChangePlace(i: 2)")});
    QVERIFY(jiading->state().checked);
    QVERIFY(!QAccessible::queryAccessibleInterface(w.button(QStringLiteral("域名")))->state().checked);
    QCOMPARE(w.boxes().size(), 0);
}

void AccessibilityTest::tabReachesGroupsAndClose_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<bool>("p2p");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("stops"); // from the minimise button, once round

    // The order the eye reads: the title bar's buttons from left to right,
    // then the place row, then the P2P row below it; one stop per group,
    // on its checked choice. Shift+Tab is the same round backwards.
    QTest::newRow("Tab") << 0 << false << int(Qt::Key_Tab)
                         << QStringList{QStringLiteral("close"), QStringLiteral("域名"), QStringLiteral("关"),
                                        QStringLiteral("minimise")};
    QTest::newRow("Shift+Tab") << 0 << false << int(Qt::Key_Backtab)
                               << QStringList{QStringLiteral("关"), QStringLiteral("域名"), QStringLiteral("close"),
                                              QStringLiteral("minimise")};
    // Choices inside their rows: the stop is the checked one, not the first.
    QTest::newRow("Tab, 外高桥 and 开") << 1 << true << int(Qt::Key_Tab)
                                     << QStringList{QStringLiteral("close"), QStringLiteral("外高桥"),
                                                    QStringLiteral("开"), QStringLiteral("minimise")};
    QTest::newRow("Shift+Tab, 嘉定 and 开") << 2 << true << int(Qt::Key_Backtab)
                                         << QStringList{QStringLiteral("开"), QStringLiteral("嘉定"),
                                                        QStringLiteral("close"), QStringLiteral("minimise")};
}

void AccessibilityTest::tabReachesGroupsAndClose()
{
    QFETCH(int, place);
    QFETCH(bool, p2p);
    QFETCH(int, key);
    QFETCH(QStringList, stops);

    ToolWindow w(place, p2p);
    w.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    w.window->minimumButton()->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.window->minimumButton()));

    // Once round, and as many presses again: a second round must repeat the
    // first, so nothing is left out of it or visited twice.
    QStringList reached;
    for (int i = 0; i < 2 * stops.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        if (auto *radio = qobject_cast<QRadioButton *>(focus))
            reached << radio->text();
        else if (focus == w.window->closeButton())
            reached << QStringLiteral("close");
        else if (focus == w.window->minimumButton())
            reached << QStringLiteral("minimise");
        else
            reached << QString::fromLatin1(focus->metaObject()->className());
    }
    QCOMPARE(reached, stops + stops);
}

void AccessibilityTest::arrowKeysMoveAndSwitch_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("calls");

    const QStringList toWaigaoqiao{QStringLiteral("ChangePlace(i: 1)")};
    // A P2P move is a request and the record that follows it.
    const QStringList toOn{QStringLiteral("setP2pSource(b: true)"),
                           QStringLiteral("change3rdpartyConf(sss: P2PControl, Enable, true)")};
    QTest::newRow("right to 外高桥") << QStringLiteral("域名") << int(Qt::Key_Right) << QStringLiteral("外高桥")
                                  << toWaigaoqiao;
    QTest::newRow("down to 外高桥") << QStringLiteral("域名") << int(Qt::Key_Down) << QStringLiteral("外高桥")
                                 << toWaigaoqiao;
    QTest::newRow("left to 开") << QStringLiteral("关") << int(Qt::Key_Left) << QStringLiteral("开") << toOn;
    QTest::newRow("up to 开") << QStringLiteral("关") << int(Qt::Key_Up) << QStringLiteral("开") << toOn;
    QTest::newRow("right from 外高桥 to 嘉定") << QStringLiteral("外高桥") << int(Qt::Key_Right)
                                         << QStringLiteral("嘉定") << QStringList{QStringLiteral("ChangePlace(i: 2)")};
    // Keys that are no arrow, and arrows past a group's end, leave the
    // choice where it is and call nobody.
    QTest::newRow("a letter on 域名 stays") << QStringLiteral("域名") << int(Qt::Key_A) << QStringLiteral("域名")
                                       << QStringList();
    QTest::newRow("Page Down on 关 stays") << QStringLiteral("关") << int(Qt::Key_PageDown) << QStringLiteral("关")
                                        << QStringList();
    QTest::newRow("left from 域名 stays") << QStringLiteral("域名") << int(Qt::Key_Left) << QStringLiteral("域名")
                                      << QStringList();
    QTest::newRow("down from 关 stays") << QStringLiteral("关") << int(Qt::Key_Down) << QStringLiteral("关")
                                     << QStringList();
}

void AccessibilityTest::arrowKeysMoveAndSwitch()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);
    QFETCH(QStringList, calls);

    // Each row gets new peers with a temporary folder of their own, so its record starts empty and
    // holds no calls from the row before.
    StandInPeers peers;
    QVERIFY(peers.start());
    ToolWindow w(0, false);
    w.window->activateWindow();
    // QApplication::focusWidget() reports only focus within the active window, so without this
    // wait the focus comparison at the end could fail.
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    w.button(from)->setFocus(Qt::TabFocusReason);

    // The move clicks, and its calls block: all is done when the key returns.
    QTest::keyClick(w.button(from), Qt::Key(key));

    QCOMPARE(describe(peers.calls()), calls);
    QCOMPARE(w.boxes().size(), 0);
    // Focus and check have to move together: a request sent while the focus stayed behind would
    // leave the next arrow key starting from the wrong button.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.button(to)));
    QVERIFY(w.button(to)->isChecked());
}

void AccessibilityTest::escapeCloses()
{
    ToolWindow w(0, false);
    w.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    // The key is delivered before keyClick() returns, so no wait is needed. Closing hides the
    // window, while w still owns the object whose visibility is then read.
    QTest::keyClick(w.window.get(), Qt::Key_Escape);
    QVERIFY(!w.window->isVisible());
}

// Supplies main() with the application object that widgets need. The test class is declared in a
// source file, not a header, so its moc output has to be included after it.
QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
