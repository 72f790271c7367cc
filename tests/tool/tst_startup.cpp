// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "toolprocess.h"

#include <localpeer.h>
#include <xserver.h>

#include <QSignalSpy>
#include <QtTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace toollog;

class StartupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsRecordsAtTheirSystemPaths_data();
    void readsRecordsAtTheirSystemPaths();
    void secondStartHandsOver();
    void handOverMessage();
    void crashedInstanceDoesNotBlock();
    void racingStartsLeaveOne();
    void catalogues_data();
    void catalogues();
    void startsWithoutDesktopSchema();
    void noDisplayToOpen_data();
    void noDisplayToOpen();
    void waylandPathTooLongForItsClients();
};

namespace {

// A socket file at @p path that nobody listens on, as a compositor that
// died leaves behind.
bool leaveDeadSocket(const QString &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (std::size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

// A socket listening at @p path, which may fill sun_path with no NUL after
// it, as the kernel allows; -1 if it cannot be made.
int listenAt(const QByteArray &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::size_t(path.size()) > sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0
        && (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

void StartupTest::readsRecordsAtTheirSystemPaths_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<bool>("p2p");
    QTest::addColumn<bool>("present");

    QTest::newRow("域名, 关") << 0 << false << true;
    QTest::newRow("外高桥, 开") << 1 << true << true;
    QTest::newRow("嘉定, 关") << 2 << false << true;
    QTest::newRow("嘉定, 开") << 2 << true << true;
    QTest::newRow("nothing recorded") << 0 << false << false;
}

// The built tool, not the window class, at the paths it has compiled in:
// the test's files are there for it alone, in its own mount namespace.
void StartupTest::readsRecordsAtTheirSystemPaths()
{
    QFETCH(int, place);
    QFETCH(bool, p2p);
    QFETCH(bool, present);

    testsupport::RuntimeDir runtime;
    QVERIFY(runtime.isValid());
    ToolRun run(runtime);
    if (present) {
        run.system().record(place, p2p);
    } else {
        QVERIFY(QFile::remove(run.system().file(toolwindow::PlaceConf)));
        QVERIFY(QFile::remove(run.system().file(toolwindow::P2PConf)));
    }
    run.start();
    QVERIFY2(run.waitForWindow(), qPrintable(run.log()));
    QCOMPARE(run.lines(), qtStartLines() + (QStringList{placeLine(place), p2pLine(p2p)}));
}

void StartupTest::secondStartHandsOver()
{
    testsupport::RuntimeDir runtime;
    QVERIFY(runtime.isValid());

    ToolRun first(runtime);
    first.start();
    QVERIFY2(first.waitForWindow(), qPrintable(first.log()));

    // In a locale without catalogues, which the second start never loads.
    QProcessEnvironment c;
    c.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    ToolRun second(runtime, c);
    second.start();
    QVERIFY(second.process().waitForFinished(10000));
    QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process().exitCode(), 0);
    // No catalogue, no window: the second start only hands over.
    QCOMPARE(second.lines(), qtStartLines(QStringLiteral("C")) + QStringList{HandOver});

    // The running instance took the hand-over and brought its window up.
    QTRY_COMPARE(first.lines(), qtStartLines() + windowLines() << Raised);
    QCOMPARE(first.process().state(), QProcess::Running);
}

// The running instance's end of a hand-over is the toolkit's peer, which
// the tool keeps to itself and never logs from; here the test is that end,
// under the name the tool's instances meet by.
void StartupTest::handOverMessage()
{
    testsupport::RuntimeDir runtime;
    QVERIFY(runtime.isValid());

    QString id;
    {
        ToolRun first(runtime);
        first.start();
        QVERIFY2(first.waitForWindow(), qPrintable(first.log()));
        const QStringList locks = QDir(runtime.qPath()).entryList({QStringLiteral("*.lock")}, QDir::Files);
        QCOMPARE(locks.size(), 1);
        id = locks.constFirst().chopped(int(qstrlen(".lock")));
        // The kernel drops its lock with it, and the name is free again.
        first.process().kill();
        QVERIFY(first.process().waitForFinished(5000));
    }

    pova::LocalPeer running(runtime.qPath(), id);
    QVERIFY(!running.isClient());
    QSignalSpy received(&running, &pova::LocalPeer::messageReceived);

    ToolRun second(runtime);
    second.start();
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("is running"));
    QTRY_COMPARE_WITH_TIMEOUT(second.process().state(), QProcess::NotRunning, 10000);
    QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process().exitCode(), 0);
    QCOMPARE(second.lines(), qtStartLines() + QStringList{HandOver});
}

void StartupTest::crashedInstanceDoesNotBlock()
{
    testsupport::RuntimeDir runtime;
    QVERIFY(runtime.isValid());

    {
        ToolRun crashed(runtime);
        crashed.start();
        QVERIFY(crashed.waitForWindow());
        crashed.process().kill(); // SIGKILL: no clean-up of its own runs
        QVERIFY(crashed.process().waitForFinished(5000));
    }
    // What the killed instance left behind, still there.
    QVERIFY(!QDir(runtime.qPath()).entryList(QDir::Files | QDir::System).isEmpty());

    ToolRun next(runtime);
    next.start();
    QVERIFY2(next.waitForWindow(), qPrintable(next.log()));
    QCOMPARE(next.lines(), qtStartLines() + windowLines());

    // And the new instance is found by the one after it.
    ToolRun later(runtime);
    later.start();
    QVERIFY(later.process().waitForFinished(10000));
    QCOMPARE(later.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(later.process().exitCode(), 0);
    QCOMPARE(later.lines(), qtStartLines() + QStringList{HandOver});
    QTRY_COMPARE(next.lines(), qtStartLines() + windowLines() << Raised);
}

void StartupTest::racingStartsLeaveOne()
{
    testsupport::RuntimeDir runtime;
    QVERIFY(runtime.isValid());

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
    // A second "first" instance keeps running and this count short.
    QTRY_COMPARE_WITH_TIMEOUT(finished(), Starts - 1, 30000);

    for (auto &run : runs) {
        if (run->process().state() == QProcess::NotRunning) {
            QCOMPARE(run->process().exitStatus(), QProcess::NormalExit);
            QCOMPARE(run->process().exitCode(), 0);
            QCOMPARE(run->lines(), qtStartLines() + QStringList{HandOver});
        }
    }
    // The one left builds its window and stays, and every other start
    // handed over to it.
    QStringList handedOver = qtStartLines() + windowLines();
    for (int i = 1; i < Starts; ++i)
        handedOver << Raised;
    for (auto &run : runs) {
        if (run->process().state() != QProcess::NotRunning) {
            QVERIFY2(run->waitForWindow(), qPrintable(run->log()));
            QTRY_COMPARE(run->lines(), handedOver);
        }
    }
    QCOMPARE(finished(), Starts - 1);
}

void StartupTest::catalogues_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("lines");

    // Qt ships catalogues for both of these; the toolkit only for Chinese.
    QTest::newRow("zh_CN") << ToolLocale << windowLines();
    QTest::newRow("de_DE") << QStringLiteral("de_DE.UTF-8") << QStringList{SdkCatalogueFail} + windowLines();
    QTest::newRow("C") << QStringLiteral("C") << QStringList{QtCatalogueFail, SdkCatalogueFail} + windowLines();
}

void StartupTest::catalogues()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, lines);

    testsupport::RuntimeDir runtime;
    QVERIFY(runtime.isValid());
    QProcessEnvironment env;
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("LANG"), locale);
    ToolRun run(runtime, env);
    run.start();
    QVERIFY2(run.waitForWindow(), qPrintable(run.log()));

    // Catalogues come before the window, and a failed one does not stop it.
    QCOMPARE(run.lines(), qtStartLines(locale) + lines);
    QCOMPARE(run.process().state(), QProcess::Running);
}

