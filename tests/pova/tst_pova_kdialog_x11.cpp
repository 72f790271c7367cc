// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// pova::KDialog under a real X server and window manager: what the window
// manager is told about the window, and what it does with it.

#include "testmain.h"
#include <xtools.h>

#include <kdialog.h>
#include <kmessagebox.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <presscounter.h>

#include <xcb/xcb.h>


using namespace xtools;

class KDialogX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void titleReachesWindowManager_data();
    void titleReachesWindowManager();
    void titleButtonsReachWindowManager();
    void windowTypeReachesWindowManager_data();
    void windowTypeReachesWindowManager();
    void draggingTitleBarMovesWindow_data();
    void draggingTitleBarMovesWindow();
    void pressTellsQtWhereTheServerHasTheWindow();
    void messageBoxOpensCentredOverWindow();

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

// The atoms a property lists, by name as xprop prints them.
QStringList propertyItems(quint64 window, const QString &property)
{
    return listedItems(runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), property}));
}

// The window type a window manager goes by: the first of the standard ones,
// those of one desktop alone (KDE's) left to it.
QString windowType(quint64 window)
{
    const QStringList types = propertyItems(window, QStringLiteral("_NET_WM_WINDOW_TYPE"));
    for (const QString &type : types) {
        if (type.startsWith(QLatin1String("_NET_WM_WINDOW_TYPE_")))
            return type;
    }
    return QString();
}

quint64 transientFor(quint64 window)
{
    return windowIds(runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window),
                                                       QStringLiteral("WM_TRANSIENT_FOR")}))
        .value(0, 0);
}

void xdotool(const QStringList &arguments)
{
    runTool(QStringLiteral("xdotool"), arguments);
}

void pointerTo(const QPoint &to)
{
    xdotool({QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())});
}

} // namespace

void KDialogX11Test::windowTypeReachesWindowManager_data()
{
    QTest::addColumn<bool>("withParent");
    QTest::addColumn<QString>("type");
    // The application's window: a window manager minimises it as any other.
    QTest::newRow("no parent") << false << QStringLiteral("_NET_WM_WINDOW_TYPE_NORMAL");
    // A dialog of another window stays one, and belongs to that window.
    QTest::newRow("a parent") << true << QStringLiteral("_NET_WM_WINDOW_TYPE_DIALOG");
}

void KDialogX11Test::windowTypeReachesWindowManager()
{
    QFETCH(bool, withParent);
    QFETCH(QString, type);

    pova::KDialog parent;
    if (withParent)
        QVERIFY(showManaged(parent));
    pova::KDialog dialog(withParent ? &parent : nullptr);
    QVERIFY(showManaged(dialog));
    const quint64 window = dialog.winId();
    QCOMPARE(windowType(window), type);
    QCOMPARE(transientFor(window), withParent ? quint64(parent.winId()) : quint64(0));
    // Frameless whatever its type: the title bar is its own.
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
}

void KDialogX11Test::draggingTitleBarMovesWindow_data()
{
    QTest::addColumn<bool>("placedByCaller");
    QTest::newRow("where the caller put it") << true;
    // Right after mapping, Qt may still believe the window is where a
    // reparenting window manager first made its frame, (0,0) (openbox, in
    // about half the runs here): the drag must not go by that.
    QTest::newRow("where Qt centred it") << false;
}

// With a window manager the dialog hands the drag over to it; a real
// pointer drag on the title bar, the first since the window was shown,
// must move the window by the pointer's own movement.
void KDialogX11Test::draggingTitleBarMovesWindow()
{
    QFETCH(bool, placedByCaller);

    pova::KDialog dialog;
    if (placedByCaller)
        dialog.move(200, 150);
    QVERIFY(showManaged(dialog));
    PressCounter watcher;
    dialog.titleBar()->installEventFilter(&watcher);
    const quint64 window = dialog.winId();
    const QPoint start = windowPosition(window);
    if (placedByCaller)
        QCOMPARE(start, dialog.frameGeometry().topLeft());
    // Where the bar is on the screen, from the X server's place of the window.
    const QPoint grip = start + dialog.titleBar()->mapTo(&dialog, QPoint(dialog.titleBar()->width() / 2, 12));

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
                 qPrintable(QStringLiteral("step %1: at %2,%3, expected %4,%5")
                                .arg(step)
                                .arg(windowPosition(window).x())
                                .arg(windowPosition(window).y())
                                .arg(expected.x())
                                .arg(expected.y())));
    }
    release.dismiss();
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});

    // Let go, the window stays where it was put, and the application knows.
    pointerTo(grip);
    QTRY_COMPARE(dialog.frameGeometry().topLeft(), start + QPoint(120, 90));
    QCOMPARE(windowPosition(window), start + QPoint(120, 90));
    QCOMPARE(activeWindow(), window);
    // Where the window manager kept the release to itself, Qt knows the button is up too.
    QTRY_COMPARE(QGuiApplication::mouseButtons(), Qt::NoButton);

    // The button that came up is known to have: the next click is one.
    const QPoint maximise = start + QPoint(120, 90)
        + dialog.maximumButton()->mapTo(&dialog, dialog.maximumButton()->rect().center());
    // The window manager gives the pointer back once it has ended its move,
    // a moment after the release: until the button sees the pointer come, a
    // click would still be the window manager's. A pointer that came during
    // the window manager's hold is seen only as it stirs after it.
    QVERIFY(QTest::qWaitFor([&] {
        pointerTo(maximise + QPoint(1, 0));
        pointerTo(maximise);
        return QTest::qWaitFor([&] { return dialog.maximumButton()->underMouse(); }, 200);
    }));
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    QTRY_VERIFY(dialog.isMaximized());
}

