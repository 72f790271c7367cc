// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// Full-screen detection against the real xprop, on a private X server with
// openbox managing real Qt windows.

#include <zunt/fullscreenwindow.h>
#include <logcapture.h>
#include <xtools.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>
#include <utility>
#include <vector>

namespace {

// The function's own lines, as LogCapture::lines() has them; the platform
// plugin may talk too.
QStringList ownLines(const LogCapture &log)
{
    // The first word of a captured line is its level, so the prefix is looked for from the second
    // word on, and the line is kept whole.
    QStringList lines;
    for (const QString &line : log.lines()) {
        if (line.section(QLatin1Char(' '), 1).startsWith(QLatin1String("obtain full screen")))
            lines << line;
    }
    return lines;
}

QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

} // namespace

// Runs each row against real windows: init() puts a recording wrapper in front of xprop, detects()
// brings the windows into their states and calls the function, and cleanup() waits until the
// windows are gone. The helpers call xprop by its full path, so their own queries stay out of the
// record.
class FullScreenWindowX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void detects_data();
    void detects();

private:
    QList<quint64> managedWindows() const;
    QString windowState(quint64 window) const;
    // An id of 0 in the result stands for an unexpected run.
    QList<quint64> queriedWindows() const;

    // Full path of the real program, found before PATH is changed.
    QString m_xprop;
    QByteArray m_path;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Owns the test windows, in the same order as the row's descriptions.
    std::vector<std::unique_ptr<QWidget>> m_windows;
    std::unique_ptr<LogCapture> m_log;
};

void FullScreenWindowX11Test::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs the suite's X session");
    // On xcb winId() is the X window id, which the comparisons with xprop's output depend on.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // This lookup has to come before init() changes PATH. Otherwise it would find the wrapper,
    // which would then start itself over and over.
    m_xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    QVERIFY2(!m_xprop.isEmpty(), "xprop is not installed");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("wmctrl")).isEmpty(), "wmctrl is not installed");
    m_path = qgetenv("PATH");
}