void StartupTest::startsWithoutDesktopSchema()
{
    testsupport::RuntimeDir runtime;
    QVERIFY(runtime.isValid());
    // A machine without the desktop's style schema anywhere.
    QProcessEnvironment env;
    env.insert(QStringLiteral("GSETTINGS_SCHEMA_DIR"), QStringLiteral(UBEX_NO_SCHEMA_DIR));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral(UBEX_NO_SCHEMA_DIR));
    ToolRun run(runtime, env);
    run.start();
    QVERIFY2(run.waitForWindow(), qPrintable(run.log()));
    // Past the first pass of the event loop, where the labels apply their fonts.
    QTRY_VERIFY2(run.isIdle(), qPrintable(run.log()));
    // Not a line more than with the schema: not even GLib complains.
    QCOMPARE(run.lines(), qtStartLines() + windowLines());
}

void StartupTest::noDisplayToOpen_data()
{
    QTest::addColumn<bool>("x11");
    QTest::addColumn<QString>("wayland"); // WAYLAND_DISPLAY, in the runtime directory; empty: unset
    QTest::addColumn<bool>("deadSocket");
    QTest::addColumn<QStringList>("arguments"); // after the program's name
    QTest::addColumn<QString>("programName"); // argv[0]; empty: the tool's path
    // "@X@" stands for the X display. Empty: the start is Qt's, and the tool
    // comes up on the platform named in the arguments.
    QTest::addColumn<QString>("line");

    QTest::newRow("DISPLAY names no server") << true << QString() << false << QStringList() << QString()
                                            << QStringLiteral("critical Cannot open the display @X@");
    QTest::newRow("nor WAYLAND_DISPLAY a compositor")
        << true << QStringLiteral("wayland-ubex") << false << QStringList() << QString()
        << QStringLiteral("critical Cannot open the display @X@, nor the Wayland display wayland-ubex");
    // A socket is not a compositor: only one that answers is.
    QTest::newRow("a compositor's socket left behind")
        << true << QStringLiteral("wayland-ubex") << true << QStringList() << QString()
        << QStringLiteral("critical Cannot open the display @X@, nor the Wayland display wayland-ubex");
    QTest::newRow("Wayland's default socket left behind")
        << false << QString() << true << QStringList() << QString()
        << QStringLiteral("critical Cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set");

    // A platform named on the command line is Qt's to open, with one dash
    // or two, whatever DISPLAY says.
    QTest::newRow("-platform offscreen") << true << QString() << false
                                         << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")}
                                         << QString() << QString();
    QTest::newRow("--platform offscreen, after another option")
        << true << QStringLiteral("wayland-ubex") << false
        << QStringList{QStringLiteral("-reverse"), QStringLiteral("--platform"), QStringLiteral("offscreen")}
        << QString() << QString();
    // Other options, and the program's own name, choose nothing.
    QTest::newRow("another option of Qt's")
        << true << QString() << false << QStringList{QStringLiteral("-reverse"), QStringLiteral("-platformtheme")}
        << QString() << QStringLiteral("critical Cannot open the display @X@");
    QTest::newRow("a program named like the option")
        << true << QString() << false << QStringList() << QStringLiteral("-platform")
        << QStringLiteral("critical Cannot open the display @X@");
}