// Where Qt's idea of the window's place is stale, as right after openbox
// moved the frame it had just made at (0,0) without a synthetic
// ConfigureNotify, a press on the title bar has the toolkit tell Qt the
// X server's place, and the window keeps its size. Qt is misled here on
// purpose, by such a ConfigureNotify from another client, so that every
// window manager shows it.
void KDialogX11Test::pressTellsQtWhereTheServerHasTheWindow()
{
    pova::KDialog dialog;
    dialog.move(200, 150);
    QVERIFY(showManaged(dialog));
    PressCounter watcher;
    dialog.titleBar()->installEventFilter(&watcher);
    const quint64 window = dialog.winId();
    const QPoint place = windowPosition(window);
    const QSize size = windowSize(window);
    QVERIFY(size.isValid());
    QTRY_COMPARE(dialog.geometry(), QRect(place, size));

    xcb_connection_t *other = xcb_connect(nullptr, nullptr);
    QVERIFY(!xcb_connection_has_error(other));
    auto disconnect = qScopeGuard([&] { xcb_disconnect(other); });
    xcb_configure_notify_event_t wrong{};
    wrong.response_type = XCB_CONFIGURE_NOTIFY;
    wrong.event = xcb_window_t(window);
    wrong.window = xcb_window_t(window);
    wrong.width = quint16(size.width());
    wrong.height = quint16(size.height());
    xcb_send_event(other, 0, xcb_window_t(window), XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char *>(&wrong));
    QVERIFY(xcb_flush(other) > 0);
    QTRY_COMPARE(dialog.geometry().topLeft(), QPoint(0, 0));

    pointerTo(place + dialog.titleBar()->mapTo(&dialog, QPoint(dialog.titleBar()->width() / 2, 12)));
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QTRY_COMPARE(watcher.presses, 1);
    QTRY_COMPARE(dialog.geometry(), QRect(place, size));
    QCOMPARE(windowPosition(window), place);
}

// The "切换失败" box of a window that was just shown opens centred over that
// window where the X server has it, and belongs to it.
void KDialogX11Test::messageBoxOpensCentredOverWindow()
{
    pova::KDialog dialog;
    dialog.resize(380, 200);
    QVERIFY(showManaged(dialog));
    const quint64 window = dialog.winId();
    const QRect parentPlace(windowPosition(window), windowSize(window));

    QRect boxPlace;
    quint64 boxOwner = 0;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, &dialog, [&] {
        QMessageBox *box = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *candidate = qobject_cast<QMessageBox *>(widget); candidate && candidate->isVisible())
                box = candidate;
        }
        if (!box || !box->windowHandle() || wmState(box->winId()) != QLatin1String("Normal")
            || !isViewable(box->winId()))
            return;
        watch.stop();
        boxPlace = QRect(windowPosition(box->winId()), windowSize(box->winId()));
        boxOwner = transientFor(box->winId());
        box->button(QMessageBox::Ok)->click();
    });
    watch.start();
    pova::KMessageBox::critical(&dialog, QString(), QStringLiteral("切换失败"), pova::KMessageBox::Ok,
                                pova::KMessageBox::NoButton);
    QVERIFY(boxPlace.isValid());
    QCOMPARE(boxOwner, window);
    // Centred to the pixel, but for an odd difference of the two sizes.
    const QPoint offset = boxPlace.center() - parentPlace.center();
    QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
             qPrintable(QStringLiteral("box at %1,%2 %3x%4 over a window at %5,%6 %7x%8")
                            .arg(boxPlace.x())
                            .arg(boxPlace.y())
                            .arg(boxPlace.width())
                            .arg(boxPlace.height())
                            .arg(parentPlace.x())
                            .arg(parentPlace.y())
                            .arg(parentPlace.width())
                            .arg(parentPlace.height())));
}

POVA_TEST_MAIN(KDialogX11Test)

#include "tst_pova_kdialog_x11.moc"
