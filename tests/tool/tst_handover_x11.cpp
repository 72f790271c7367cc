#include "toolprocess.h"

#include <QtTest>

namespace {

// Runs an X11 client tool and returns its standard output.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString windowProperty(const QString &window, const char *name)
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QLatin1String(name)});
}

quint64 windowId(const QString &text)
{
    bool ok = false;
    const quint64 id = text.trimmed().toULongLong(&ok, 0);
    return ok ? id : 0;
}

// The top-level window the process has mapped, by its _NET_WM_PID.
QString windowOf(qint64 pid)
{
    const QString ids = run(QStringLiteral("xdotool"),
                            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                             QString::number(pid)});
    return ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0);
}

quint64 activeWindow()
{
    const QString line = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    return windowId(line.section(QLatin1Char('#'), 1));
}

bool isIconic(const QString &window)
{
    return windowProperty(window, "WM_STATE").contains(QLatin1String("Iconic"));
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

    QString window;
    QVERIFY(QTest::qWaitFor([&] {
        window = windowOf(first.process().processId());
        return !window.isEmpty() && windowProperty(window, "_NET_FRAME_EXTENTS").contains(QLatin1Char('='));
    }, 10000));

    // The title the window manager and task bars see.
    QVERIFY2(windowProperty(window, "_NET_WM_NAME").contains(QStringLiteral("\"UBEX运维工具\"")),
             qPrintable(windowProperty(window, "_NET_WM_NAME")));

    run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), window});
    QVERIFY(QTest::qWaitFor([&] { return isIconic(window); }, 5000));
    QVERIFY(activeWindow() != windowId(window));

    ToolRun second(runtime);
    second.start();
    QVERIFY(second.process().waitForFinished(10000));
    QCOMPARE(second.process().exitCode(), 0);
    QVERIFY(second.log().contains(QStringLiteral("varnel ubex tool is already running")));

    QVERIFY2(QTest::qWaitFor([&] { return !isIconic(window) && activeWindow() == windowId(window); }, 5000),
             qPrintable(windowProperty(window, "WM_STATE") + QString::number(activeWindow(), 16)));
    // Only one window of the tool exists.
    QCOMPARE(run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--name"), QStringLiteral("^UBEX运维工具$")})
                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                 .size(),
             1);
}

QTEST_GUILESS_MAIN(HandOverX11Test)
#include "tst_handover_x11.moc"
