// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// The tool's window at the desktop's resolution, as the desktop sets it
// (Xft.dpi in the root window's resources) and as the X server then has the
// window: the dialog is laid out for 96 dpi and scales from there.
#include "toolprocess.h"

#include <xtools.h>

#include <QtTest>

using namespace toollog;
using namespace xtools;

namespace {

// Replaces the X resources every new client reads at start-up.
bool setDesktopDpi(int dpi)
{
    runTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("RESOURCE_MANAGER"),
                                      QStringLiteral("8s"), QStringLiteral("-set"), QStringLiteral("RESOURCE_MANAGER"),
                                      QStringLiteral("Xft.dpi:\t%1\n").arg(dpi)});
    return runTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("RESOURCE_MANAGER")})
        .contains(QStringLiteral("Xft.dpi:\\t%1").arg(dpi));
}

} // namespace

class ScalingX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void windowFollowsDesktopResolution_data();
    void windowFollowsDesktopResolution();
};

void ScalingX11Test::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs the suite's X session");
    const QString missing = missingTool({QStringLiteral("xprop"), QStringLiteral("xdotool"), QStringLiteral("xwininfo")});
    QVERIFY2(missing.isEmpty(), qPrintable(missing + QLatin1String(" is not installed")));
}

void ScalingX11Test::cleanup()
{
    runTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-remove"), QStringLiteral("RESOURCE_MANAGER")});
}

void ScalingX11Test::windowFollowsDesktopResolution_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QSize>("size");

    QTest::newRow("96 dpi") << 96 << QSize(380, 200);
    QTest::newRow("192 dpi") << 192 << QSize(760, 400);
    // Qt 5 rounds a screen factor of 1.5 to 2; Qt 6 scales by 1.5.
    QTest::newRow("144 dpi (Qt 6 scales by 1.5)")
        << 144 << (QT_VERSION_MAJOR >= 6 ? QSize(570, 300) : QSize(760, 400));
}

void ScalingX11Test::windowFollowsDesktopResolution()
{
    QFETCH(int, dpi);
    QFETCH(QSize, size);

    QVERIFY(setDesktopDpi(dpi));
    testsupport::RuntimeDir runtime;
    QVERIFY(runtime.isValid());
    QProcessEnvironment installedLocale;
    installedLocale.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    ToolRun run(runtime, installedLocale);
    run.start();
    QVERIFY2(run.waitForWindow(), qPrintable(run.log()));

    const quint64 window = waitForWindowOfProcess(run.process().processId());
    QVERIFY(window);
    QTRY_COMPARE(windowSize(window), size);
}

QTEST_GUILESS_MAIN(ScalingX11Test)
#include "tst_scaling_x11.moc"
