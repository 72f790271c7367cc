// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// The platform seam's display key from its inputs alone: which spellings of
// one display meet, and which displays stay apart. No platform is started.

#include <platform.h>
#include <x11activation.h>

#include <QTest>

namespace {

// A program's command line of "probe" and @p arguments, as main() gets it.
class CommandLine
{
public:
    explicit CommandLine(const QList<QByteArray> &arguments)
        : m_storage{QByteArray("probe")}
    {
        m_storage.insert(m_storage.end(), arguments.cbegin(), arguments.cend());
        for (QByteArray &argument : m_storage)
            m_argv.push_back(argument.data());
        m_argv.push_back(nullptr);
    }
    CommandLine(const CommandLine &) = delete;
    CommandLine &operator=(const CommandLine &) = delete;

    int argc() const { return int(m_storage.size()); }
    char **argv() { return m_argv.data(); }

private:
    std::vector<QByteArray> m_storage;
    std::vector<char *> m_argv;
};

// The runtime directory each Start gets unless a row sets another. Rows that spell out a full
// socket path build it from this too.
const QString RuntimeDir = QStringLiteral("/run/user/1000");

// A start as the key sees it: the platform's name and the environment.
struct Start
{
    // The lambdas below fill this struct by position and stop before runtimeDir, which then keeps
    // its default. Reordering the fields would silently swap the two display names, as both are
    // strings.
    QString platform;
    QString display;
    QString waylandDisplay;
    QString runtimeDir = RuntimeDir;
};

QString keyOf(const Start &start)
{
    return pova::platform::displayKey(start.platform, start.display, start.waylandDisplay, start.runtimeDir);
}

} // namespace

// Lets a whole Start travel in one test data column; like any such declaration it must be at
// global scope.
Q_DECLARE_METATYPE(Start)

class TestPovaPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void displayKey_data();
    void displayKey();
    void fixDisplay_data();
    void fixDisplay();
    void displayOption_data();
    void displayOption();
    void displayOptionIsTheEnvironments_data();
    void displayOptionIsTheEnvironments();
    void takeLaunch_data();
    void takeLaunch();
    void x11StartupId_data();
    void x11StartupId();
    void launchFieldForm_data();
    void launchFieldForm();
    void startupTime_data();
    void startupTime();
    void removeMessage_data();
    void removeMessage();
};

void TestPovaPlatform::displayKey_data()
{
    QTest::addColumn<Start>("first");
    QTest::addColumn<Start>("later");
    // True when both starts must get the same key, false when their keys must differ.
    QTest::addColumn<bool>("meet");

    const QString xcb = QStringLiteral("xcb");
    const QString wayland = QStringLiteral("wayland");
    const auto x11 = [&](const char *display, const char *waylandDisplay = "") {
        return Start{xcb, QString::fromLatin1(display), QString::fromLatin1(waylandDisplay)};
    };
    // The Wayland name comes first here because most rows vary only that; the X display is given
    // just where it must be shown not to matter.
    const auto wl = [&](const QString &waylandDisplay, const char *display = "") {
        return Start{wayland, QString::fromLatin1(display), waylandDisplay};
    };

    QTest::newRow(":0 and :0.0") << x11(":0") << x11(":0.0") << true;
    QTest::newRow(":0 and unix:0") << x11(":0") << x11("unix:0") << true;
    QTest::newRow(":0 and unix:0.0") << x11(":0") << x11("unix:0.0") << true;
    // The screen number after the dot does not count: screen 1 of server 0 is still server 0, and
    // the unix prefix means the local host just as no host does.
    QTest::newRow("unix:0 and :0.1") << x11("unix:0") << x11(":0.1") << true;
    QTest::newRow(":0 and :1") << x11(":0") << x11(":1") << false;
    QTest::newRow("unix:0 and unix:1") << x11("unix:0") << x11("unix:1") << false;
    QTest::newRow("another host's :0") << x11(":0") << x11("otherhost:0") << false;
    // An X client inside a Wayland session has both variables; only its
    // X server counts.
    QTest::newRow("x11 beside two compositors") << x11(":0", "wayland-1") << x11(":0", "wayland-2") << true;

    // A bare name is taken relative to the runtime directory, so wayland-1 and
    // /run/user/1000/wayland-1 are one socket.
    QTest::newRow("wayland-1 and its full path")
        << wl(QStringLiteral("wayland-1")) << wl(RuntimeDir + QStringLiteral("/wayland-1")) << true;
    QTest::newRow("full path spelled loosely")
        << wl(RuntimeDir + QStringLiteral("//wayland-1")) << wl(QStringLiteral("wayland-1")) << true;
    // Wayland clients fall back to wayland-0 when no display is named, so the key has to do the
    // same.
    QTest::newRow("no name and wayland-0") << wl(QString()) << wl(QStringLiteral("wayland-0")) << true;
    QTest::newRow("wayland-1 and wayland-2") << wl(QStringLiteral("wayland-1")) << wl(QStringLiteral("wayland-2"))
                                             << false;
    QTest::newRow("wayland-1 in another directory")
        << wl(QStringLiteral("wayland-1")) << wl(QStringLiteral("/tmp/elsewhere/wayland-1")) << false;
    // The same bare name under /run/user/1001 is another socket, so the directory has to be part
    // of what is compared.
    Start otherUser = wl(QStringLiteral("wayland-1"));
    otherUser.runtimeDir = QStringLiteral("/run/user/1001");
    QTest::newRow("wayland-1 of another runtime directory") << wl(QStringLiteral("wayland-1")) << otherUser << false;
    QTest::newRow("wayland beside two X servers") << wl(QStringLiteral("wayland-1"), ":0")
                                                  << wl(QStringLiteral("wayland-1"), ":1") << true;

    QTest::newRow("x11 and wayland") << x11(":0") << wl(QStringLiteral("wayland-0")) << false;
}

