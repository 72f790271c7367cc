// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// The tool's window as a user meets it right after a start, under a real X
// server and window manager (support/with-xsession.sh --wm): its first drag
// by the title bar, the "切换失败" box of a failed switch, the minimise
// button. Real Xvfb, real window managers, the built tool's own process,
// the pointer moved and pressed through the X server's test input.

#include "busfixture.h"
#include "toolprocess.h"
#include "toolwindow.h"

#include <mainwindow.h>

#include <xtools.h>

#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QtTest>

using namespace xtools;

namespace {

// Where things are in the tool's window: the same window, built here on
// the same display, fonts and settings, laid out unshown.
struct Spots
{
    QPoint titleBar;
    QPoint minimiseButton;
    QPoint p2pOff;
};

Spots spotsInWindow()
{
    toolwindow::SystemRoot root;
    root.record(toollog::DefaultPlace, toollog::DefaultP2P);
    ubex_tool::MainWindow window(root.path(), nullptr);
    window.setAttribute(Qt::WA_DontShowOnScreen, true);
    window.show();
    auto centreOf = [&](const QWidget *widget) {
        return widget ? widget->mapTo(&window, widget->rect().center()) : QPoint(-1, -1);
    };
    // Left of the middle, on the title's text rather than a button.
    const QWidget *bar = window.titleBar();
    const QPoint grip = bar->mapTo(&window, QPoint(bar->width() / 3, bar->height() / 2));
    return {grip, centreOf(window.minimumButton()), centreOf(toolwindow::button(window, QStringLiteral("关")))};
}

void xdotool(const QStringList &arguments)
{
    runTool(QStringLiteral("xdotool"), arguments);
}

void pointerTo(const QPoint &to)
{
    xdotool({QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())});
}

void clickAt(const QPoint &at)
{
    pointerTo(at);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// A window the window manager manages and shows, which the user can click.
bool isManaged(quint64 window)
{
    return window && wmState(window) == QLatin1String("Normal") && isViewable(window);
}

// The visible window of the process @p pid other than @p window; 0 when it has none.
quint64 otherWindowOfProcess(qint64 pid, quint64 window)
{
    const QStringList ids = runTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                QStringLiteral("--pid"), QString::number(pid)})
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &id : ids) {
        if (id.toULongLong() != window)
            return id.toULongLong();
    }
    return 0;
}

quint64 transientFor(quint64 window)
{
    return windowIds(runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window),
                                                       QStringLiteral("WM_TRANSIENT_FOR")}))
        .value(0, 0);
}

QString describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

class WindowX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void firstDragMovesWindowWithPointer();
    void failureBoxOpensCentredOverWindow();
    void minimiseButtonMinimises();

private:
    // Starts the tool in @p run and waits for its window to be managed; 0
    // (for the caller's QVERIFY) when it never is.
    quint64 startManaged(ToolRun &run);

    testsupport::RuntimeDir m_runtime;
    Spots m_spots;
};

void WindowX11Test::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QString missing = missingTool({QStringLiteral("xprop"), QStringLiteral("xdotool"), QStringLiteral("xwininfo")});
    QVERIFY2(missing.isEmpty(), qPrintable(missing + QLatin1String(" is not installed")));
    QVERIFY(m_runtime.isValid());
    m_spots = spotsInWindow();
    QVERIFY(m_spots.minimiseButton.x() >= 0 && m_spots.p2pOff.x() >= 0);
}

quint64 WindowX11Test::startManaged(ToolRun &run)
{
    run.start();
    if (!run.waitForWindow())
        return 0;
    quint64 window = 0;
    return QTest::qWaitFor([&] { return isManaged(window = windowOfProcess(run.process().processId())); }, 10000)
        ? window
        : 0;
}

// Right after a start, Qt may believe the window is where openbox first made
// its frame, (0,0) (30 starts of 30): the first drag moves the window by
// the pointer's movement all the same, not by its place on the screen.
void WindowX11Test::firstDragMovesWindowWithPointer()
{
    ToolRun run(m_runtime);
    const quint64 window = startManaged(run);
    QVERIFY2(window, qPrintable(run.log()));
    const QPoint start = windowPosition(window);
    const QPoint grip = start + m_spots.titleBar;

    pointerTo(grip);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    auto release = qScopeGuard([&] { xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}); });
    // In steps, as a hand moves; a step may need the pointer to stir before
    // the window manager, which takes the pointer a moment after the press,
    // sees it.
    for (int step = 1; step <= 2; ++step) {
        const QPoint expected = start + QPoint(30, 20) * step;
        QVERIFY2(QTest::qWaitFor([&] {
                     pointerTo(grip + QPoint(30, 20) * step + QPoint(1, 0));
                     pointerTo(grip + QPoint(30, 20) * step);
                     return QTest::qWaitFor([&] { return windowPosition(window) == expected; }, 200);
                 }),
                 qPrintable(QStringLiteral("step %1: from %2,%3 to %4,%5, expected %6,%7")
                                .arg(step)
                                .arg(start.x())
                                .arg(start.y())
                                .arg(windowPosition(window).x())
                                .arg(windowPosition(window).y())
                                .arg(expected.x())
                                .arg(expected.y())));
    }
    release.dismiss();
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QCOMPARE(windowPosition(window), start + QPoint(60, 40));
}

// A failed P2P switch right after a start: its box opens centred over the
// window where the window manager put it, and belongs to that window.
void WindowX11Test::failureBoxOpensCentredOverWindow()
{
    // A bus without the services: every switch fails.
    PrivateSystemBus bus;
    QVERIFY(bus.start());
    QProcessEnvironment env;
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.address());
    ToolRun run(m_runtime, env);
    const quint64 window = startManaged(run);
    QVERIFY2(window, qPrintable(run.log()));
    const QRect windowPlace(windowPosition(window), windowSize(window));

    clickAt(windowPlace.topLeft() + m_spots.p2pOff);
    QVERIFY2(run.waitForLine(QStringLiteral("switch p2p download software D-Bus interface call fail")),
             qPrintable(run.log()));
    quint64 box = 0;
    QVERIFY(QTest::qWaitFor([&] { return isManaged(box = otherWindowOfProcess(run.process().processId(), window)); },
                            10000));
    QCOMPARE(transientFor(box), window);
    const QRect boxPlace(windowPosition(box), windowSize(box));
    // Centred to the pixel, but for an odd difference of the two sizes.
    const QPoint offset = boxPlace.center() - windowPlace.center();
    QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
             qPrintable(QStringLiteral("box at %1 over a window at %2").arg(describe(boxPlace), describe(windowPlace))));
}

// The window is the application's, which every window manager minimises;
// Mutter, among others, minimises no dialog.
void WindowX11Test::minimiseButtonMinimises()
{
    ToolRun run(m_runtime);
    const quint64 window = startManaged(run);
    QVERIFY2(window, qPrintable(run.log()));
    clickAt(windowPosition(window) + m_spots.minimiseButton);
    QTRY_COMPARE(wmState(window), QStringLiteral("Iconic"));
    QTRY_VERIFY(netWmState(window).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")));
}

QTEST_MAIN(WindowX11Test)

#include "tst_window_x11.moc"
