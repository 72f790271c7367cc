// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// pova::QtSingleApplication as its users meet it: real processes started
// side by side, a real rendezvous in a private runtime directory, real
// local sockets from well- and ill-behaved clients.

#include "probeprocess.h"
#include "singleappfixture.h"
#include "testmain.h"

#include <residentmemory.h>

#include <localpeer.h>

#include <QFileInfo>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <pwd.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using povatest::Probe;
using povatest::RuntimeDir;
using testsupport::residentKiB;

namespace {

using namespace povatest;

// How many descriptors this process has open.
qsizetype openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
}

// Holds the rendezvous's lock at @p path as a running instance does (the
// descriptor, or -1 when it cannot).
int holdLock(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A socket file at @p path that nobody listens on, as a crash leaves one.
bool leaveStaleSocket(const QString &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound && isSocketFile(path);
}

} // namespace

class SingleApplicationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void rendezvousLivesInRuntimeDir();
    void laterStartIgnoresErrnoLeftByClose();
    void laterStartMeetsAFailingSend_data();
    void laterStartMeetsAFailingSend();
    void laterStartHandsOver_data();
    void laterStartHandsOver();
    void unusableRuntimeDirIsNeverUsed_data();
    void unusableRuntimeDirIsNeverUsed();
    void laterStartWhileInstanceEndsBecomesFirst_data();
    void laterStartWhileInstanceEndsBecomesFirst();
    void crashedInstanceLeavesNothingBehind_data();
    void crashedInstanceLeavesNothingBehind();
    void simultaneousStartsElectOne();
    void laterStartWaitsForLateListener_data();
    void laterStartWaitsForLateListener();
    void unresponsiveInstanceDoesNotHoldUpLaterStart_data();
    void unresponsiveInstanceDoesNotHoldUpLaterStart();
    void misbehavingClientIsDropped_data();
    void misbehavingClientIsDropped();
    void messageTextEndsAtNul_data();
    void messageTextEndsAtNul();
    void idleClientsDoNotLockOutLaterStarts();
    void messageDuringModalBoxComesForwardAtOnce();
    void launchTravelsBesideText_data();
    void launchTravelsBesideText();
    void laterStartSendsItsLaunch();
    void laterStartLeavesOutBadFields_data();
    void laterStartLeavesOutBadFields();
    void withoutRuntimeDirNothingIsSent();
    void deepRuntimeDirKeepsNoDescriptor();
    void listenerThatGoesLeavesTheRendezvousFree();
    void laterStartFindingNobodyKeepsNoDescriptor_data();
    void laterStartFindingNobodyKeepsNoDescriptor();
    void runtimeDirTooDeepForSocketAddress_data();
    void runtimeDirTooDeepForSocketAddress();
    void listenerThatCannotListenSaysSo();
    void manyStartsWhileInstanceIsBusyAllGetThrough();

private:
    QString socketPath(const Probe &first) const;

    std::unique_ptr<RuntimeDir> m_runtime;
};

void SingleApplicationTest::init()
{
    m_runtime = std::make_unique<RuntimeDir>();
    QVERIFY(m_runtime->isValid());
}

void SingleApplicationTest::cleanup()
{
    m_runtime.reset();
}

QString SingleApplicationTest::socketPath(const Probe &first) const
{
    return povatest::socketPath(m_runtime->qPath(), first);
}

void SingleApplicationTest::rendezvousLivesInRuntimeDir()
{
    Probe first(m_runtime->qPath());
    QVERIFY(startFirst(first));
    const QString id = first.value(QStringLiteral("id"));
    QVERIFY2(id.startsWith(QLatin1String("singleapp_probe-")), qPrintable(id));

    // The lock and the socket, nothing else, and nowhere else.
    QCOMPARE(m_runtime->entries(QStringLiteral("*")),
             QStringList({id + QLatin1String(".lock"), id + QLatin1String(".socket")}));
    QVERIFY(isSocketFile(socketPath(first)));
    // Neither the directory nor the socket lets anyone else in.
    QCOMPARE(modeOf(m_runtime->qPath()), mode_t(0700));
    QCOMPARE(modeOf(socketPath(first)) & 0077, mode_t(0));
    QCOMPARE(modeOf(QDir(m_runtime->qPath()).filePath(id + QLatin1String(".lock"))) & 0077, mode_t(0));

    // An orderly end takes its socket away with it.
    first.command(QStringLiteral("quit"));
    QVERIFY(first.waitForFinished());
    QCOMPARE(first.process().exitCode(), 0);
    QVERIFY(!QFileInfo::exists(socketPath(first)));
}

