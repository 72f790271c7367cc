#include "toolprocess.h"

#include <xtools.h>

#include <QtTest>

using namespace xtools;

namespace {

QString windowProperty(quint64 window, const char *name)
{
    return runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), QLatin1String(name)});
}

// The top-level window the process has mapped, by its _NET_WM_PID.
quint64 windowOf(qint64 pid)
{
    const QString ids = runTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                            QStringLiteral("--pid"), QString::number(pid)});
    return ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0).toULongLong();
}

} // namespace

class HandOverX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void minimisedWindowComesBack();
};

void HandOverX11Test::minimisedWindowComesBack()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs the suite's X session");
    QTemporaryDir runtime;
    QVERIFY(makePrivateRuntimeDir(runtime));

    ToolRun first(runtime);
    first.start();
    QVERIFY2(first.waitForWindow(), qPrintable(first.log()));

    quint64 window = 0;
    QVERIFY(QTest::qWaitFor([&] {
        window = windowOf(first.process().processId());
        return window && windowProperty(window, "_NET_FRAME_EXTENTS").contains(QLatin1Char('='));
    }, 10000));

    // The title the window manager and task bars see.
    QVERIFY2(windowProperty(window, "_NET_WM_NAME").contains(QStringLiteral("\"UBEX运维工具\"")),
             qPrintable(windowProperty(window, "_NET_WM_NAME")));

    runTool(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(window)});
    QVERIFY(QTest::qWaitFor([&] { return wmState(window) == QLatin1String("Iconic"); }, 5000));
    QVERIFY(activeWindow() != window);

    ToolRun second(runtime);
    second.start();
    QVERIFY(second.process().waitForFinished(10000));
    QCOMPARE(second.process().exitCode(), 0);
    QVERIFY(second.log().contains(QStringLiteral("varnel ubex tool is already running")));

    QVERIFY2(QTest::qWaitFor([&] { return wmState(window) == QLatin1String("Normal") && activeWindow() == window; },
                             5000),
             qPrintable(wmState(window) + QLatin1Char(' ') + QString::number(activeWindow(), 16)));
    // Only one window of the tool exists.
    QCOMPARE(runTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--name"), QStringLiteral("^UBEX运维工具$")})
                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                 .size(),
             1);
}

QTEST_GUILESS_MAIN(HandOverX11Test)
#include "tst_handover_x11.moc"