void TestPovaPlatform::displayKey()
{
    QFETCH(Start, first);
    QFETCH(Start, later);
    QFETCH(bool, meet);

    const QString firstKey = keyOf(first);
    const QString laterKey = keyOf(later);
    // Two empty keys would compare equal and let a row that expects a match pass for nothing, so
    // emptiness is ruled out first.
    QVERIFY(!firstKey.isEmpty());
    QVERIFY(!laterKey.isEmpty());
    QCOMPARE(firstKey == laterKey, meet);
}

void TestPovaPlatform::fixDisplay_data()
{
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("fixed");

    // The prefix goes only when a colon, a number and at most one dotted screen number follow. The
    // rows further down show near misses that must come back unchanged.
    QTest::newRow("unix:0") << QByteArray("unix:0") << QByteArray(":0");
    QTest::newRow("unix:0.0") << QByteArray("unix:0.0") << QByteArray(":0.0");
    QTest::newRow("unix:12.3") << QByteArray("unix:12.3") << QByteArray(":12.3");
    QTest::newRow(":0 stays") << QByteArray(":0") << QByteArray(":0");
    QTest::newRow("a socket path stays") << QByteArray("unix:/tmp/.X11-unix/X0") << QByteArray("unix:/tmp/.X11-unix/X0");
    QTest::newRow("no number stays") << QByteArray("unix:") << QByteArray("unix:");
    QTest::newRow("three parts stay") << QByteArray("unix:0.0.0") << QByteArray("unix:0.0.0");
    QTest::newRow("another host stays") << QByteArray("host:0") << QByteArray("host:0");
}

void TestPovaPlatform::fixDisplay()
{
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, fixed);

    const QByteArray saved = qgetenv("DISPLAY");
    qputenv("DISPLAY", display);
    pova::platform::fixDisplay();
    // Held in a local so that the comparison can come last: a failing QCOMPARE returns at once and
    // would skip the write to DISPLAY below.
    const QByteArray result = qgetenv("DISPLAY");
    qputenv("DISPLAY", saved);
    QCOMPARE(result, fixed);
}

void TestPovaPlatform::displayOption_data()
{
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QByteArray>("display");

    QTest::newRow("none") << QList<QByteArray>{} << QByteArray();
    QTest::newRow("-display") << QList<QByteArray>{"-display", ":131"} << QByteArray(":131");
    QTest::newRow("--display") << QList<QByteArray>{"--display", ":131"} << QByteArray(":131");
    QTest::newRow("among others") << QList<QByteArray>{"-platform", "xcb", "-display", "unix:7.0", "-sync"}
                                  << QByteArray("unix:7.0");
    QTest::newRow("the last one wins") << QList<QByteArray>{"-display", ":1", "--display", ":2"} << QByteArray(":2");
    // As the X11 platform reads it: no name after it is no option.
    QTest::newRow("nothing after it") << QList<QByteArray>{"-display"} << QByteArray();
    QTest::newRow("joined by =") << QList<QByteArray>{"-display=:131"} << QByteArray();
    QTest::newRow("three dashes") << QList<QByteArray>{"---display", ":131"} << QByteArray();
    QTest::newRow("the value of -name") << QList<QByteArray>{"-name", "-display", ":131"} << QByteArray();
}