// Without a display to open Qt aborts the process, and tells the user to
// reinstall the program. The tool says which display it could not open
// instead, in one line, and ends as it always does.
void StartupTest::noDisplayToOpen()
{
    QFETCH(bool, x11);
    QFETCH(QString, wayland);
    QFETCH(bool, deadSocket);
    QFETCH(QStringList, arguments);
    QFETCH(QString, programName);
    QFETCH(QString, line);

    testsupport::RuntimeDir runtime;
    QVERIFY(runtime.isValid());
    const QString display = testsupport::unheldDisplay();
    QVERIFY(!display.isEmpty());
    if (deadSocket) {
        const QString name = wayland.isEmpty() ? QStringLiteral("wayland-0") : wayland;
        QVERIFY(leaveDeadSocket(runtime.qPath() + QLatin1Char('/') + name));
    }

    QProcessEnvironment env;
    if (x11)
        env.insert(QStringLiteral("DISPLAY"), display);
    if (!wayland.isEmpty())
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), wayland);
    if (!programName.isEmpty()) {
        // Where the tool's locale is not generated bash would say so; the
        // line comes before any catalogue.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    }
    ToolRun run(runtime, env);
    if (!x11)
        run.unsetEnvironment(QStringLiteral("DISPLAY"));
    if (wayland.isEmpty())
        run.unsetEnvironment(QStringLiteral("WAYLAND_DISPLAY"));
    // The platform left to Qt, as a user starts the tool.
    run.unsetEnvironment(QStringLiteral("QT_QPA_PLATFORM"));
    run.unsetEnvironment(QStringLiteral("WAYLAND_SOCKET"));
    if (programName.isEmpty()) {
        run.start(arguments);
    } else {
        // bash's exec gives the program the name it is told.
        run.process().start(QStringLiteral(UBEX_WITH_SYSTEM_FILES),
                            QStringList{run.system().path(), QStringLiteral("/bin/bash"), QStringLiteral("-c"),
                                        QStringLiteral("exec -a \"$0\" \"$@\""), programName,
                                        QStringLiteral(UBEX_TOOL_PATH)}
                                + arguments);
    }

    if (line.isEmpty()) {
        QVERIFY2(run.waitForWindow(), qPrintable(run.log()));
        QCOMPARE(run.lines(), qtStartLines() + windowLines());
        QCOMPARE(run.process().state(), QProcess::Running);
        return;
    }
    QVERIFY2(run.process().waitForFinished(10000), qPrintable(run.log()));
    QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process().exitCode(), 0);
    QCOMPARE(run.lines(), QStringList{QString(line).replace(QStringLiteral("@X@"), display)});
    QCOMPARE(run.otherText(), QByteArray());
}

// Wayland's client library refuses a socket path that leaves no room in
// sun_path for its terminating NUL, though the kernel connects to one that
// fills it: a compositor listening there is none that Qt can reach.
void StartupTest::waylandPathTooLongForItsClients()
{
    testsupport::RuntimeDir runtime;
    QVERIFY(runtime.isValid());
    const QString display = testsupport::unheldDisplay();
    QVERIFY(!display.isEmpty());
    const QByteArray dir = QFile::encodeName(runtime.qPath()) + '/';
    const int room = int(sizeof(sockaddr_un::sun_path)) - dir.size();
    QVERIFY(room > 0);
    const QByteArray name(room, 'w');
    const int listening = listenAt(dir + name);
    QVERIFY2(listening >= 0, strerror(errno));
    const auto closeListening = qScopeGuard([listening] { ::close(listening); });

    QProcessEnvironment env;
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QString::fromLatin1(name));
    ToolRun run(runtime, env);
    run.unsetEnvironment(QStringLiteral("QT_QPA_PLATFORM"));
    run.unsetEnvironment(QStringLiteral("WAYLAND_SOCKET"));
    run.start();

    QVERIFY2(run.process().waitForFinished(10000), qPrintable(run.log()));
    QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process().exitCode(), 0);
    QCOMPARE(run.lines(), QStringList{QStringLiteral("critical Cannot open the display %1, nor the Wayland display %2")
                                          .arg(display, QString::fromLatin1(name))});
}

QTEST_GUILESS_MAIN(StartupTest)
#include "tst_startup.moc"
