// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// What the real xprop cannot be made to do: hang, flood, print odd client
// lists. A stand-in "xprop" script first on PATH plays those parts.

#include <zunt/fullscreenwindow.h>
#include <system/fullscreenwindow_p.h>

#include <logcapture.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/types.h>
#include <utility>

namespace {

// Window id -> shell commands; "@DESCENDANTS@" stands for a file that
// collects the ids of processes the commands leave behind.
using WindowActions = QMap<QString, QString>;

// How long each xprop run must be given before it is given up: the
// requirement, not whatever the code's constant says.
constexpr int RequiredLimitMs = 5000;
// How long a slow xprop takes to answer: well inside the limit, so that a
// loaded machine still gets its answer out in time, and long enough that
// a run cut short misses it.
constexpr int SlowAnswerMs = RequiredLimitMs * 3 / 5;

// A shell word that stands for @p text as it is.
QString quoted(const QString &text)
{
    // Each apostrophe closes the quoted word, adds an escaped apostrophe and opens the word again,
    // so a'b becomes 'a'\''b'.
    QString word = text;
    word.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + word + QLatin1Char('\'');
}

QString print(const QString &text)
{
    // The text is an argument to printf and not its format, so percent signs and backslashes in it
    // come out unchanged.
    return QStringLiteral("printf '%s\\n' ") + quoted(text);
}

QString clientList(const QString &ids)
{
    return print(QStringLiteral("_NET_CLIENT_LIST(WINDOW): window id # ") + ids);
}

// A run that never ends by itself: the call returns only if it gives up.
const QString Hang = QStringLiteral("exec sleep infinity");
const QString NoState = QStringLiteral("printf 'WM_NAME(STRING) = \"plain\"\\n_NET_WM_STATE(ATOM) = \\n'");
const QString FullScreen = QStringLiteral("printf '_NET_WM_STATE(ATOM) = _NET_WM_STATE_FULLSCREEN\\n'");
const QString MaximizedBoth = QStringLiteral(
    "printf '_NET_WM_STATE(ATOM) = _NET_WM_STATE_MAXIMIZED_VERT, _NET_WM_STATE_MAXIMIZED_HORZ\\n'");
// What xprop says about an id it cannot parse.
const QString BadId = QStringLiteral("echo \"xprop: error: Invalid window id format: $2.\" >&2; exit 1");

QStringList texts(std::initializer_list<const char *> items)
{
    // An empty item is kept as an empty string, because an empty window id is a query the rows
    // expect to see.
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

long peakResidentKiB()
{
    // On Linux ru_maxrss is in KiB and is a high-water mark that does not fall, so only its growth
    // between two readings says something. RUSAGE_SELF leaves out the child processes.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

// Lets the map travel through QVariant, which the data column and QFETCH rely on.
Q_DECLARE_METATYPE(WindowActions)

class FullScreenWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void oddXprop_data();
    void oddXprop();
    void xpropMissing();
    void xpropGoneMidway();

private:
    bool writeStub(const QString &rootAction, const WindowActions &windows);
    // The recorded process ids are cut off, as they differ from run to run.
    QStringList runs() const; // the argument lists the stand-in was run with
    QList<pid_t> pids() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_path;
    std::unique_ptr<LogCapture> m_log;
};

void FullScreenWindowTest::init()
{
    // A new directory for each row means the records start empty.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("bin"))));
    m_path = qgetenv("PATH");
    qputenv("PATH", QByteArray(QFile::encodeName(m_dir->filePath(QStringLiteral("bin"))) + ':' + m_path));
    m_log = std::make_unique<LogCapture>();
}

void FullScreenWindowTest::cleanup()
{
    // Capturing stops first, so nothing logged during the clean-up is collected.
    m_log.reset();
    // What the stand-in left running behind it on purpose.
    QFile descendants(m_dir->filePath(QStringLiteral("descendants")));
    if (descendants.open(QIODevice::ReadOnly)) {
        for (const QByteArray &pid : descendants.readAll().split('\n')) {
            // The piece after the last line break is empty and converts to 0. Without this test
            // kill would get 0, which signals the test's whole process group.
            if (pid.toInt() > 0)
                ::kill(pid_t(pid.toInt()), SIGKILL);
        }
    }
    qputenv("PATH", m_path);
    // The directory goes last because the list of descendants was read from it.
    m_dir.reset();
}

bool FullScreenWindowTest::writeStub(const QString &rootAction, const WindowActions &windows)
{
    const QString record = quoted(m_dir->filePath(QStringLiteral("runs")));
    // Each run first appends its process id and its arguments in brackets, for example "1234 [-id]
    // [0x1]". This happens before any action, so a run that hangs or is killed is on record too. A
    // -root call then runs the root action and exits with 0; other calls choose their action by
    // the second argument.
    QString script = QStringLiteral("#!/bin/sh\n"
                                    "{ printf '%s' \"$$\"; printf ' [%s]' \"$@\"; printf '\\n'; } >>")
        + record + QStringLiteral("\nif [ \"$1\" = -root ]; then\n") + rootAction
        + QStringLiteral("\nexit 0\nfi\ncase \"$2\" in\n");
    const QString descendants = quoted(m_dir->filePath(QStringLiteral("descendants")));
    for (auto it = windows.cbegin(); it != windows.cend(); ++it) {
        QString action = it.value();
        action.replace(QLatin1String("@DESCENDANTS@"), descendants);
        // The id is quoted in the case pattern, so it is matched literally: $(true) is not
        // executed, and an empty id gets the pattern ''. An id with no entry prints nothing.
        script += quoted(it.key()) + QStringLiteral(")\n") + action + QStringLiteral("\n;;\n");
    }
    script += QStringLiteral("esac\n");

    QFile stub(m_dir->filePath(QStringLiteral("bin/xprop")));
    if (!stub.open(QIODevice::WriteOnly) || stub.write(script.toUtf8()) < 0)
        return false;
    // Closing writes out what is still buffered. It also matters for running the file, as Linux
    // refuses to execute one that is open for writing.
    stub.close();
    return stub.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QStringList FullScreenWindowTest::runs() const
{
    QFile record(m_dir->filePath(QStringLiteral("runs")));
    QStringList lines;
    if (record.open(QIODevice::ReadOnly)) {
        // Taking the fields from index 1 drops the process id: "1234 [-id] [0x1]" becomes "[-id]
        // [0x1]". Blanks inside an argument survive.
        for (const QString &line : QString::fromUtf8(record.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            lines << line.section(QLatin1Char(' '), 1);
    }
    return lines;
}

QList<pid_t> FullScreenWindowTest::pids() const
{
    QFile record(m_dir->filePath(QStringLiteral("runs")));
    QList<pid_t> list;
    if (record.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : record.readAll().split('\n')) {
            if (!line.isEmpty())
                list << pid_t(line.split(' ').value(0).toInt());
        }
    }
    return list;
}

void FullScreenWindowTest::oddXprop_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<WindowActions>("windows");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QStringList>("queried"); // window ids, in the order asked for
    QTest::addColumn<QStringList>("messages");

    const QString rootFailed = QStringLiteral("warning obtain full screen exec xprop -root failed or timed out");
    const QString noHash = QStringLiteral("critical obtain full screen xprop -root output result not found '#'");
    const QString nothingAfter =
        QStringLiteral("warning obtain full screen xprop -root output result no characters after '#'");
    const QString windowFailed = QStringLiteral("warning obtain full screen exec xprop -id failed or timed out, id:  ");

    QTest::newRow("client list never finishes") << Hang << WindowActions() << false << QStringList()
                                                << QStringList{rootFailed};
    QTest::newRow("no window manager") << print(QStringLiteral("_NET_CLIENT_LIST:  not found.")) << WindowActions()
                                       << false << QStringList() << QStringList{noHash};
    QTest::newRow("no output") << QStringLiteral("true") << WindowActions() << false << QStringList()
                               << QStringList{noHash};
    QTest::newRow("NUL before the '#'")
        << QStringLiteral("printf '_NET_CLIENT_LIST(WINDOW): window id \\000# 0x1\\n'")
        << WindowActions{{QStringLiteral("0x1"), FullScreen}} << false << QStringList() << QStringList{noHash};
    QTest::newRow("only a '#'") << print(QStringLiteral("  #  ")) << WindowActions() << false << QStringList()
                                << QStringList{nothingAfter};
    QTest::newRow("blanks and line breaks around the ids")
        << QStringLiteral("printf '_NET_CLIENT_LIST(WINDOW): window id #\\n 0x1 ,\\t0x2\\n,\\n\\n'")
        << WindowActions{{QStringLiteral("0x1"), NoState}, {QStringLiteral("0x2"), NoState}, {QString(), BadId}}
        << false << texts({"0x1", "0x2", ""}) << QStringList();
    QTest::newRow("empty parts from doubled commas")
        << clientList(QStringLiteral(",0x1,, 0x2,"))
        << WindowActions{{QString(), BadId}, {QStringLiteral("0x1"), NoState}, {QStringLiteral("0x2"), MaximizedBoth}}
        << true << texts({"", "0x1", "", "0x2"}) << QStringList();
    // The answer comes when the child ends, not when its output closes.
    QTest::newRow("descendant keeps the output open")
        << clientList(QStringLiteral("0x1"))
        << WindowActions{{QStringLiteral("0x1"), QStringLiteral("sleep 60 & echo $! >>@DESCENDANTS@\n") + FullScreen}}
        << true << texts({"0x1"}) << QStringList();
    QTest::newRow("pipe-full of output, then a hang")
        << clientList(QStringLiteral("0x1, 0x2"))
        << WindowActions{{QStringLiteral("0x1"), QStringLiteral("head -c 65536 /dev/zero; exec sleep infinity")},
                         {QStringLiteral("0x2"), MaximizedBoth}}
        << true << texts({"0x1", "0x2"}) << QStringList{windowFailed + QStringLiteral("\"0x1\"")};
    QTest::newRow("ids that are not numbers or begin with '-'")
        << clientList(QStringLiteral("-root, -id 0x2, abc, 0x2;true, $(true)"))
        << WindowActions{{QStringLiteral("-root"), BadId},
                         {QStringLiteral("-id 0x2"), BadId},
                         {QStringLiteral("abc"), BadId},
                         {QStringLiteral("0x2;true"), BadId},
                         {QStringLiteral("$(true)"), BadId}}
        << false << texts({"-root", "-id 0x2", "abc", "0x2;true", "$(true)"}) << QStringList();
    QTest::newRow("hanging window, then a full-screen one")
        << clientList(QStringLiteral("0x1, 0x2, 0x3"))
        << WindowActions{{QStringLiteral("0x1"), Hang}, {QStringLiteral("0x2"), FullScreen},
                         {QStringLiteral("0x3"), FullScreen}}
        << true << texts({"0x1", "0x2"}) << QStringList{windowFailed + QStringLiteral("\"0x1\"")};
    // Each run has a limit of its own: the hangs before it do not use up
    // the time of the next run, which answers as usual.
    QTest::newRow("two hanging windows, then a full-screen one")
        << clientList(QStringLiteral("0x1, 0x2, 0x3"))
        << WindowActions{{QStringLiteral("0x1"), Hang}, {QStringLiteral("0x2"), Hang},
                         {QStringLiteral("0x3"), FullScreen}}
        << true << texts({"0x1", "0x2", "0x3"})
        << QStringList{windowFailed + QStringLiteral("\"0x1\""), windowFailed + QStringLiteral("\"0x2\"")};
    // A slow answer inside the limit is waited for, not cut short.
    QTest::newRow("window that answers late, inside the limit")
        << clientList(QStringLiteral("0x1, 0x2"))
        << WindowActions{{QStringLiteral("0x1"), QStringLiteral("sleep %1\n").arg(SlowAnswerMs / 1000.0) + FullScreen},
                         {QStringLiteral("0x2"), NoState}}
        << true << texts({"0x1"}) << QStringList();
    // Matching text from a window that never finishes does not count, and
    // the flood must not be kept.
    QTest::newRow("window that floods until the limit")
        << clientList(QStringLiteral("0x1, 0x2"))
        << WindowActions{{QStringLiteral("0x1"), QStringLiteral("exec yes '_NET_WM_STATE(ATOM) = _NET_WM_STATE_FULLSCREEN'")},
                         {QStringLiteral("0x2"), NoState}}
        << false << texts({"0x1", "0x2"}) << QStringList{windowFailed + QStringLiteral("\"0x1\"")};
}

void FullScreenWindowTest::oddXprop()
{
    QFETCH(QString, root);
    QFETCH(WindowActions, windows);
    QFETCH(bool, found);
    QFETCH(QStringList, queried);
    QFETCH(QStringList, messages);

    QVERIFY(writeStub(root, windows));
    const long peakBefore = peakResidentKiB();

    // A run that hangs never ends by itself: that the call returns shows it
    // was given up; which runs were, and that the next ones still had their
    // time, the messages and the runs show.
    QCOMPARE(zunt::hasFullScreenWindow(), found);

    QVERIFY2(peakResidentKiB() - peakBefore < 2 * zunt::detail::MaxXpropOutput / 1024 + 16 * 1024,
             qPrintable(QStringLiteral("peak grew by %1 KiB").arg(peakResidentKiB() - peakBefore)));
    QCOMPARE(m_log->lines(), messages);
    QStringList expectedRuns{QStringLiteral("[-root] [_NET_CLIENT_LIST]")};
    for (const QString &id : std::as_const(queried))
        expectedRuns << QStringLiteral("[-id] [%1]").arg(id);
    QCOMPARE(runs(), expectedRuns);
    // Nothing is left running.
    for (pid_t pid : pids())
        QVERIFY2(::kill(pid, 0) != 0 && errno == ESRCH, qPrintable(QString::number(pid)));
}

void FullScreenWindowTest::xpropMissing()
{
    const QString empty = m_dir->filePath(QStringLiteral("empty"));
    QVERIFY(QDir().mkpath(empty));
    qputenv("PATH", QFile::encodeName(empty));

    // Reported as a run that failed (and at once: see xpropGoneMidway()).
    QCOMPARE(zunt::hasFullScreenWindow(), false);

    QCOMPARE(m_log->lines(),
             QStringList{QStringLiteral("warning obtain full screen exec xprop -root failed or timed out")});
}

void FullScreenWindowTest::xpropGoneMidway()
{
    // xprop removed while the check runs, after it gave the client list: a
    // run that cannot start is reported at once, the limit is for runs that
    // have started. A hundred of them: were each given the limit, they would
    // outlast the suite's limit for the whole test many times over.
    QStringList ids;
    QStringList messages;
    for (int i = 1; i <= 100; ++i) {
        ids << QStringLiteral("0x%1").arg(i, 0, 16);
        messages << QStringLiteral("warning obtain full screen exec xprop -id failed or timed out, id:  \"%1\"")
                        .arg(ids.constLast());
    }
    QVERIFY(writeStub(QStringLiteral("/bin/rm -f \"$0\"\n") + clientList(ids.join(QStringLiteral(", "))), {}));
    // Only the stand-in's folder: the machine's own xprop must not stand in for it.
    qputenv("PATH", QFile::encodeName(m_dir->filePath(QStringLiteral("bin"))));

    QCOMPARE(zunt::hasFullScreenWindow(), false);

    QCOMPARE(m_log->lines(), messages);
    QCOMPARE(runs(), QStringList{QStringLiteral("[-root] [_NET_CLIENT_LIST]")});
}

// Only a core application is created, so these tests need no display.
QTEST_GUILESS_MAIN(FullScreenWindowTest)
#include "tst_fullscreenwindow.moc"