// The display that the X11 platform opens, as the command line names it.
void TestPovaPlatform::displayOption()
{
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QByteArray, display);

    CommandLine line(arguments);
    QCOMPARE(pova::platform::displayOption(line.argc(), line.argv()), display);
}

void TestPovaPlatform::displayOptionIsTheEnvironments_data()
{
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QByteArray>("display");

    QTest::newRow("no option: the session's") << QList<QByteArray>{} << QByteArray(":130");
    QTest::newRow("-display") << QList<QByteArray>{"-display", ":131"} << QByteArray(":131");
    QTest::newRow("--display, in the form every libxcb reads")
        << QList<QByteArray>{"--display", "unix:7.0"} << QByteArray(":7.0");
}

// A program that the tool starts, and anything that reads DISPLAY, meets
// the display that the application opens.
void TestPovaPlatform::displayOptionIsTheEnvironments()
{
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QByteArray, display);

    const QByteArray before = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":130");
    CommandLine line(arguments);
    pova::platform::beforeApplication(line.argc(), line.argv());
    const QByteArray after = qgetenv("DISPLAY");
    // What the rows after this one meet: no option kept, DISPLAY as it was.
    pova::platform::beforeApplication(1, line.argv());
    pova::platform::takeLaunch();
    if (before.isNull())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", before);
    QCOMPARE(after, display);
}

void TestPovaPlatform::takeLaunch_data()
{
    QTest::addColumn<QByteArray>("startupId");
    QTest::addColumn<QByteArray>("token");

    QTest::newRow("startup ID and token") << QByteArray("menu-1_TIME42") << QByteArray("token-7");
    QTest::newRow("startup ID alone") << QByteArray("menu-1_TIME42") << QByteArray();
    QTest::newRow("token alone") << QByteArray() << QByteArray("token-7");
    QTest::newRow("neither") << QByteArray() << QByteArray();
}

// What the launcher gave is kept before the application object, while no
// other thread of Qt's can read the environment; later the environment is
// neither read nor written for it.
void TestPovaPlatform::takeLaunch()
{
    QFETCH(QByteArray, startupId);
    QFETCH(QByteArray, token);

    const auto setOrUnset = [](const char *name, const QByteArray &value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    setOrUnset("DESKTOP_STARTUP_ID", startupId);
    setOrUnset("XDG_ACTIVATION_TOKEN", token);
    char program[] = "probe";
    char *argv[] = {program, nullptr};
    pova::platform::beforeApplication(1, argv);
    // No program started from here inherits the token; the startup ID is
    // left for the X11 platform, which takes it out itself as it connects.
    QVERIFY(!qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
    QCOMPARE(qgetenv("DESKTOP_STARTUP_ID"), startupId);

    // As the X11 platform does, and as anything else may do meanwhile.
    qunsetenv("DESKTOP_STARTUP_ID");
    qputenv("XDG_ACTIVATION_TOKEN", "set-later");
    const pova::Launch launch = pova::platform::takeLaunch();
    QCOMPARE(launch.startupId, startupId);
    QCOMPARE(launch.activationToken, token);
    QCOMPARE(qgetenv("XDG_ACTIVATION_TOKEN"), QByteArray("set-later"));
    qunsetenv("XDG_ACTIVATION_TOKEN");

    // Taken once: a second take has nothing.
    const pova::Launch again = pova::platform::takeLaunch();
    QCOMPARE(again.startupId, QByteArray());
    QCOMPARE(again.activationToken, QByteArray());
}

void TestPovaPlatform::x11StartupId_data()
{
    QTest::addColumn<QByteArray>("startupId");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QByteArray>("x11Id");

    // A launcher that gives both means one start by them; the ID is X11's own.
    QTest::newRow("startup ID and token") << QByteArray("menu-1_TIME42") << QByteArray("token-7")
                                          << QByteArray("menu-1_TIME42");
    QTest::newRow("startup ID alone") << QByteArray("menu-1_TIME42") << QByteArray() << QByteArray("menu-1_TIME42");
    // A Wayland launcher's start of a program on Xwayland.
    QTest::newRow("token alone") << QByteArray() << QByteArray("token-7") << QByteArray("token-7");
    QTest::newRow("neither") << QByteArray() << QByteArray() << QByteArray();
}

// Which field the running instance completes and sets on its window on X11.
void TestPovaPlatform::x11StartupId()
{
    QFETCH(QByteArray, startupId);
    QFETCH(QByteArray, token);
    QFETCH(QByteArray, x11Id);

    pova::Launch launch;
    launch.startupId = startupId;
    launch.activationToken = token;
    QCOMPARE(launch.x11StartupId(), x11Id);
}

void TestPovaPlatform::launchFieldForm_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("flawed");

    const QByteArray longest(pova::Launch::MaxFieldBytes, 'x');
    QTest::newRow("a launcher's ID") << QByteArray("plasma-1234-host-app-0_TIME8812345") << false;
    // The exclamation mark and the tilde are the first and last printable ASCII characters after
    // the space, so this row covers both ends of the accepted range.
    QTest::newRow("every printable byte") << QByteArray("!~09AZaz\"'{}") << false;
    QTest::newRow("at the length limit") << longest << false;
    QTest::newRow("one byte too long") << longest + 'x' << true;
    QTest::newRow("a space") << QByteArray("a b") << true;
    QTest::newRow("a tab") << QByteArray("a\tb") << true;
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one.
    QTest::newRow("DEL") << QByteArray("a\x7f" "b") << true;
    QTest::newRow("beyond ASCII") << QByteArray("caf\xc3\xa9") << true;
    // Empty is no field at all: nothing to leave out, nothing to say.
    QTest::newRow("empty") << QByteArray() << false;
}

// The form both sides of a hand-over require of a token or startup ID.
void TestPovaPlatform::launchFieldForm()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, flawed);

    // flawOf() returns null for a field that may be sent. Only the presence of a complaint is
    // checked here, not its wording.
    QCOMPARE(pova::Launch::flawOf(value) != nullptr, flawed);
}