// The real xprop, behind a wrapper that notes each run's arguments.
void FullScreenWindowX11Test::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QString bin = m_dir->filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QFile wrapper(bin + QStringLiteral("/xprop"));
    QVERIFY(wrapper.open(QIODevice::WriteOnly));
    // The wrapper appends its arguments as one line, such as "[-id] [0x1400003] " with a blank at
    // the end, and then becomes the real xprop with the same arguments. The function thus gets
    // genuine output and exit codes.
    wrapper.write("#!/bin/sh\n{ printf '[%s] ' \"$@\"; printf '\\n'; } >>'"
                  + QFile::encodeName(m_dir->filePath(QStringLiteral("runs"))) + "'\nexec '"
                  + QFile::encodeName(m_xprop) + "' \"$@\"\n");
    wrapper.close();
    QVERIFY(wrapper.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    qputenv("PATH", QByteArray(QFile::encodeName(bin) + ':' + m_path));

    // Nothing left from the session's start-up or an earlier case.
    QVERIFY2(QTest::qWaitFor([this] { return managedWindows().isEmpty(); }, 10000),
             qPrintable(xtools::runTool(m_xprop, {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")})));
    // Capturing begins last, so messages from the set-up are not counted as the function's.
    m_log = std::make_unique<LogCapture>();
}

void FullScreenWindowX11Test::cleanup()
{
    m_log.reset();
    // From here xprop is found without the wrapper again.
    qputenv("PATH", m_path);
    m_windows.clear();
    // Closing a window reaches the window manager with a delay. Waiting here keeps this row's
    // windows out of the next row's client list.
    QVERIFY(QTest::qWaitFor([this] { return managedWindows().isEmpty(); }, 10000));
    m_dir.reset();
}

QList<quint64> FullScreenWindowX11Test::managedWindows() const
{
    // xprop is asked anew on each call, so callers can poll this until the window manager has
    // caught up.
    const QString list = xtools::runTool(m_xprop, {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
    return xtools::windowIds(list);
}

QString FullScreenWindowX11Test::windowState(quint64 window) const
{
    return xtools::runTool(m_xprop, {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_STATE")}).trimmed();
}

QList<quint64> FullScreenWindowX11Test::queriedWindows() const
{
    QFile record(m_dir->filePath(QStringLiteral("runs")));
    if (!record.open(QIODevice::ReadOnly))
        return {};
    // The record is read in the order of the runs, so the ids show which window was asked about
    // first.
    QList<quint64> ids;
    const QStringList runs = QString::fromUtf8(record.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : runs) {
        // Six characters are cut off and the brackets removed, so "[-id] [0x1400003] " leaves
        // 0x1400003. Base 0 accepts the hexadecimal prefix; text that is no number gives 0, which
        // matches no real window.
        if (line.startsWith(QLatin1String("[-id] ")))
            ids << line.mid(6).remove(QLatin1Char('[')).remove(QLatin1Char(']')).trimmed().toULongLong(nullptr, 0);
        else if (line != QLatin1String("[-root] [_NET_CLIENT_LIST] "))
            ids << 0; // a run the function should not have made
    }
    // The client list must have been asked for exactly once, first.
    if (runs.value(0) != QLatin1String("[-root] [_NET_CLIENT_LIST] "))
        ids.prepend(0);
    return ids;
}

void FullScreenWindowX11Test::detects_data()
{
    // Each window as "state|title"; state is one of normal, fullscreen,
    // maximized, vert, horz (maximized one way only) and hidden-fullscreen.
    QTest::addColumn<QStringList>("windows");
    QTest::addColumn<bool>("found");
    // Proves that the search stops at the first match, which the result alone cannot show.
    QTest::addColumn<int>("queried"); // how many of the windows, from the first, were asked about
    QTest::addColumn<QStringList>("messages");

    // The window manager is running but lists no windows, so nothing follows the '#'.
    QTest::newRow("no windows") << QStringList() << false << 0
                                << texts({"warning obtain full screen xprop -root output result no characters after '#'"});
    QTest::newRow("plain window") << texts({"normal|Plain"}) << false << 1 << QStringList();
    QTest::newRow("full-screen") << texts({"fullscreen|Player"}) << true << 1 << QStringList();
    QTest::newRow("maximized both ways") << texts({"maximized|Editor"}) << true << 1 << QStringList();
    QTest::newRow("maximized vertically only") << texts({"vert|Tall"}) << false << 1 << QStringList();
    QTest::newRow("maximized horizontally only") << texts({"horz|Wide"}) << false << 1 << QStringList();
    // Together the two windows show both maximized states, but neither has both. States must not
    // be added up across windows.
    QTest::newRow("each window maximized one way") << texts({"vert|Tall", "horz|Wide"}) << false << 2
                                                   << QStringList();
    // Being minimized does not take the full-screen state away, and the state alone decides.
    QTest::newRow("minimized full-screen window counts") << texts({"hidden-fullscreen|Away"}) << true << 1
                                                         << QStringList();
    // The state names in other properties say nothing about the window.
    QTest::newRow("title holding the full-screen state")
        << texts({"normal|_NET_WM_STATE_FULLSCREEN"}) << false << 1 << QStringList();
    // The window is really maximized vertically, while its title names both directions. A search
    // through all of the output would wrongly find a match.
    QTest::newRow("title holding both maximized states")
        << texts({"vert|_NET_WM_STATE_MAXIMIZED_VERT _NET_WM_STATE_MAXIMIZED_HORZ"}) << false << 1 << QStringList();
    // The title contains a complete state line between line breaks, which must not be taken for
    // the property itself.
    QTest::newRow("title imitating a state line")
        << texts({"normal|x\n_NET_WM_STATE(ATOM) = _NET_WM_STATE_FULLSCREEN\ny"}) << false << 1 << QStringList();
    // If titles were searched, the second window would seem maximized both ways and the search
    // would end after two queries instead of three.
    QTest::newRow("search goes on to a later window")
        << texts({"normal|Plain", "horz|_NET_WM_STATE_MAXIMIZED_VERT", "maximized|Editor"}) << true << 3
        << QStringList();
    QTest::newRow("first window full-screen: the search ends there")
        << texts({"fullscreen|Player", "normal|Plain", "maximized|Editor"}) << true << 1 << QStringList();
}

void FullScreenWindowX11Test::detects()
{
    QFETCH(QStringList, windows);
    QFETCH(bool, found);
    QFETCH(int, queried);
    QFETCH(QStringList, messages);

    // One after another, so the client list holds them in this order.
    QList<quint64> ids;
    for (const QString &description : std::as_const(windows)) {
        auto window = std::make_unique<QWidget>();
        window->setWindowTitle(description.section(QLatin1Char('|'), 1));
        window->resize(320, 200);
        window->show();
        const quint64 id = window->winId();
        QVERIFY2(QTest::qWaitFor([&] { return managedWindows().contains(id); }, 10000), qPrintable(description));
        ids << id;
        m_windows.push_back(std::move(window));
    }
    QCOMPARE(managedWindows(), ids);

    const QLatin1String fullScreen("_NET_WM_STATE_FULLSCREEN");
    const QLatin1String vert("_NET_WM_STATE_MAXIMIZED_VERT");
    const QLatin1String horz("_NET_WM_STATE_MAXIMIZED_HORZ");
    const QLatin1String hidden("_NET_WM_STATE_HIDDEN");
    for (int i = 0; i < windows.size(); ++i) {
        const QString state = windows.at(i).section(QLatin1Char('|'), 0, 0);
        QWidget *window = m_windows.at(size_t(i)).get();
        const QString hex = QStringLiteral("0x%1").arg(ids.at(i), 0, 16);
        QStringList present;
        QStringList absent;
        if (state == QLatin1String("fullscreen")) {
            window->showFullScreen();
            present = QStringList{fullScreen};
        } else if (state == QLatin1String("hidden-fullscreen")) {
            window->showFullScreen();
            QVERIFY(QTest::qWaitFor([&] { return windowState(ids.at(i)).contains(fullScreen); }, 10000));
            window->showMinimized();
            // A request to iconify that comes while the window manager is
            // still busy with the full-screen state may be lost (seen under
            // openbox on a loaded machine): it is asked again until done.
            QVERIFY(QTest::qWaitFor([&] {
                if (QTest::qWaitFor([&] { return windowState(ids.at(i)).contains(hidden); }, 1000))
                    return true;
                xtools::runTool(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), hex});
                return false;
            }, 20000));
            present = QStringList{fullScreen, hidden};
        } else if (state == QLatin1String("maximized")) {
            window->showMaximized();
            present = QStringList{vert, horz};
        } else if (state == QLatin1String("vert") || state == QLatin1String("horz")) {
            const bool vertical = state == QLatin1String("vert");
            xtools::runTool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), hex, QStringLiteral("-b"),
                                           vertical ? QStringLiteral("add,maximized_vert")
                                                    : QStringLiteral("add,maximized_horz")});
            present = QStringList{vertical ? vert : horz};
            absent = QStringList{vertical ? horz : vert, fullScreen};
        } else {
            QCOMPARE(state, QStringLiteral("normal"));
            absent = QStringList{fullScreen, vert, horz};
        }
        // The window manager has really put the window in that state.
        QVERIFY2(QTest::qWaitFor([&] {
            const QString line = windowState(ids.at(i));
            for (const QString &name : std::as_const(present)) {
                if (!line.contains(name))
                    return false;
            }
            for (const QString &name : std::as_const(absent)) {
                if (line.contains(name))
                    return false;
            }
            return line.startsWith(QLatin1String("_NET_WM_STATE(ATOM) ="));
        }, 10000),
                 qPrintable(windowState(ids.at(i))));
    }

    QCOMPARE(zunt::hasFullScreenWindow(), found);

    QCOMPARE(queriedWindows(), ids.mid(0, queried));
    QCOMPARE(ownLines(*m_log), messages);
}

// The test creates widgets, so it needs the full application object and a display.
QTEST_MAIN(FullScreenWindowX11Test)
#include "tst_fullscreenwindow_x11.moc"
