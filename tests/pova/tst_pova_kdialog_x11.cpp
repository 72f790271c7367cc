// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// pova::KDialog under a real X server and window manager: what the window
// manager is told about the window, and what it does with it.

#include "testmain.h"
#include <xtools.h>

#include <kdialog.h>

#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <presscounter.h>
#include <QWindow>

using namespace xtools;

class KDialogX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void titleReachesWindowManager_data();
    void titleReachesWindowManager();
    void titleButtonsReachWindowManager();
    void draggingTitleBarMovesWindow();

private:
    bool showManaged(pova::KDialog &dialog);
};

void KDialogX11Test::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QString missing = missingTool({QStringLiteral("xprop"), QStringLiteral("xdotool")});
    QVERIFY2(missing.isEmpty(), qPrintable(missing + QLatin1String(" is not installed")));
}

// Shows the dialog and waits until the window manager has taken it on and
// focused it; false, for the caller's QVERIFY, when it never does.
bool KDialogX11Test::showManaged(pova::KDialog &dialog)
{
    dialog.resize(420, 300);
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return false;
    const quint64 window = dialog.winId();
    return QTest::qWaitFor([&] { return wmState(window) == QLatin1String("Normal") && activeWindow() == window; });
}

void KDialogX11Test::titleReachesWindowManager_data()
{
    QTest::addColumn<QString>("title");
    // The older WM_NAME carries what the application's locale can encode.
    QTest::addColumn<bool>("legacyNameExact");
    QTest::newRow("plain") << QStringLiteral("Ubex settings") << true;
    QTest::newRow("non-latin") << QStringLiteral("Ubex – 设置 ✓") << false;
}

void KDialogX11Test::titleReachesWindowManager()
{
    QFETCH(QString, title);
    QFETCH(bool, legacyNameExact);

    pova::KDialog dialog;
    dialog.setWindowTitle(QStringLiteral("first title"));
    QVERIFY(showManaged(dialog));
    const quint64 window = dialog.winId();
    QTRY_COMPARE(textProperty(window, QStringLiteral("_NET_WM_NAME")), QByteArrayLiteral("first title"));

    // Changed while shown, as the tool does when its page changes.
    dialog.setWindowTitle(title);
    QTRY_COMPARE(QString::fromUtf8(textProperty(window, QStringLiteral("_NET_WM_NAME"))), title);
    // The older name, for window managers and tools that read only that.
    auto legacyName = [window] {
        return runTool(QStringLiteral("xprop"),
                       {QStringLiteral("-id"), QString::number(window), QStringLiteral("-notype"), QStringLiteral("WM_NAME")})
            .trimmed();
    };
    if (legacyNameExact) {
        QTRY_COMPARE(legacyName(), QStringLiteral("WM_NAME = \"%1\"").arg(title));
    } else {
        QTRY_VERIFY2(legacyName().startsWith(QLatin1String("WM_NAME = \"Ubex ")), qPrintable(legacyName()));
    }
}

void KDialogX11Test::titleButtonsReachWindowManager()
{
    pova::KDialog dialog;
    QVERIFY(showManaged(dialog));
    const quint64 window = dialog.winId();
    const QPoint place = windowPosition(window);
    const QSize size = windowSize(window);
    QVERIFY(size.isValid());

    QTest::mouseClick(dialog.maximumButton(), Qt::LeftButton);
    QTRY_VERIFY(netWmState(window).contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")));
    QVERIFY(netWmState(window).contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ")));
    QTRY_VERIFY(dialog.isMaximized());
    QTRY_VERIFY(windowSize(window) != size);
    QCOMPARE(dialog.maximumButton()->accessibleName(), QStringLiteral("Restore"));

    // Restored by the window manager: place and size as before.
    QTest::mouseClick(dialog.maximumButton(), Qt::LeftButton);
    QTRY_VERIFY(!netWmState(window).contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")));
    QTRY_VERIFY(!dialog.isMaximized());
    QTRY_COMPARE(windowSize(window), size);
    QCOMPARE(windowPosition(window), place);
    QCOMPARE(dialog.maximumButton()->accessibleName(), QStringLiteral("Maximize"));

    QTest::mouseClick(dialog.minimumButton(), Qt::LeftButton);
    QTRY_COMPARE(wmState(window), QStringLiteral("Iconic"));
    QVERIFY(netWmState(window).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")));
    QTRY_VERIFY(dialog.isMinimized());
}

namespace {


} // namespace

// With a window manager the dialog hands the drag over to it; a real
// pointer drag on the title bar must still move the window.
void KDialogX11Test::draggingTitleBarMovesWindow()
{
    pova::KDialog dialog;
    dialog.move(200, 150);
    QVERIFY(showManaged(dialog));
    PressCounter watcher;
    dialog.titleBar()->installEventFilter(&watcher);
    const quint64 window = dialog.winId();
    const QPoint start = windowPosition(window);
    QCOMPARE(start, dialog.frameGeometry().topLeft());
    const QPoint grip = dialog.titleBar()->mapToGlobal(QPoint(dialog.titleBar()->width() / 2, 12));

    auto xdotool = [](const QStringList &arguments) { runTool(QStringLiteral("xdotool"), arguments); };
    auto pointerTo = [&](const QPoint &to) {
        xdotool({QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())});
    };
    pointerTo(grip);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    auto release = qScopeGuard([&] { xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}); });
    QVERIFY(QTest::qWaitFor([&] { return watcher.presses == 1; }));

    // In steps, as a hand moves; the window follows each. The window manager
    // takes over the pointer a moment after the press, so a step may need
    // the pointer to stir before it is seen. It tells the application where
    // the window went only at the end, so ask the X server meanwhile.
    for (int step = 1; step <= 3; ++step) {
        const QPoint to = grip + QPoint(40, 30) * step;
        const QPoint expected = start + QPoint(40, 30) * step;
        QVERIFY2(QTest::qWaitFor([&] {
                     pointerTo(to + QPoint(1, 0));
                     pointerTo(to);
                     return QTest::qWaitFor([&] { return windowPosition(window) == expected; }, 200);
                 }),
                 qPrintable(QStringLiteral("step %1: at %2,%3").arg(step)
                                .arg(windowPosition(window).x())
                                .arg(windowPosition(window).y())));
    }
    release.dismiss();
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});

    // Let go, the window stays where it was put, and the application knows.
    pointerTo(grip);
    QTRY_COMPARE(dialog.frameGeometry().topLeft(), start + QPoint(120, 90));
    QCOMPARE(windowPosition(window), start + QPoint(120, 90));
    QCOMPARE(activeWindow(), window);
}

POVA_TEST_MAIN(KDialogX11Test)

#include "tst_pova_kdialog_x11.moc"