// The lock decides who is first. A C library may change errno in a close()
// that succeeds; the later start must still know the lock was taken, or it
// would set itself up as a second first instance.
void SingleApplicationTest::laterStartIgnoresErrnoLeftByClose()
{
    Probe first(m_runtime->qPath());
    QVERIFY(startFirst(first));
    const QString socket = socketPath(first);
    struct stat before {};
    QCOMPARE(::lstat(QFile::encodeName(socket).constData(), &before), 0);

    Probe later(m_runtime->qPath());
    preload(later, QStringLiteral(POVA_CLOSECLOBBER_PATH));
    QVERIFY(startLater(later, QStringLiteral("second")));
    QVERIFY(QTest::qWaitFor([&] { return !first.messages().isEmpty(); }));
    QCOMPARE(first.messages(), QStringList{QStringLiteral("second")});

    // The first instance's socket is the one it made, not a replacement.
    struct stat after {};
    QCOMPARE(::lstat(QFile::encodeName(socket).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
}

void SingleApplicationTest::laterStartMeetsAFailingSend_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("delivered");
    // Sent again after the interruption.
    QTest::newRow("interrupted") << QStringLiteral("interrupted") << true;
    // Given up at once, with the system's word for it, never tried forever.
    QTest::newRow("listener hung up") << QStringLiteral("broken") << false;
}

void SingleApplicationTest::laterStartMeetsAFailingSend()
{
    QFETCH(QString, fault);
    QFETCH(bool, delivered);

    Probe first(m_runtime->qPath());
    QVERIFY(startFirst(first));

    Probe later(m_runtime->qPath());
    preload(later, QStringLiteral(POVA_SENDFAULT_PATH));
    later.setEnvironment(QStringLiteral("POVA_SEND_FAULT"), fault);
    later.start({QStringLiteral("--message"), QStringLiteral("second")});
    QVERIFY2(later.waitForFinished(LaterStartTimeoutMs + 5000), later.diagnostics().constData());
    QCOMPARE(later.process().exitStatus(), QProcess::NormalExit);
    if (delivered) {
        QVERIFY2(later.has(QStringLiteral("handover ok")), later.diagnostics().constData());
        QVERIFY(QTest::qWaitFor([&] { return !first.messages().isEmpty(); }));
        QCOMPARE(first.messages(), QStringList{QStringLiteral("second")});
    } else {
        QVERIFY2(later.has(QStringLiteral("handover failed")), later.diagnostics().constData());
        // The system's word, not the time running out.
        QVERIFY2(later.otherText().contains(": Broken pipe"), later.diagnostics().constData());
        QVERIFY(first.sync());
        QVERIFY(first.messages().isEmpty());
    }
}

void SingleApplicationTest::laterStartHandsOver_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("deliverable");

    const int limit = pova::LocalPeer::MaxMessageBytes;
    QTest::newRow("plain") << QStringLiteral("hello") << true;
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("non-latin") << QStringLiteral("Grüße – 你好 ✓") << true;
    QTest::newRow("several lines") << QStringLiteral("first\nsecond\n") << true;
    QTest::newRow("largest allowed") << QString(limit, QLatin1Char('m')) << true;
    QTest::newRow("one byte too long") << QString(limit + 1, QLatin1Char('m')) << false;
}

void SingleApplicationTest::laterStartHandsOver()
{
    QFETCH(QString, message);
    QFETCH(bool, deliverable);

    Probe first(m_runtime->qPath());
    QVERIFY(startFirst(first));

    Probe later(m_runtime->qPath());
    if (deliverable) {
        QVERIFY(startLater(later, message));
        QVERIFY2(QTest::qWaitFor([&] { return !first.messages().isEmpty(); }), first.diagnostics().constData());
        QCOMPARE(first.messages(), QStringList{message});
        return;
    }

    // Refused before anything is sent: the later start says so, and the
    // running instance hears nothing of it.
    later.start({QStringLiteral("--message"), message});
    QVERIFY(later.waitForFinished());
    QVERIFY2(later.has(QStringLiteral("handover failed")), later.diagnostics().constData());
    QCOMPARE(later.process().exitCode(), 1);
    Probe next(m_runtime->qPath());
    QVERIFY(startLater(next, QStringLiteral("next")));
    QVERIFY(QTest::qWaitFor([&] { return !first.messages().isEmpty(); }));
    QCOMPARE(first.messages(), QStringList{QStringLiteral("next")});
}

void SingleApplicationTest::unusableRuntimeDirIsNeverUsed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("taken");

    const int all = int(fallbackNames().size());
    // Whoever owns a directory, or may enter it, could block us or listen
    // in our place. Another user's: tst_pova_singleapplication_root.
    QTest::newRow("a file") << QStringLiteral("file") << QString() << 0;
    QTest::newRow("our directory open to others") << QStringLiteral("open") << QString() << 0;
    QTest::newRow("unset") << QStringLiteral("unset") << QString() << 0;
    // A link may lead anywhere: never followed, even to a folder of ours.
    QTest::newRow("unset, Qt's fallback a link") << QStringLiteral("unset") << QStringLiteral("link") << 1;
    QTest::newRow("unset, Qt's fallback open to others") << QStringLiteral("unset") << QStringLiteral("open") << 1;
    QTest::newRow("a file, two fallbacks open to others") << QStringLiteral("file") << QStringLiteral("open") << 2;
    QTest::newRow("unset, every fallback a link") << QStringLiteral("unset") << QStringLiteral("link") << all;
    QTest::newRow("a file, every fallback open to others") << QStringLiteral("file") << QStringLiteral("open") << all;
    QTest::newRow("through a looping link, every fallback a link") << QStringLiteral("loop") << QStringLiteral("link")
                                                                   << all;
}

void SingleApplicationTest::unusableRuntimeDirIsNeverUsed()
{
    QFETCH(QString, kind);
    QFETCH(QString, how);
    QFETCH(int, taken);
    povatest::checkUnusableRuntimeDir(m_runtime->qPath(), kind, how, taken);
}

void SingleApplicationTest::laterStartWhileInstanceEndsBecomesFirst_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("its last window closed") << QStringLiteral("close-window");
    QTest::newRow("told to quit") << QStringLiteral("quit");
}

