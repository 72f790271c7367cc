// The tool in a native Wayland session (support/with-wayland-session.sh): a
// real compositor says where its window is and which window has the focus,
// and a real seat's pointer and keyboard reach it.

#include "toolprocess.h"

#include <waylandtools.h>

#include <QtTest>

using namespace toollog;
using namespace waylandtools;

namespace {

const QString ToolTitle = QStringLiteral("UBEX运维工具");

// Whether the process has a file whose name contains @p part mapped.
bool maps(qint64 pid, const QByteArray &part)
{
    QFile file(QStringLiteral("/proc/%1/maps").arg(pid));
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(part);
}

} // namespace

class WaylandTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void showsAtItsSizeWithItsTitle_data();
    void showsAtItsSizeWithItsTitle();

private:
    // Waits for the one window of @p run on the compositor.
    QJsonObject waitForWindow(ToolRun &run);
};

void WaylandTest::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("SWAYSOCK"),
             "needs the suite's Wayland session");
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("wayland"));
    QVERIFY2(!tree().isEmpty(), "the compositor does not answer");
}

QJsonObject WaylandTest::waitForWindow(ToolRun &run)
{
    QJsonObject window;
    QTest::qWaitFor([&] {
        window = windowOfProcess(run.process().processId());
        return !window.isEmpty() || run.process().state() == QProcess::NotRunning;
    }, 10000);
    return window;
}

void WaylandTest::showsAtItsSizeWithItsTitle_data()
{
    QTest::addColumn<QString>("integration");
    QTest::addColumn<bool>("glLoaded");
    // A widgets-only window draws into shared memory: no EGL, no GL driver.
    QTest::newRow("by itself") << QString() << false;
    // The user's own choice wins, with all it loads.
    QTest::newRow("user chose wayland-egl") << QStringLiteral("wayland-egl") << true;
}

void WaylandTest::showsAtItsSizeWithItsTitle()
{
    QFETCH(QString, integration);
    QFETCH(bool, glLoaded);
    QTemporaryDir runtime;
    QVERIFY(makePrivateRuntimeDir(runtime));
    QProcessEnvironment env;
    if (!integration.isNull())
        env.insert(QStringLiteral("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"), integration);
    ToolRun tool(runtime, env);
    tool.start();
    QVERIFY2(tool.waitForWindow(), qPrintable(tool.log()));
    const QJsonObject window = waitForWindow(tool);
    QVERIFY2(!window.isEmpty(), qPrintable(tool.log()));

    QCOMPARE(window.value(QLatin1String("name")).toString(), ToolTitle);
    QCOMPARE(rect(window).size(), QSize(380, 200));
    // Placed by the compositor, wholly on its 1280x800 output.
    QVERIFY2(QRect(0, 0, 1280, 800).contains(rect(window)), qPrintable(QString::number(rect(window).x())));
    // Said nothing but its start-up: no warning from the platform.
    QCOMPARE(recorded(tool.lines()), qtStartLines() + windowLines());
    QCOMPARE(maps(tool.process().processId(), "libqt-plugin-wayland-egl"), glLoaded);
    QCOMPARE(maps(tool.process().processId(), "libEGL_mesa"), glLoaded);
}

QTEST_GUILESS_MAIN(WaylandTest)
#include "tst_wayland.moc"