void TestPovaPlatform::startupTime_data()
{
    QTest::addColumn<QByteArray>("startupId");
    // 0 stands for no usable time, whether the marker is missing or what follows it is malformed.
    QTest::addColumn<quint32>("time");

    QTest::newRow("time at the end") << QByteArray("plasma-1234-host-app-0_TIME8812345") << 8812345u;
    // The largest value 32 bits can hold, 2 to the power of 32 minus 1, must come through whole.
    QTest::newRow("largest server time") << QByteArray("x_TIME4294967295") << 4294967295u;
    // The search runs from the end: an earlier _TIME may belong to the launcher's own part of the
    // ID, so 77 is taken and not 1.
    QTest::newRow("the last _TIME counts") << QByteArray("a_TIME1-b_TIME77") << 77u;
    QTest::newRow("no time") << QByteArray("launcher-42") << 0u;
    QTest::newRow("empty time") << QByteArray("launcher-42_TIME") << 0u;
    // Trailing letters spoil the whole number; the leading 12 is not salvaged.
    QTest::newRow("not a number") << QByteArray("launcher_TIME12ab") << 0u;
    QTest::newRow("beyond 32 bits") << QByteArray("x_TIME4294967296") << 0u;
    // Only digits count. Common number parsers accept a leading plus, so this form has to be
    // turned away explicitly.
    QTest::newRow("a sign") << QByteArray("x_TIME+5") << 0u;
    QTest::newRow("negative") << QByteArray("x_TIME-5") << 0u;
}

void TestPovaPlatform::startupTime()
{
    QFETCH(QByteArray, startupId);
    QFETCH(quint32, time);
    QCOMPARE(pova::X11Activation::timestampOf(startupId), time);
}

void TestPovaPlatform::removeMessage_data()
{
    QTest::addColumn<QByteArray>("startupId");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("plain") << QByteArray("menu-1_TIME42") << QByteArray("remove: ID=menu-1_TIME42");
    // An ID containing a quote is wrapped in quotes and its own quote gets a backslash, so the
    // three bytes a"b become "a\"b". The plain ID above goes out without quotes.
    QTest::newRow("a quote") << QByteArray("a\"b") << QByteArray("remove: ID=\"a\\\"b\"");
    // A backslash also forces quoting and is doubled, or the reader would take it as escaping the
    // b.
    QTest::newRow("a backslash") << QByteArray("a\\b") << QByteArray("remove: ID=\"a\\\\b\"");
}

void TestPovaPlatform::removeMessage()
{
    QFETCH(QByteArray, startupId);
    QFETCH(QByteArray, message);
    QCOMPARE(pova::X11Activation::removeMessage(startupId), message);
}

// Creates no application object, which suits takeLaunch(): it calls beforeApplication() once for
// each row.
QTEST_APPLESS_MAIN(TestPovaPlatform)

#include "tst_pova_platform.moc"