// An instance whose event loop has ended is on its way out, however long
// its window and the rest take to go: a start made meanwhile must not hand
// over to it (its message would never be read, and no window would show),
// but become the first instance itself. The ending instance is held in
// that moment until the later start has decided.
void SingleApplicationTest::laterStartWhileInstanceEndsBecomesFirst()
{
    QFETCH(QString, end);

    Probe ending(m_runtime->qPath());
    ending.start({QStringLiteral("--hold-at-end")});
    QVERIFY2(ending.waitForValue(QStringLiteral("ready")), ending.diagnostics().constData());
    ending.command(end);
    QVERIFY2(ending.waitForLine(QStringLiteral("ended")), ending.diagnostics().constData());

    Probe later(m_runtime->qPath());
    later.start({QStringLiteral("--message"), QStringLiteral("while it ends")});
    QVERIFY2(later.waitForValue(QStringLiteral("ready")), later.diagnostics().constData());
    QVERIFY(!later.has(QStringLiteral("handover ok")));
    // It met the ending instance, not the folder it left.
    QVERIFY(ending.isRunning());
    QCOMPARE(ending.messages(), QStringList());

    ending.command(QString());
    QVERIFY(ending.waitForFinished());
    QCOMPARE(ending.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(ending.process().exitCode(), 0);
    // Its end took nothing of the new instance's.
    QVERIFY(isSocketFile(socketPath(later)));
    Probe next(m_runtime->qPath());
    QVERIFY(startLater(next, QStringLiteral("to the new one")));
    QVERIFY(QTest::qWaitFor([&] { return !later.messages().isEmpty(); }));
    QCOMPARE(later.messages(), QStringList{QStringLiteral("to the new one")});
}

void SingleApplicationTest::crashedInstanceLeavesNothingBehind_data()
{
    QTest::addColumn<bool>("withChild");
    QTest::newRow("alone") << false;
    // A program it launched lives on and must not inherit the lock.
    QTest::newRow("with a child that outlives it") << true;
}

void SingleApplicationTest::crashedInstanceLeavesNothingBehind()
{
    QFETCH(bool, withChild);

    auto crashed = std::make_unique<Probe>(m_runtime->qPath());
    QVERIFY(startFirst(*crashed));
    const QString socket = socketPath(*crashed);

    qint64 child = 0;
    if (withChild) {
        crashed->command(QStringLiteral("spawn"));
        QVERIFY(crashed->waitForValue(QStringLiteral("spawned")));
        child = crashed->value(QStringLiteral("spawned")).toLongLong();
        QVERIFY(child > 0);
        QVERIFY(processExists(child));
    }
    auto endChild = qScopeGuard([child] {
        if (child > 0)
            ::kill(pid_t(child), SIGKILL);
    });

    crashed->process().kill();
    QVERIFY(crashed->waitForFinished());
    QCOMPARE(crashed->process().exitStatus(), QProcess::CrashExit);
    // The crash left its socket file; that is what the next start must cope with.
    QVERIFY(isSocketFile(socket));
    if (withChild)
        QVERIFY(processExists(child));

    Probe next(m_runtime->qPath());
    QVERIFY(startFirst(next));
    QCOMPARE(next.value(QStringLiteral("id")), crashed->value(QStringLiteral("id")));

    Probe later(m_runtime->qPath());
    QVERIFY(startLater(later, QStringLiteral("after the crash")));
    QVERIFY(QTest::qWaitFor([&] { return !next.messages().isEmpty(); }));
    QCOMPARE(next.messages(), QStringList{QStringLiteral("after the crash")});
}

void SingleApplicationTest::simultaneousStartsElectOne()
{
    constexpr int Starts = 20;
    std::vector<std::unique_ptr<Probe>> probes;
    for (int i = 0; i < Starts; ++i)
        probes.push_back(std::make_unique<Probe>(m_runtime->qPath()));
    for (int i = 0; i < Starts; ++i)
        probes[size_t(i)]->start(
            {QStringLiteral("--on-go"), QStringLiteral("--message"), QStringLiteral("start %1").arg(i)});
    // All set up and waiting, then all let go together: they race for real.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return std::all_of(probes.begin(), probes.end(),
                               [](const auto &p) { return !p->value(QStringLiteral("id")).isNull() || !p->isRunning(); });
        },
        30000));
    for (const auto &probe : probes)
        probe->command(QStringLiteral("go"));

    auto running = [&] {
        return int(std::count_if(probes.begin(), probes.end(), [](const auto &p) { return p->isRunning(); }));
    };
    QVERIFY2(QTest::qWaitFor([&] { return running() <= 1; }, 30000), qPrintable(QString::number(running())));
    QCOMPARE(running(), 1);

    Probe *first = nullptr;
    QStringList expected;
    for (int i = 0; i < Starts; ++i) {
        Probe *probe = probes[size_t(i)].get();
        if (probe->isRunning()) {
            first = probe;
            continue;
        }
        QVERIFY2(probe->has(QStringLiteral("handover ok")), probe->diagnostics().constData());
        QCOMPARE(probe->process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe->process().exitCode(), 0);
        expected.append(QStringLiteral("start %1").arg(i));
    }
    QVERIFY(first);
    QVERIFY2(first->waitForValue(QStringLiteral("ready")), first->diagnostics().constData());

    // Handing over means arriving: every other start's message, once.
    QVERIFY2(QTest::qWaitFor([&] { return first->messages().size() >= Starts - 1; }),
             first->diagnostics().constData());
    QVERIFY(first->sync());
    QStringList received = first->messages();
    received.sort();
    expected.sort();
    QCOMPARE(received, expected);
}

void SingleApplicationTest::laterStartWaitsForLateListener_data()
{
    QTest::addColumn<bool>("staleSocket");
    QTest::newRow("no socket yet") << false;
    QTest::newRow("stale socket of a crashed holder") << true;
}

// The first instance takes the lock a moment before it listens. No real
// process can be held in that moment, so the test plays the first instance:
// it holds the lock, lets the later start find no listener, then listens
// with the library's own peer.
void SingleApplicationTest::laterStartWaitsForLateListener()
{
    QFETCH(bool, staleSocket);

    Probe idProbe(m_runtime->qPath());
    idProbe.start({QStringLiteral("--id-only")});
    QVERIFY(idProbe.waitForFinished());
    const QString id = idProbe.value(QStringLiteral("id"));
    QVERIFY(!id.isEmpty());
    // Being constructed, the probe took part in the election: its lock file
    // stays, its socket went with its orderly end.
    QCOMPARE(m_runtime->entries(QStringLiteral("*")), QStringList{id + QLatin1String(".lock")});

    const QDir dir(m_runtime->qPath());
    int lockFd = holdLock(dir.filePath(id + QLatin1String(".lock")));
    QVERIFY(lockFd >= 0);
    auto closeLock = qScopeGuard([&lockFd] {
        if (lockFd >= 0)
            ::close(lockFd);
    });
    if (staleSocket)
        QVERIFY(leaveStaleSocket(dir.filePath(id + QLatin1String(".socket"))));

    Probe later(m_runtime->qPath());
    later.start({QStringLiteral("--message"), QStringLiteral("late")});
    QVERIFY(later.waitForValue(QStringLiteral("id")));

    std::unique_ptr<pova::LocalPeer> listener;
    std::unique_ptr<QSignalSpy> received;
    // Well inside the later start's patience, but long after it found
    // nobody listening.
    QTimer listenLate;
    listenLate.setSingleShot(true);
    connect(&listenLate, &QTimer::timeout, this, [&] {
        ::close(lockFd);
        lockFd = -1;
        listener = std::make_unique<pova::LocalPeer>(m_runtime->qPath(), id);
        received = std::make_unique<QSignalSpy>(listener.get(), &pova::LocalPeer::messageReceived);
    });
    listenLate.start(LaterStartTimeoutMs / 5);

    QVERIFY2(later.waitForFinished(LaterStartTimeoutMs + 5000), later.diagnostics().constData());
    QVERIFY2(later.has(QStringLiteral("handover ok")), later.diagnostics().constData());
    QCOMPARE(later.process().exitCode(), 0);
    QVERIFY(listener);
    QVERIFY(!listener->isClient());
    QVERIFY(QTest::qWaitFor([&] { return !received->isEmpty(); }));
    QCOMPARE(received->size(), 1);
    QCOMPARE(received->at(0).at(0).toString(), QStringLiteral("late"));
}

