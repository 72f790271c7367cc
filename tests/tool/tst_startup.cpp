#include "toolprocess.h"

#include <QtTest>

#include <vector>

namespace {
const QString HandOverLine = QStringLiteral("varnel ubex tool is already running");
const QString PlaceLine = QStringLiteral("上次的场所配置：");
const QString QtCatalogueFail = QStringLiteral("Load Qt translation file fail.");
const QString SdkCatalogueFail = QStringLiteral("Load sdk translation file fail");
} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondStartHandsOver();
    void crashedInstanceDoesNotBlock();
    void racingStartsLeaveOne();
    void catalogues_data();
    void catalogues();
    void startsWithoutDesktopSchema();
};

void StartupTest::secondStartHandsOver()
{
    QTemporaryDir runtime;
    QVERIFY(makePrivateRuntimeDir(runtime));

    ToolRun first(runtime);
    first.start();
    QVERIFY2(first.waitForWindow(), qPrintable(first.log()));

    ToolRun second(runtime);
    second.start();
    QVERIFY(second.process().waitForFinished(10000));
    QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process().exitCode(), 0);
    const QString log = second.log();
    QVERIFY2(log.contains(HandOverLine), qPrintable(log));
    // No catalogue, no window: the second start only hands over.
    QVERIFY2(!log.contains(PlaceLine), qPrintable(log));
    QVERIFY2(!log.contains(QtCatalogueFail) && !log.contains(SdkCatalogueFail), qPrintable(log));

    QCOMPARE(first.process().state(), QProcess::Running);
}

void StartupTest::crashedInstanceDoesNotBlock()
{
    QTemporaryDir runtime;
    QVERIFY(makePrivateRuntimeDir(runtime));

    {
        ToolRun crashed(runtime);
        crashed.start();
        QVERIFY(crashed.waitForWindow());
        crashed.process().kill(); // SIGKILL: no clean-up of its own runs
        QVERIFY(crashed.process().waitForFinished(5000));
    }
    // What the killed instance left behind, still there.
    QVERIFY(!QDir(runtime.path()).entryList(QDir::Files | QDir::System).isEmpty());

    ToolRun next(runtime);
    next.start();
    QVERIFY2(next.waitForWindow(), qPrintable(next.log()));
    QVERIFY(!next.log().contains(HandOverLine));

    // And the new instance is found by the one after it.
    ToolRun later(runtime);
    later.start();
    QVERIFY(later.process().waitForFinished(10000));
    QCOMPARE(later.process().exitCode(), 0);
    QVERIFY(later.log().contains(HandOverLine));
}

void StartupTest::racingStartsLeaveOne()
{
    QTemporaryDir runtime;
    QVERIFY(makePrivateRuntimeDir(runtime));

    constexpr int Starts = 20;
    std::vector<std::unique_ptr<ToolRun>> runs;
    for (int i = 0; i < Starts; ++i)
        runs.push_back(std::make_unique<ToolRun>(runtime));
    for (auto &run : runs)
        run->start();

    auto finished = [&] {
        int count = 0;
        for (auto &run : runs)
            count += run->process().state() == QProcess::NotRunning;
        return count;
    };
    QVERIFY(QTest::qWaitFor([&] { return finished() >= Starts - 1; }, 30000));
    // Give a wrongly second "first" instance the time to show itself.
    QTest::qWait(500);
    QCOMPARE(finished(), Starts - 1);

    for (auto &run : runs) {
        if (run->process().state() == QProcess::NotRunning) {
            QCOMPARE(run->process().exitStatus(), QProcess::NormalExit);
            QCOMPARE(run->process().exitCode(), 0);
            QVERIFY2(run->log().contains(HandOverLine), qPrintable(run->log()));
            QVERIFY(!run->log().contains(PlaceLine));
        } else {
            QVERIFY2(run->waitForWindow(), qPrintable(run->log()));
        }
    }
}

void StartupTest::catalogues_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("qtFails");
    QTest::addColumn<bool>("sdkFails");

    // Qt ships catalogues for both of these; the toolkit only for Chinese.
    QTest::newRow("zh_CN") << QStringLiteral("zh_CN.UTF-8") << false << false;
    QTest::newRow("de_DE") << QStringLiteral("de_DE.UTF-8") << false << true;
    QTest::newRow("C") << QStringLiteral("C") << true << true;
}

void StartupTest::catalogues()
{
    QFETCH(QString, locale);
    QFETCH(bool, qtFails);
    QFETCH(bool, sdkFails);

    QTemporaryDir runtime;
    QVERIFY(makePrivateRuntimeDir(runtime));
    QProcessEnvironment env;
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("LANG"), locale);
    ToolRun run(runtime, env);
    run.start();
    QVERIFY2(run.waitForWindow(), qPrintable(run.log()));

    const QString log = run.log();
    QCOMPARE(log.contains(QtCatalogueFail), qtFails);
    QCOMPARE(log.contains(SdkCatalogueFail), sdkFails);
    // Catalogues come before the window, and a failed one does not stop it.
    QVERIFY(run.process().state() == QProcess::Running);
}

void StartupTest::startsWithoutDesktopSchema()
{
    QTemporaryDir runtime;
    QVERIFY(makePrivateRuntimeDir(runtime));
    // A machine without the desktop's style schema anywhere.
    QProcessEnvironment env;
    env.insert(QStringLiteral("GSETTINGS_SCHEMA_DIR"), QStringLiteral(UBEX_NO_SCHEMA_DIR));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral(UBEX_NO_SCHEMA_DIR));
    ToolRun run(runtime, env);
    run.start();
    QVERIFY2(run.waitForWindow(), qPrintable(run.log()));
    // Past the first pass of the event loop, where the labels apply their fonts.
    QTest::qWait(300);
    QVERIFY2(run.process().state() == QProcess::Running, qPrintable(run.log()));
    // Not even GLib complains about the missing schemas.
    QVERIFY2(!run.log().contains(QStringLiteral("CRITICAL")), qPrintable(run.log()));
}

QTEST_GUILESS_MAIN(StartupTest)
#include "tst_startup.moc"
