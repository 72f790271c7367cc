// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// pova::QtSingleApplication against another user, which takes root to
// play: a client of another user connects to the running instance, and a
// runtime directory that belongs to another user. Apart from
// tst_pova_singleapplication so that a run without root (a package build)
// runs all the rest.

#include "probeprocess.h"
#include "singleappfixture.h"
#include "testmain.h"

#include <QFileInfo>
#include <QTest>

#include <memory>

#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace povatest;

namespace {

// How a client of another user fared with the running instance.
enum ForeignOutcome {
    ForeignSetupFailed = 10,
    ForeignConnectRefused = 1,
    ForeignCutOff = 2, // connected, then the instance ended the connection
    ForeignKept = 3,   // connected, and nobody ended the connection
};

// Connects to @p socketPath as uid and gid 65534 and sends @p frame whole,
// then waits for the instance to end the connection. Needs root.
int foreignClient(const QString &socketPath, const QByteArray &frame)
{
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);

    // Only system calls between fork and _exit: the test runs Qt threads.
    const pid_t child = ::fork();
    if (child < 0)
        return ForeignSetupFailed;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(Nobody, Nobody, Nobody) != 0
            || ::setresuid(Nobody, Nobody, Nobody) != 0)
            ::_exit(ForeignSetupFailed);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            ::_exit(ForeignSetupFailed);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            ::_exit(errno == EACCES ? ForeignConnectRefused : ForeignSetupFailed);
        if (::write(fd, frame.constData(), size_t(frame.size())) != frame.size() && errno != EPIPE
            && errno != ECONNRESET)
            ::_exit(ForeignSetupFailed);
        timeval patience{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        char byte;
        const ssize_t n = ::read(fd, &byte, 1);
        ::_exit(n == 0 || (n < 0 && errno == ECONNRESET) ? ForeignCutOff : ForeignKept);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return ForeignSetupFailed;
    return WEXITSTATUS(status);
}

} // namespace

class SingleApplicationRootTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void foreignUserCannotReachInstance_data();
    void foreignUserCannotReachInstance();
    void unusableRuntimeDirIsNeverUsed_data();
    void unusableRuntimeDirIsNeverUsed();

private:
    QString socketPath(const Probe &first) const { return povatest::socketPath(m_runtime->qPath(), first); }

    std::unique_ptr<RuntimeDir> m_runtime;
};

void SingleApplicationRootTest::initTestCase()
{
    QVERIFY2(::geteuid() == 0, "needs root to play another user");
}

void SingleApplicationRootTest::init()
{
    m_runtime = std::make_unique<RuntimeDir>();
    QVERIFY(m_runtime->isValid());
}

void SingleApplicationRootTest::cleanup()
{
    m_runtime.reset();
}

void SingleApplicationRootTest::foreignUserCannotReachInstance_data()
{
    QTest::addColumn<bool>("openedUp");
    QTest::addColumn<int>("outcome");

    // The modes keep another user from even connecting.
    QTest::newRow("as the instance left it") << false << int(ForeignConnectRefused);
    // Should someone open the directory and the socket, the instance still
    // asks the kernel who is calling and hangs up on strangers.
    QTest::newRow("directory and socket opened up") << true << int(ForeignCutOff);
}

void SingleApplicationRootTest::foreignUserCannotReachInstance()
{
    QFETCH(bool, openedUp);
    QFETCH(int, outcome);
    QVERIFY2(::geteuid() == 0, "needs root to connect as another user");

    Probe first(m_runtime->qPath());
    QVERIFY(startFirst(first));
    const QString socket = socketPath(first);
    if (openedUp) {
        QCOMPARE(::chmod(QFile::encodeName(m_runtime->qPath()).constData(), 0711), 0);
        QCOMPARE(::chmod(QFile::encodeName(socket).constData(), 0777), 0);
    }

    const QByteArray payload = "from a stranger";
    QCOMPARE(foreignClient(socket, frameHeader(quint32(payload.size())) + payload), outcome);

    // Nothing reached the instance, and it still serves its own user (whose
    // later starts accept the runtime directory only when it is private).
    QVERIFY(first.sync());
    QCOMPARE(first.messages(), QStringList());
    QCOMPARE(::chmod(QFile::encodeName(m_runtime->qPath()).constData(), 0700), 0);
    Probe later(m_runtime->qPath());
    QVERIFY(startLater(later, QStringLiteral("own")));
    QVERIFY(QTest::qWaitFor([&] { return !first.messages().isEmpty(); }));
    QCOMPARE(first.messages(), QStringList{QStringLiteral("own")});
}

void SingleApplicationRootTest::unusableRuntimeDirIsNeverUsed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("taken");

    const int all = int(fallbackNames().size());
    const QString foreign = QStringLiteral("foreign");
    // Whoever owns a directory, or may enter it, could block us or listen
    // in our place; another user may make Qt's fallback first, or every
    // name a start tries there.
    QTest::newRow("another user's directory") << foreign << QString() << 0;
    QTest::newRow("another user's directory, Qt's fallback too") << foreign << foreign << 1;
    QTest::newRow("unset, Qt's fallback another user's") << QStringLiteral("unset") << foreign << 1;
    QTest::newRow("unset, two fallbacks another user's") << QStringLiteral("unset") << foreign << 2;
    QTest::newRow("unset, every fallback another user's") << QStringLiteral("unset") << foreign << all;
    QTest::newRow("another user's directory, every fallback too") << foreign << foreign << all;
}

void SingleApplicationRootTest::unusableRuntimeDirIsNeverUsed()
{
    QFETCH(QString, kind);
    QFETCH(QString, how);
    QFETCH(int, taken);
    povatest::checkUnusableRuntimeDir(m_runtime->qPath(), kind, how, taken);
}

POVA_TEST_MAIN(SingleApplicationRootTest)

#include "tst_pova_singleapplication_root.moc"