void SingleApplicationTest::unresponsiveInstanceDoesNotHoldUpLaterStart_data()
{
    QTest::addColumn<bool>("stopped");
    QTest::newRow("stopped") << true;
    QTest::newRow("hung") << false;
}

void SingleApplicationTest::unresponsiveInstanceDoesNotHoldUpLaterStart()
{
    QFETCH(bool, stopped);

    Probe first(m_runtime->qPath());
    QVERIFY(startFirst(first));
    const pid_t pid = pid_t(first.pid());
    QVERIFY(pid > 0);
    if (stopped) {
        QCOMPARE(::kill(pid, SIGSTOP), 0);
    } else {
        // Busy for longer than any later start waits, and back well before
        // the test stops waiting for the later start: one that waited for
        // the instance would end, but after the instance came back.
        first.command(QStringLiteral("hang %1").arg(LaterStartTimeoutMs + 5000));
        QVERIFY(first.waitForLine(QStringLiteral("hung")));
    }
    auto resume = qScopeGuard([pid] { ::kill(pid, SIGCONT); });

    Probe later(m_runtime->qPath());
    later.start({QStringLiteral("--message"), QStringLiteral("while away")});
    // Gives up or gets through on its own, never hangs: it has ended while
    // the instance still does not answer (stopped until the test resumes
    // it, or hung for longer than a later start waits), not once the
    // instance has come back.
    QVERIFY2(later.waitForFinished(LaterStartTimeoutMs + 10000), later.diagnostics().constData());
    QVERIFY2(!first.has(QStringLiteral("unhung")), qPrintable(first.lines().join(QLatin1Char('\n'))));
    QCOMPARE(later.process().exitStatus(), QProcess::NormalExit);
    QVERIFY2(later.has(QStringLiteral("handover ok")) || later.has(QStringLiteral("handover failed")),
             later.diagnostics().constData());
    QVERIFY(later.value(QStringLiteral("ready")).isNull());

    if (stopped) {
        // Whatever got through is read once the instance runs again.
        QCOMPARE(::kill(pid, SIGCONT), 0);
        QVERIFY(first.sync());
        if (later.has(QStringLiteral("handover ok"))) {
            QVERIFY(QTest::qWaitFor([&] { return !first.messages().isEmpty(); }));
            QCOMPARE(first.messages(), QStringList{QStringLiteral("while away")});
        }
    } else {
        first.process().kill();
        QVERIFY(first.waitForFinished());
    }
}

void SingleApplicationTest::misbehavingClientIsDropped_data()
{
    QTest::addColumn<QByteArray>("opening");
    QTest::addColumn<bool>("endless");
    // Whether it only ends when the instance runs out of patience.
    QTest::addColumn<bool>("lingers");

    QTest::newRow("says nothing") << QByteArray() << false << true;
    QTest::newRow("garbage") << QByteArrayLiteral("GET / HTTP/1.1\r\nHost: x\r\n\r\n") << false << false;
    QTest::newRow("half a header") << QByteArrayLiteral("POV") << false << true;
    QTest::newRow("absurd length") << frameHeader(0xffffffffu) << false << false;
    QTest::newRow("length just over the limit") << frameHeader(pova::LocalPeer::MaxMessageBytes + 1) << false << false;
    QTest::newRow("never finishes its message") << frameHeader(100) + QByteArrayLiteral("only a part") << false
                                                << true;
    QTest::newRow("endless garbage") << QByteArrayLiteral("xxxxxxxx") << true << false;
    QTest::newRow("endless message") << frameHeader(pova::LocalPeer::MaxMessageBytes) << true << false;
    QTest::newRow("endless stream after an absurd length") << frameHeader(0xffffffffu) << true << false;
}

