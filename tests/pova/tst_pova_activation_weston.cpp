// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// The hand-over on a Wayland compositor that offers no window activation
// (xdg-activation-v1): Weston, headless, which the test starts and ends
// itself. The running instance says that the launcher's token cannot be
// used and asks for attention instead, and no program started from it ever
// sees a token.

#include "probeprocess.h"
#include "testmain.h"

#include <QFileInfo>
#include <QTest>

#include <memory>

using povatest::Probe;
using povatest::RuntimeDir;

namespace {

const QString Socket = QStringLiteral("wayland-weston-test");

} // namespace

class ActivationWestonTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void tokenWithoutActivation_data();
    void tokenWithoutActivation();
    void activationWindowGivenUpBeforeFirstFrame();

private:
    Probe *newProbe(const QByteArray &token);

    RuntimeDir m_westonRuntime;
    QProcess m_weston;
    std::unique_ptr<RuntimeDir> m_runtime;
    std::vector<std::unique_ptr<Probe>> m_probes;
};

void ActivationWestonTest::initTestCase()
{
    QVERIFY(m_westonRuntime.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_westonRuntime.qPath());
    m_weston.setProcessEnvironment(env);
    m_weston.setProcessChannelMode(QProcess::MergedChannels);
    m_weston.start(QStringLiteral("weston"), {QStringLiteral("--backend=headless-backend.so"),
                                              QStringLiteral("--socket=") + Socket, QStringLiteral("--idle-time=0"),
                                              QStringLiteral("--no-config")});
    QVERIFY2(m_weston.waitForStarted(5000), "weston is not installed");
    const QString socket = QDir(m_westonRuntime.qPath()).filePath(Socket);
    QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(socket) || m_weston.state() != QProcess::Running; },
                             10000)
                 && m_weston.state() == QProcess::Running,
             m_weston.readAll().constData());
}

void ActivationWestonTest::cleanupTestCase()
{
    if (m_weston.state() == QProcess::NotRunning)
        return;
    m_weston.terminate();
    if (!m_weston.waitForFinished(5000)) {
        m_weston.kill();
        m_weston.waitForFinished();
    }
}

void ActivationWestonTest::init()
{
    m_runtime = std::make_unique<RuntimeDir>();
    QVERIFY(m_runtime->isValid());
}

void ActivationWestonTest::cleanup()
{
    m_probes.clear();
    m_runtime.reset();
}

// A probe on Weston, with its own runtime directory for the rendezvous and
// the compositor's socket by its full path.
Probe *ActivationWestonTest::newProbe(const QByteArray &token)
{
    m_probes.push_back(std::make_unique<Probe>(m_runtime->qPath()));
    Probe *probe = m_probes.back().get();
    probe->setEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    probe->setEnvironment(QStringLiteral("WAYLAND_DISPLAY"), QDir(m_westonRuntime.qPath()).filePath(Socket));
    if (!token.isEmpty())
        probe->setEnvironment(QStringLiteral("XDG_ACTIVATION_TOKEN"), QString::fromLatin1(token));
    return probe;
}

void ActivationWestonTest::tokenWithoutActivation_data()
{
    QTest::addColumn<QByteArray>("firstToken");
    QTest::addColumn<QByteArray>("laterToken");
    QTest::newRow("both from a launcher") << QByteArray("launch-1") << QByteArray("launch-2");
    QTest::newRow("only the later start") << QByteArray() << QByteArray("launch-2");
    QTest::newRow("no token at all") << QByteArray() << QByteArray();
}

void ActivationWestonTest::tokenWithoutActivation()
{
    QFETCH(QByteArray, firstToken);
    QFETCH(QByteArray, laterToken);
    const QByteArray firstUnused = "the launcher's token goes unused";
    const QByteArray asksForAttention = "the window asks for attention instead";

    Probe *first = newProbe(firstToken);
    first->start();
    QVERIFY2(first->waitForValue(QStringLiteral("ready")), first->diagnostics().constData());
    // Whatever it was given, a program it starts gets no token.
    first->command(QStringLiteral("child-env XDG_ACTIVATION_TOKEN"));
    QVERIFY2(first->waitForValue(QStringLiteral("child-env")), first->diagnostics().constData());
    QCOMPARE(first->value(QStringLiteral("child-env")), QStringLiteral("XDG_ACTIVATION_TOKEN="));
    // Its own token for its first window, which this compositor cannot use.
    if (!firstToken.isEmpty())
        QVERIFY2(QTest::qWaitFor([&] { return first->otherText().contains(firstUnused); }),
                 first->diagnostics().constData());

    Probe *later = newProbe(laterToken);
    later->start({QStringLiteral("--message"), QStringLiteral("from the launcher")});
    QVERIFY2(later->waitForFinished(), later->diagnostics().constData());
    QVERIFY2(later->has(QStringLiteral("handover ok")), later->diagnostics().constData());
    QVERIFY(QTest::qWaitFor([&] { return !first->messages().isEmpty(); }));
    QVERIFY(first->sync());
    // Said when there was a token to use, and only then.
    QCOMPARE(first->otherText().contains(asksForAttention), !laterToken.isEmpty());
    QCOMPARE(first->otherText().contains(firstUnused), !firstToken.isEmpty());
    QVERIFY(first->isRunning());
}

// The first start's token waits for its window's first frame; a program
// that gives its activation window up before that frame keeps running, and
// the token is not used.
void ActivationWestonTest::activationWindowGivenUpBeforeFirstFrame()
{
    Probe *first = newProbe("launch-1");
    first->start({QStringLiteral("--drop-activation-window")});
    QVERIFY2(first->waitForValue(QStringLiteral("ready")), first->diagnostics().constData());
    // Past the first frame: the probe answers its commands.
    QVERIFY2(first->sync(), first->diagnostics().constData());
    QVERIFY2(first->isRunning(), first->diagnostics().constData());
    QVERIFY2(!first->otherText().contains("the launcher's token goes unused"), first->diagnostics().constData());
}

POVA_TEST_MAIN(ActivationWestonTest)
#include "tst_pova_activation_weston.moc"