void SingleApplicationTest::misbehavingClientIsDropped()
{
    QFETCH(QByteArray, opening);
    QFETCH(bool, endless);
    QFETCH(bool, lingers);

    Probe first(m_runtime->qPath());
    QVERIFY(startFirst(first));
    const qint64 residentBefore = residentKiB(first.pid());
    QVERIFY(residentBefore > 0);

    qint64 accepted = 0;
    QLocalSocket bad;
    connect(&bad, &QLocalSocket::bytesWritten, &bad, [&accepted](qint64 bytes) { accepted += bytes; });
    bad.connectToServer(socketPath(first));
    QVERIFY2(bad.waitForConnected(5000), qPrintable(bad.errorString()));
    bad.write(opening);
    QVERIFY(bad.waitForBytesWritten(5000) || opening.isEmpty());
    if (lingers) {
        // Nothing in the instance waits for it: it answers at once, long
        // before it gives up on the client.
        QVERIFY(first.sync());
        QCOMPARE(bad.state(), QLocalSocket::ConnectedState);
    }

    // Written as fast as the other side takes it: a reader without limits
    // would take it all.
    constexpr qint64 Plenty = 256 * 1024 * 1024;
    const QByteArray chunk(1024 * 1024, 'x');
    const bool dropped = QTest::qWaitFor(
        [&] {
            if (bad.state() != QLocalSocket::ConnectedState)
                return true;
            if (endless && accepted < Plenty && bad.bytesToWrite() < chunk.size())
                bad.write(chunk);
            return false;
        },
        pova::LocalPeer::IdleDropMs + 8000);
    QVERIFY2(dropped, qPrintable(QStringLiteral("still connected after %1 bytes").arg(accepted)));
    if (endless) {
        QVERIFY2(accepted < 8 * 1024 * 1024, qPrintable(QString::number(accepted)));
        QVERIFY2(residentKiB(first.pid()) - residentBefore < 16 * 1024,
                 qPrintable(QStringLiteral("%1 KiB -> %2 KiB").arg(residentBefore).arg(residentKiB(first.pid()))));
    }

    // The instance is unharmed and still hears a proper start.
    QVERIFY(first.sync());
    Probe later(m_runtime->qPath());
    QVERIFY(startLater(later, QStringLiteral("after the bad one")));
    QVERIFY(QTest::qWaitFor([&] { return first.messages().contains(QStringLiteral("after the bad one")); }));
    // A complete frame followed by more is one message; anything else is none.
    const QStringList expected = opening == frameHeader(pova::LocalPeer::MaxMessageBytes)
        ? QStringList{QString(pova::LocalPeer::MaxMessageBytes, QLatin1Char('x')), QStringLiteral("after the bad one")}
        : QStringList{QStringLiteral("after the bad one")};
    QCOMPARE(first.messages(), expected);
}

void SingleApplicationTest::messageTextEndsAtNul_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("message");

    QTest::newRow("UTF-8") << QByteArray("Grüße 你好") << QStringLiteral("Grüße 你好");
    QTest::newRow("NUL ends the text") << QByteArray("ab\0cd", 5) << QStringLiteral("ab");
    QTest::newRow("NUL first") << QByteArray("\0ab", 3) << QString();
    QTest::newRow("invalid UTF-8") << QByteArray("a\xff" "z")
                                   << QString(QStringLiteral("a") + QChar(0xfffd) + QStringLiteral("z"));
}

// A frame's bytes as another program may send them: what the running
// instance hears is the UTF-8 text before the first NUL byte.
void SingleApplicationTest::messageTextEndsAtNul()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, message);

    Probe first(m_runtime->qPath());
    QVERIFY(startFirst(first));

    QLocalSocket client;
    client.connectToServer(socketPath(first));
    QVERIFY2(client.waitForConnected(5000), qPrintable(client.errorString()));
    client.write(frameHeader(quint32(payload.size())) + payload);
    QVERIFY(client.waitForBytesWritten(5000));
    QVERIFY2(QTest::qWaitFor([&] { return !first.messages().isEmpty(); }), first.diagnostics().constData());
    QCOMPARE(first.messages(), QStringList{message});
}

void SingleApplicationTest::launchTravelsBesideText_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QByteArray>("startupId");

#define FRAME(text) QByteArray(text, int(sizeof text) - 1)
    QTest::newRow("text alone") << FRAME("is running") << QStringLiteral("is running") << QByteArray() << QByteArray();
    QTest::newRow("text and token") << FRAME("is running\0activation-token=sway-1_abc\0")
                                    << QStringLiteral("is running") << QByteArrayLiteral("sway-1_abc") << QByteArray();
    QTest::newRow("token after another field") << FRAME("is running\0colour=red\0activation-token=t9\0")
                                               << QStringLiteral("is running") << QByteArrayLiteral("t9")
                                               << QByteArray();
    QTest::newRow("token with a space") << FRAME("is running\0activation-token=a b\0")
                                        << QStringLiteral("is running") << QByteArray() << QByteArray();
    QTest::newRow("empty token") << FRAME("is running\0activation-token=\0") << QStringLiteral("is running")
                                 << QByteArray() << QByteArray();
    QTest::newRow("token without the text") << FRAME("\0activation-token=t\0") << QString()
                                            << QByteArrayLiteral("t") << QByteArray();
    QTest::newRow("startup ID") << FRAME("is running\0startup-id=menu-42_TIME1234\0")
                                << QStringLiteral("is running") << QByteArray()
                                << QByteArrayLiteral("menu-42_TIME1234");
    QTest::newRow("token and startup ID") << FRAME("is running\0startup-id=s_TIME9\0activation-token=t\0")
                                          << QStringLiteral("is running") << QByteArrayLiteral("t")
                                          << QByteArrayLiteral("s_TIME9");
    QTest::newRow("startup ID with a control byte") << FRAME("is running\0startup-id=a\tb\0")
                                                    << QStringLiteral("is running") << QByteArray() << QByteArray();
    QTest::newRow("startup ID beyond ASCII") << FRAME("is running\0startup-id=caf\xc3\xa9\0")
                                             << QStringLiteral("is running") << QByteArray() << QByteArray();
    const QByteArray longest(pova::Launch::MaxFieldBytes, 'x');
    QTest::newRow("startup ID at the length limit")
        << FRAME("is running\0startup-id=") + longest + '\0'
        << QStringLiteral("is running") << QByteArray() << longest;
    QTest::newRow("startup ID one byte too long")
        << FRAME("is running\0startup-id=") + longest + FRAME("y\0")
        << QStringLiteral("is running") << QByteArray() << QByteArray();
    QTest::newRow("token one byte too long")
        << FRAME("is running\0activation-token=") + longest + FRAME("y\0")
        << QStringLiteral("is running") << QByteArray() << QByteArray();
    QTest::newRow("startup ID with DEL") << FRAME("is running\0startup-id=a\x7f" "b\0")
                                         << QStringLiteral("is running") << QByteArray() << QByteArray();
    // Without a NUL byte the frame is text alone, whatever the text says.
    QTest::newRow("no NUL, text like a field") << FRAME("activation-token=t")
                                               << QStringLiteral("activation-token=t") << QByteArray() << QByteArray();
    QTest::newRow("no NUL, text like a startup ID") << FRAME("startup-id=s_TIME1")
                                                    << QStringLiteral("startup-id=s_TIME1") << QByteArray()
                                                    << QByteArray();
#undef FRAME
}

// The token and the startup ID ride after the text's NUL byte, where a peer
// that knows nothing of them stops reading (see messageTextEndsAtNul).
void SingleApplicationTest::launchTravelsBesideText()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, message);
    QFETCH(QByteArray, token);
    QFETCH(QByteArray, startupId);

    pova::LocalPeer listener(m_runtime->qPath(), QStringLiteral("token-test"));
    QVERIFY(!listener.isClient());
    QSignalSpy received(&listener, &pova::LocalPeer::messageReceived);
    QLocalSocket client;
    client.connectToServer(QDir(m_runtime->qPath()).filePath(QStringLiteral("token-test.socket")));
    QVERIFY2(client.waitForConnected(5000), qPrintable(client.errorString()));
    client.write(frameHeader(quint32(payload.size())) + payload);
    QVERIFY(client.waitForBytesWritten(5000));
    // The instance says which field it left out, and why; an empty field
    // is no field, and text without a NUL byte has none.
    const QHash<QByteArray, QString> leftOut = {
        {"token with a space", QStringLiteral("activation-token of 3 bytes is left out: not printable")},
        {"startup ID with a control byte", QStringLiteral("startup-id of 3 bytes is left out: not printable")},
        {"startup ID beyond ASCII", QStringLiteral("startup-id of 5 bytes is left out: not printable")},
        {"startup ID with DEL", QStringLiteral("startup-id of 3 bytes is left out: not printable")},
        {"startup ID one byte too long", QStringLiteral("startup-id of 513 bytes is left out: longer")},
        {"token one byte too long", QStringLiteral("activation-token of 513 bytes is left out: longer")},
    };
    const QString warning = leftOut.value(QTest::currentDataTag());
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    QVERIFY(received.wait(5000));
    QCOMPARE(received.at(0).at(0).toString(), message);
    const auto launch = received.at(0).at(1).value<pova::Launch>();
    QCOMPARE(launch.activationToken, token);
    QCOMPARE(launch.startupId, startupId);
}

// What a later start sends beside its text reaches the running instance.
void SingleApplicationTest::laterStartSendsItsLaunch()
{
    pova::LocalPeer listener(m_runtime->qPath(), QStringLiteral("token-test"));
    QSignalSpy received(&listener, &pova::LocalPeer::messageReceived);
    pova::LocalPeer later(m_runtime->qPath(), QStringLiteral("token-test"));
    QVERIFY(later.isClient());
    const pova::Launch sent{QByteArrayLiteral("launcher_42"), QByteArrayLiteral("menu-7_TIME99")};
    QVERIFY(later.sendMessage(QStringLiteral("is running"), LaterStartTimeoutMs, sent));
    QVERIFY(received.wait(5000));
    QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("is running"));
    const auto launch = received.at(0).at(1).value<pova::Launch>();
    QCOMPARE(launch.activationToken, sent.activationToken);
    QCOMPARE(launch.startupId, sent.startupId);
}

void SingleApplicationTest::laterStartLeavesOutBadFields_data()
{
    QTest::addColumn<pova::Launch>("launch");
    QTest::addColumn<pova::Launch>("arrives");
    QTest::addColumn<QString>("why");

    const QByteArray token = QByteArrayLiteral("launcher_42");
    const QByteArray id = QByteArrayLiteral("menu-7_TIME99");
    // Longer than the whole frame may be: sent as it was, it would cost the
    // text its hand-over.
    const QByteArray huge(70000, 'x');
    const QByteArray tooLong(600, 'x');
    const QByteArray withDel("menu\x7f" "7_TIME99");
    QTest::newRow("a 70,000-byte startup ID") << pova::Launch{token, huge} << pova::Launch{token, {}}
                                              << QStringLiteral("startup-id of 70000 bytes is left out of the hand-over: longer");
    QTest::newRow("a 600-byte startup ID") << pova::Launch{token, tooLong} << pova::Launch{token, {}}
                                           << QStringLiteral("startup-id of 600 bytes.*longer");
    QTest::newRow("a 70,000-byte token") << pova::Launch{huge, id} << pova::Launch{{}, id}
                                         << QStringLiteral("activation-token of 70000 bytes.*longer");
    QTest::newRow("a startup ID with DEL") << pova::Launch{token, withDel} << pova::Launch{token, {}}
                                           << QStringLiteral("startup-id of 13 bytes.*not printable");
    QTest::newRow("a token with a space") << pova::Launch{QByteArrayLiteral("a b"), id} << pova::Launch{{}, id}
                                          << QStringLiteral("activation-token of 3 bytes.*not printable");
    QTest::newRow("both sane") << pova::Launch{token, id} << pova::Launch{token, id} << QString();
}

// The later start applies the running instance's rules itself: a field
// the instance would refuse stays behind, the start says so, and the text
// and every sane field still arrive.
void SingleApplicationTest::laterStartLeavesOutBadFields()
{
    QFETCH(pova::Launch, launch);
    QFETCH(pova::Launch, arrives);
    QFETCH(QString, why);

    pova::LocalPeer listener(m_runtime->qPath(), QStringLiteral("field-test"));
    QSignalSpy received(&listener, &pova::LocalPeer::messageReceived);
    pova::LocalPeer later(m_runtime->qPath(), QStringLiteral("field-test"));
    QVERIFY(later.isClient());
    if (!why.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(why));
    QVERIFY(later.sendMessage(QStringLiteral("is running"), LaterStartTimeoutMs, launch));
    QVERIFY(received.wait(5000));
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("is running"));
    const auto got = received.at(0).at(1).value<pova::Launch>();
    QCOMPARE(got.activationToken, arrives.activationToken);
    QCOMPARE(got.startupId, arrives.startupId);
}

// Without a runtime directory there is no rendezvous: every start runs
// alone, and a message has nowhere to go, which the sender is told.
void SingleApplicationTest::withoutRuntimeDirNothingIsSent()
{
    pova::LocalPeer alone(QString(), QStringLiteral("alone"));
    QVERIFY(!alone.isClient());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Cannot hand over .*: no runtime directory")));
    QVERIFY(!alone.sendMessage(QStringLiteral("to nobody"), LaterStartTimeoutMs));
}

// The folder's descriptor that stands in for a socket path too long for an
// address lives as long as one connect or listen, not longer.
void SingleApplicationTest::deepRuntimeDirKeepsNoDescriptor()
{
    QString deep = m_runtime->qPath();
    while (deep.size() < 200)
        deep += QLatin1String("/a-rather-long-folder-name");
    QVERIFY(QDir().mkpath(deep));

    pova::LocalPeer listener(deep, QStringLiteral("deep"));
    QVERIFY(!listener.isClient());
    QSignalSpy received(&listener, &pova::LocalPeer::messageReceived);
    const qsizetype before = openDescriptors();
    constexpr int Sends = 20;
    for (int i = 0; i < Sends; ++i) {
        pova::LocalPeer later(deep, QStringLiteral("deep"));
        QVERIFY(later.sendMessage(QStringLiteral("start %1").arg(i), LaterStartTimeoutMs));
    }
    QTRY_COMPARE(received.size(), Sends);
    QCOMPARE(openDescriptors(), before);
}

// A listener that goes takes its lock with it, even where the process
// lives on: the next peer of the same process is the first instance again,
// not a later start that waits for nobody.
void SingleApplicationTest::listenerThatGoesLeavesTheRendezvousFree()
{
    const qsizetype before = openDescriptors();
    for (int round = 0; round < 3; ++round) {
        pova::LocalPeer listener(m_runtime->qPath(), QStringLiteral("again"));
        QVERIFY2(!listener.isClient(), qPrintable(QStringLiteral("round %1").arg(round)));
    }
    QCOMPARE(openDescriptors(), before);
}

void SingleApplicationTest::laterStartFindingNobodyKeepsNoDescriptor_data()
{
    QTest::addColumn<bool>("staleSocket");
    QTest::newRow("no socket yet") << false;
    QTest::newRow("socket left by a crash") << true;
}

// A later start whose instance holds the lock but never listens tries
// again and again until its time is up; each try's socket goes with it.
void SingleApplicationTest::laterStartFindingNobodyKeepsNoDescriptor()
{
    QFETCH(bool, staleSocket);

    const QDir dir(m_runtime->qPath());
    const int lockFd = holdLock(dir.filePath(QStringLiteral("nobody.lock")));
    QVERIFY(lockFd >= 0);
    auto closeLock = qScopeGuard([lockFd] { ::close(lockFd); });
    if (staleSocket)
        QVERIFY(leaveStaleSocket(dir.filePath(QStringLiteral("nobody.socket"))));

    pova::LocalPeer later(m_runtime->qPath(), QStringLiteral("nobody"));
    QVERIFY(later.isClient());
    const qsizetype before = openDescriptors();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Cannot hand over .*: nobody answered within")));
    QVERIFY(!later.sendMessage(QStringLiteral("to nobody"), 500));
    QCOMPARE(openDescriptors(), before);
}

void SingleApplicationTest::runtimeDirTooDeepForSocketAddress_data()
{
    // How long the socket's path is: an address holds 107 bytes and its NUL.
    QTest::addColumn<int>("socketPathBytes");
    QTest::newRow("107 bytes, the longest that fits") << 107;
    QTest::newRow("108 bytes, one too many") << 108;
    QTest::newRow("250 bytes") << 250;
}

// A runtime directory deeper than a socket's address can hold: both
// starts reach the socket through the directory's descriptor, and the
// hand-over works as anywhere else.
void SingleApplicationTest::runtimeDirTooDeepForSocketAddress()
{
    QFETCH(int, socketPathBytes);

    Probe idOnly(m_runtime->qPath());
    idOnly.start({QStringLiteral("--id-only")});
    QVERIFY(idOnly.waitForFinished());
    const int nameBytes = int(idOnly.value(QStringLiteral("id")).size() + qstrlen(".socket"));
    QString deep = m_runtime->qPath();
    const int dirBytes = socketPathBytes - nameBytes - 1;
    while (deep.size() + 1 < dirBytes)
        deep += QLatin1Char('/') + QString(qMin(40, dirBytes - int(deep.size()) - 1), QLatin1Char('d'));
    QCOMPARE(deep.size(), dirBytes);
    QVERIFY(QDir().mkpath(deep));
    QVERIFY(QFile::setPermissions(deep, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    Probe first(deep);
    QVERIFY(startFirst(first));
    const QString socket = QDir(deep).filePath(first.value(QStringLiteral("id")) + QLatin1String(".socket"));
    QVERIFY2(isSocketFile(socket), qPrintable(socket));
    QCOMPARE(modeOf(socket), mode_t(0600));

    Probe later(deep);
    QVERIFY(startLater(later, QStringLiteral("from deep down")));
    QVERIFY(QTest::qWaitFor([&] { return !first.messages().isEmpty(); }));
    QCOMPARE(first.messages(), QStringList{QStringLiteral("from deep down")});
    // Nothing is said on a path that works (the offscreen platform's own
    // remarks aside).
    for (const QByteArray &said : {first.otherText(), later.otherText()})
        QVERIFY2(!said.contains("Cannot") && !said.contains("left out"), said.constData());
}

// The first start holds the lock but cannot listen (here something that is
// no socket sits at the socket's path): it says so, and a later start says
// that nobody answered, after waiting no longer than its time-out.
void SingleApplicationTest::listenerThatCannotListenSaysSo()
{
    Probe idOnly(m_runtime->qPath());
    idOnly.start({QStringLiteral("--id-only")});
    QVERIFY(idOnly.waitForFinished());
    const QString id = idOnly.value(QStringLiteral("id"));
    QVERIFY(!id.isEmpty());
    const QString blocked = QDir(m_runtime->qPath()).filePath(id + QLatin1String(".socket"));
    QVERIFY(QDir().mkpath(blocked + QLatin1String("/not-empty")));

    Probe first(m_runtime->qPath());
    QVERIFY(startFirst(first));
    QVERIFY(QTest::qWaitFor([&] { return first.otherText().contains("Cannot listen on"); }));
    QVERIFY2(first.otherText().contains(QFile::encodeName(blocked)), first.otherText().constData());
    // The system's own word for it, in the probe's locale as in ours.
    QVERIFY2(first.otherText().contains(std::strerror(EADDRINUSE)), first.otherText().constData());

    Probe later(m_runtime->qPath());
    later.start({QStringLiteral("--message"), QStringLiteral("anyone?")});
    // It gives up once, at its own time limit (the line below says which);
    // the wait here only has to outlast a slow, loaded machine.
    QVERIFY(later.waitForFinished(LaterStartTimeoutMs + 25000));
    QVERIFY2(later.has(QStringLiteral("handover failed")), later.diagnostics().constData());
    QVERIFY2(later.otherText().contains("Cannot hand over to the running instance at"), later.diagnostics().constData());
    QVERIFY2(later.otherText().contains("nobody answered within 5000 ms"), later.diagnostics().constData());
    QVERIFY(first.sync());
    QCOMPARE(first.messages(), QStringList());
}

// Starts that come while the running instance is not yet (or not now)
// accepting are queued by the kernel, however many there are: none has to
// wait for its turn, and none is lost when its time runs out.
void SingleApplicationTest::manyStartsWhileInstanceIsBusyAllGetThrough()
{
    pova::LocalPeer listener(m_runtime->qPath(), QStringLiteral("burst"));
    QVERIFY(!listener.isClient());
    QSignalSpy received(&listener, &pova::LocalPeer::messageReceived);

    // No event loop runs here until all have been sent, so nothing is
    // accepted meanwhile.
    constexpr int Starts = 3 * pova::LocalPeer::MaxPendingConnections;
    QStringList sent;
    for (int i = 0; i < Starts; ++i) {
        pova::LocalPeer later(m_runtime->qPath(), QStringLiteral("burst"));
        QVERIFY(later.isClient());
        sent << QStringLiteral("start %1").arg(i);
        QVERIFY2(later.sendMessage(sent.last(), 200), qPrintable(sent.last()));
    }
    QVERIFY(received.isEmpty());

    QTRY_COMPARE(received.size(), Starts);
    QStringList got;
    for (const QList<QVariant> &args : std::as_const(received))
        got << args.at(0).toString();
    QCOMPARE(got, sent);
}

void SingleApplicationTest::idleClientsDoNotLockOutLaterStarts()
{
    Probe first(m_runtime->qPath());
    QVERIFY(startFirst(first));

    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < pova::LocalPeer::MaxPendingConnections + 4; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(socketPath(first));
        QVERIFY2(idle.back()->waitForConnected(5000), qPrintable(idle.back()->errorString()));
    }
    QVERIFY(first.sync());

    // Past the limit the longest-connected go as the newcomers come, while
    // the newest wait for their idle time like any client. Were nobody cut
    // off at the limit, all of them would go together when that time is up.
    const auto connected = [](const std::unique_ptr<QLocalSocket> &s) {
        return s->state() == QLocalSocket::ConnectedState;
    };
    const auto newest = idle.end() - pova::LocalPeer::MaxPendingConnections;
    QVERIFY(QTest::qWaitFor([&] { return std::none_of(idle.begin(), newest, connected); },
                            4 * pova::LocalPeer::IdleDropMs + 5000));
    QVERIFY(std::all_of(newest, idle.end(), connected));

    Probe later(m_runtime->qPath());
    QVERIFY(startLater(later, QStringLiteral("let me in")));
    QVERIFY2(QTest::qWaitFor([&] { return !first.messages().isEmpty(); }, 4 * pova::LocalPeer::IdleDropMs + 5000),
             first.diagnostics().constData());
    QCOMPARE(first.messages(), QStringList{QStringLiteral("let me in")});

    QVERIFY(QTest::qWaitFor(
        [&] {
            return std::all_of(idle.begin(), idle.end(),
                               [](const auto &s) { return s->state() == QLocalSocket::UnconnectedState; });
        },
        4 * pova::LocalPeer::IdleDropMs + 5000));
}

// A message that comes while a modal box is open brings the window back at
// once, box and all: the box is what the user has to answer. Closing it
// later changes nothing, and the next message is handled like the first.
void SingleApplicationTest::messageDuringModalBoxComesForwardAtOnce()
{
    Probe first(m_runtime->qPath());
    QVERIFY(startFirst(first));
    first.command(QStringLiteral("minimize-button"));
    QVERIFY(first.waitForLine(QStringLiteral("state minimized")));
    first.command(QStringLiteral("modal"));
    QVERIFY(first.waitForLine(QStringLiteral("modal-open")));

    Probe later(m_runtime->qPath());
    QVERIFY(startLater(later, QStringLiteral("during the box")));
    QVERIFY(QTest::qWaitFor([&] { return first.messages().size() == 1; }));
    QVERIFY2(first.waitForLine(QStringLiteral("state normal")), first.diagnostics().constData());
    QVERIFY(first.sync());
    QVERIFY(!first.has(QStringLiteral("modal-closed")));

    // A second start while the box is still up: its message too.
    first.command(QStringLiteral("minimize-button"));
    QVERIFY(QTest::qWaitFor([&] { return first.count(QStringLiteral("state minimized")) == 2; }));
    Probe again(m_runtime->qPath());
    QVERIFY(startLater(again, QStringLiteral("and once more")));
    QVERIFY(QTest::qWaitFor([&] { return first.count(QStringLiteral("state normal")) == 2; }));
    QCOMPARE(first.messages(), (QStringList{QStringLiteral("during the box"), QStringLiteral("and once more")}));

    first.command(QStringLiteral("close-modal"));
    QVERIFY(first.waitForLine(QStringLiteral("modal-closed")));
    QVERIFY(first.sync());
    QCOMPARE(first.count(QStringLiteral("state normal")), 2);
    QVERIFY(first.isRunning());
}

POVA_TEST_MAIN(SingleApplicationTest)

#include "tst_pova_singleapplication.moc"
