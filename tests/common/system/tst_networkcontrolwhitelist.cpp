// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include <system/networkcontrolwhitelist_p.h>

#include <logcapture.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <dlfcn.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Drives a lookup that searches the subdirectories of a root for a shared library, loads it, calls
// its functions, logs an outcome and unloads it again. A stub library, steered through environment
// variables, appends its events to a record file, and the log capture appends its lines to the
// same file, so one list holds the order of both. A new directory, record and capture are set up
// before a row runs; the test then lays out files, makes the call and compares the record and the
// captured lines with the row. Loads made by the test itself also leave lines in the record, so it
// is cleared after them.
const QString StartMessage = QStringLiteral("开始执行联网控制加白");
const QString NotFoundMessage = QStringLiteral("找不到动态库： libtolvex_extend.so");

// The stand-in library, built with all three functions, without some, or
// with an update that needs a symbol that no library defines.
QString stubLibrary(const QString &variant)
{
    if (variant == QLatin1String("full"))
        return QStringLiteral(TOLVEX_STUB_FULL);
    if (variant == QLatin1String("noadd"))
        return QStringLiteral(TOLVEX_STUB_NOADD);
    if (variant == QLatin1String("addonly"))
        return QStringLiteral(TOLVEX_STUB_ADDONLY);
    if (variant == QLatin1String("noupdate"))
        return QStringLiteral(TOLVEX_STUB_NOUPDATE);
    if (variant == QLatin1String("unbound"))
        return QStringLiteral(TOLVEX_STUB_UNBOUND);
    return QString();
}

// The stand-in library's record. Every log line goes there too, as
// "log <text>", so that the record shows log lines and library events in
// the order they happened.
QString s_recordPath;
void recordLogLine(const QString &text)
{
    // The file is opened and closed again for one line. Closing flushes it, so the line is on disk
    // before the library's next event is appended; a file kept open would buffer lines and mix up
    // the order.
    QFile record(s_recordPath);
    if (record.open(QIODevice::WriteOnly | QIODevice::Append))
        record.write(QStringLiteral("log %1\n").arg(text).toUtf8());
}

// The function logs at debug level only, as LogCapture::lines() has it.
QStringList debugLines(const QStringList &texts)
{
    QStringList lines;
    for (const QString &text : texts)
        lines << QStringLiteral("debug ") + text;
    return lines;
}

// A missing file gives an empty list, the same as a record in which nothing happened. Skipping
// empty parts drops the piece after the final line break.
QStringList readRecord()
{
    QFile record(s_recordPath);
    if (!record.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromUtf8(record.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Removes the file instead of emptying it; recordLogLine() creates it again, because opening for
// append does so. A file that is not there yet is no error.
void clearRecord()
{
    QFile::remove(s_recordPath);
}

// The calls as the stand-in records them, for the current user and a value.
QString callLine(const QString &call, int value)
{
    // The expected user is taken from the running process, so the test holds under any account.
    const QString uid = QString::number(getuid());
    // The read call carries no value, so the value argument is ignored here.
    if (call == QLatin1String("read"))
        return QStringLiteral("read %1 hollan").arg(uid);
    // The two-argument arg() fills %1 and %2 in one pass and the next one fills %3. For user 1000,
    // callLine("add", 7) gives "add 1000 hollan 1 null null 7".
    return QStringLiteral("%1 %2 hollan 1 null null %3").arg(call, uid).arg(value);
}

// The framework calls alone, without loads, unloads and log lines.
QStringList libraryCalls(const QStringList &record)
{
    QStringList calls;
    // Lines are dropped by what they are known to be, not kept by what is expected, so an
    // unforeseen call stays in the list and makes the comparison fail.
    for (const QString &line : record) {
        if (!line.startsWith(QLatin1String("load ")) && !line.startsWith(QLatin1String("log "))
            && line != QLatin1String("unload"))
            calls << line;
    }
    return calls;
}

// Takes a braced list, so that a data row can spell out its QStringList inline. The items are read
// as UTF-8.
QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

bool isLoaded(const QString &path)
{
    // RTLD_NOLOAD never loads anything: it gives a handle only when the library is already in the
    // process.
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return false;
    // A successful dlopen() takes a reference even with RTLD_NOLOAD. Without giving it back, the
    // check itself would keep the library loaded and spoil the unload checks that follow.
    dlclose(handle);
    return true;
}

void setBehaviour(const char *name, const QByteArray &value)
{
    // Null and empty differ here: a null value removes the variable, so the stub falls back to its
    // default, while an empty one would be set as an empty string.
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

} // namespace

// Qt Test calls init() and cleanup() around each data row, not once per test function, so a row
// starts with its own directory, record and log capture. A slot ending in _data fills the table
// for the slot of the same name without that ending.
class NetworkControlWhitelistTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void outcomes_data();
    void outcomes();
    void lookup_data();
    void lookup();
    void notALibrary_data();
    void notALibrary();
    void valuePassedThrough_data();
    void valuePassedThrough();

private:
    // Valid between init() and cleanup() only, since it reads m_dir.
    QString libraryRoot() const { return m_dir->filePath(QStringLiteral("lib")); }
    bool place(const QString &entry);

    // Holds the library root, the record and the targets of links. Its destructor deletes the
    // whole tree.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LogCapture> m_log;
};

// Prepares a row in dependent steps: the directory first, then the record path inside it, then the
// environment that tells the stub where to write, and last the capture whose callback writes
// there.
void NetworkControlWhitelistTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(libraryRoot()));
    s_recordPath = m_dir->filePath(QStringLiteral("record"));
    // The stub is loaded into this same process, so a variable set here reaches it.
    qputenv("TOLVEX_STUB_RECORD", QFile::encodeName(s_recordPath));
    // Variables outlive a row, so what the row before has set is removed. lookup() relies on this:
    // it sets nothing and expects the add call to succeed.
    for (const char *name : {"TOLVEX_STUB_ADD_RESULT", "TOLVEX_STUB_NODE_STATE", "TOLVEX_STUB_UPDATE_RESULT",
                             "TOLVEX_STUB_STATE_AFTER_UPDATE"})
        qunsetenv(name);
    m_log = std::make_unique<LogCapture>();
    m_log->onLine(recordLogLine);
}

void NetworkControlWhitelistTest::cleanup()
{
    // The capture goes before the directory, because its callback writes to the record inside that
    // directory.
    m_log.reset();
    m_dir.reset();
}

// Lays out one entry below the "/lib" stand-in: "kind:path[:target]" with
// kind one of lib-<variant> (a copy of the stand-in library), text, fifo,
// dir, dangling (a link to nothing) and link (a symbolic link to target).
bool NetworkControlWhitelistTest::place(const QString &entry)
{
    // The separator is a colon, so paths must not contain one. value() gives an empty string for a
    // part that is absent, which is how entries without a target get through.
    const QStringList parts = entry.split(QLatin1Char(':'));
    const QString kind = parts.value(0);
    const QString path = QDir(libraryRoot()).filePath(parts.value(1));
    // mkpath() also succeeds when the directory is already there, so several entries can share
    // one.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    // mid(4) cuts off "lib-", so "lib-noadd" copies the "noadd" variant. QFile::copy() does not
    // overwrite, so the same path listed twice fails.
    if (kind.startsWith(QLatin1String("lib-")))
        return QFile::copy(stubLibrary(kind.mid(4)), path);
    if (kind == QLatin1String("text")) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("not a library\n") > 0;
    }
    if (kind == QLatin1String("fifo"))
        return mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
    if (kind == QLatin1String("dir"))
        return QDir().mkpath(path);
    // Nothing creates "nowhere", so the link exists but leads to no file.
    if (kind == QLatin1String("dangling"))
        return QFile::link(m_dir->filePath(QStringLiteral("nowhere")), path);
    // The target is stored as written and resolved from the link's own directory:
    // "link:sub/libtolvex_extend.so:../store/real.so" leads to store/real.so below the root.
    if (kind == QLatin1String("link"))
        return symlink(QFile::encodeName(parts.value(2)).constData(), QFile::encodeName(path).constData()) == 0;
    // A misspelt kind fails the row instead of leaving out a file unnoticed.
    return false;
}

void NetworkControlWhitelistTest::outcomes_data()
{
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QByteArray>("addResult");
    QTest::addColumn<QByteArray>("nodeState");
    QTest::addColumn<QByteArray>("updateResult");
    QTest::addColumn<QByteArray>("stateAfterUpdate");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("message");

    const QByteArray none;
    QTest::newRow("added") << "full" << QByteArray("0") << none << none << none << texts({"add"})
                           << QStringLiteral("添加网络控制白名单成功");
    QTest::newRow("added by a library with only the add function")
        << "addonly" << QByteArray("0") << none << none << none << texts({"add"})
        << QStringLiteral("添加网络控制白名单成功");
    QTest::newRow("add function missing") << "noadd" << none << none << none << none << QStringList()
                                          << QStringLiteral("找不到符号:tolvex_netctl_pkg_add");
    QTest::newRow("read function missing") << "addonly" << QByteArray("1") << none << none << none
                                           << texts({"add"})
                                           << QStringLiteral("找不到符号:tolvex_netctl_pkg_read_node_with_uid");
    QTest::newRow("no record") << "full" << QByteArray("-1") << none << none << none << texts({"add", "read"})
                               << QStringLiteral("获取白名单信息失败");
    QTest::newRow("already whitelisted") << "full" << QByteArray("3") << QByteArray("1") << none << none
                                         << texts({"add", "read"})
                                         << QStringLiteral("网络控制白名单中已存在该节点");
    QTest::newRow("update function missing") << "noupdate" << QByteArray("1") << QByteArray("0") << none << none
                                             << texts({"add", "read"})
                                             << QStringLiteral("找不到符号:tolvex_netctl_pkg_update");
    QTest::newRow("updated from state 0") << "full" << QByteArray("1") << QByteArray("0") << QByteArray("0")
                                          << none << texts({"add", "read", "update"})
                                          << QStringLiteral("更新白名单信息成功");
    QTest::newRow("updated from state 2") << "full" << QByteArray("1") << QByteArray("2") << QByteArray("0")
                                          << none << texts({"add", "read", "update"})
                                          << QStringLiteral("更新白名单信息成功");
    QTest::newRow("update fails, state read afterwards")
        << "full" << QByteArray("1") << QByteArray("2") << QByteArray("5") << QByteArray("7")
        << texts({"add", "read", "update"}) << QStringLiteral("添加网络控制白名单失败 7");
    // A library whose update needs what this system lacks serves a path
    // that never calls the update, as long as it is bound as it is used.
    QTest::newRow("added by a library with an unbound update")
        << "unbound" << QByteArray("0") << none << none << none << texts({"add"})
        << QStringLiteral("添加网络控制白名单成功");
    QTest::newRow("already whitelisted, by a library with an unbound update")
        << "unbound" << QByteArray("3") << QByteArray("1") << none << none << texts({"add", "read"})
        << QStringLiteral("网络控制白名单中已存在该节点");
    QTest::newRow("update fails, state -1 unchanged")
        << "full" << QByteArray("1") << QByteArray("-1") << QByteArray("-3") << none
        << texts({"add", "read", "update"}) << QStringLiteral("添加网络控制白名单失败 -1");
}

void NetworkControlWhitelistTest::outcomes()
{
    QFETCH(QString, variant);
    QFETCH(QByteArray, addResult);
    QFETCH(QByteArray, nodeState);
    QFETCH(QByteArray, updateResult);
    QFETCH(QByteArray, stateAfterUpdate);
    QFETCH(QStringList, calls);
    QFETCH(QString, message);

    setBehaviour("TOLVEX_STUB_ADD_RESULT", addResult);
    setBehaviour("TOLVEX_STUB_NODE_STATE", nodeState);
    setBehaviour("TOLVEX_STUB_UPDATE_RESULT", updateResult);
    setBehaviour("TOLVEX_STUB_STATE_AFTER_UPDATE", stateAfterUpdate);
    QVERIFY(place(QStringLiteral("lib-%1:x86_64-linux-gnu/libtolvex_extend.so").arg(variant)));
    const QString path = QDir(libraryRoot()).filePath(QStringLiteral("x86_64-linux-gnu/libtolvex_extend.so"));
    const int value = 7;
    QStringList expectedCalls;
    for (const QString &call : std::as_const(calls))
        expectedCalls << callLine(call, value);

    // First with a reference of the test's own: the call must give back
    // exactly the one it took, neither leaving the library loaded nor
    // closing it twice. Bound lazily, as the call binds it.
    void *own = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY);
    QVERIFY2(own, dlerror());
    clearRecord();
    zunt::detail::addNetworkControlWhitelist(libraryRoot(), value);
    QCOMPARE(m_log->lines(), debugLines({StartMessage, message}));
    QCOMPARE(libraryCalls(readRecord()), expectedCalls);
    QVERIFY2(!readRecord().contains(QStringLiteral("unload")), "closed more often than opened");
    QVERIFY(isLoaded(path));
    dlclose(own);
    QVERIFY2(!isLoaded(path), "left loaded");

    // Then alone: load, calls, log line and unload in their order. Only a
    // failed update logs after the unload, with the state it read before.
    m_log->clear();
    clearRecord();
    zunt::detail::addNetworkControlWhitelist(libraryRoot(), value);
    QStringList expected{QStringLiteral("log ") + StartMessage, QStringLiteral("load ") + path};
    expected << expectedCalls;
    if (message.startsWith(QStringLiteral("添加网络控制白名单失败")))
        expected << QStringLiteral("unload") << QStringLiteral("log ") + message;
    else
        expected << QStringLiteral("log ") + message << QStringLiteral("unload");
    QCOMPARE(readRecord(), expected);
    QVERIFY(!isLoaded(path));
}

// Each layout entry is in the form place() takes. Where order matters, the wrong candidate is
// often created first or sorts first in plain byte order, so a lookup without the rule would pick
// it.
void NetworkControlWhitelistTest::lookup_data()
{
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QString>("loaded"); // relative to the "/lib" stand-in; empty: not found

    QTest::newRow("empty root") << QStringList() << QString();
    QTest::newRow("in a subdirectory") << texts({"lib-full:x86_64-linux-gnu/libtolvex_extend.so"})
                                       << "x86_64-linux-gnu/libtolvex_extend.so";
    // Both a plain and a versioned name are offered, so neither form is accepted in the root
    // itself.
    QTest::newRow("directly in the root is not looked at")
        << texts({"lib-full:libtolvex_extend.so", "lib-full:libtolvex_extend.so.1"}) << QString();
    QTest::newRow("two levels down is not looked at") << texts({"lib-full:a/b/libtolvex_extend.so"})
                                                      << QString();
    QTest::newRow("versioned name") << texts({"lib-full:sub/libtolvex_extend.so.1.2"})
                                    << "sub/libtolvex_extend.so.1.2";
    QTest::newRow("plain name before the versioned ones")
        << texts({"lib-full:sub/libtolvex_extend.so.1", "lib-full:sub/libtolvex_extend.so",
                       "lib-full:sub/libtolvex_extend.so.0"})
        << "sub/libtolvex_extend.so";
    QTest::newRow("name in capitals") << texts({"lib-full:sub/LIBTOLVEX_EXTEND.SO.2"})
                                      << "sub/LIBTOLVEX_EXTEND.SO.2";
    // By plain bytes "L" comes before "l" and the file in capitals would win. With case ignored
    // the names differ only in the ending, and 1 comes before 2.
    QTest::newRow("file order ignores case")
        << texts({"lib-full:sub/LIBTOLVEX_EXTEND.SO.2", "lib-full:sub/libtolvex_extend.so.1"})
        << "sub/libtolvex_extend.so.1";
    // "_" sorts after capitals but before small letters: "X" counts as "x".
    QTest::newRow("file order compares in lower case")
        << texts({"lib-full:sub/libtolvex_extend.so.X", "lib-full:sub/libtolvex_extend.so._"})
        << "sub/libtolvex_extend.so._";
    // By plain bytes "Beta" would come before "alpha".
    QTest::newRow("subdirectory order ignores case")
        << texts({"lib-full:Beta/libtolvex_extend.so", "lib-full:alpha/libtolvex_extend.so.9"})
        << "alpha/libtolvex_extend.so.9";
    // Subdirectories are gone through one after another. The preference for the plain name works
    // within one of them, not across them.
    QTest::newRow("earlier subdirectory wins over a plainer name")
        << texts({"lib-full:b/libtolvex_extend.so", "lib-full:a/libtolvex_extend.so.3"})
        << "a/libtolvex_extend.so.3";
    // Three near misses: a shorter stem, an extra letter in front and an ending cut short.
    QTest::newRow("other names do not match")
        << texts({"lib-full:sub/libtolvex.so", "lib-full:sub/xlibtolvex_extend.so",
                       "lib-full:sub/libtolvex_extend.s"})
        << QString();
    QTest::newRow("hidden subdirectory left out")
        << texts({"lib-full:.hidden/libtolvex_extend.so", "lib-full:z/libtolvex_extend.so"})
        << "z/libtolvex_extend.so";
    // "a-link" sorts before "z-real", so the library must be loaded by the path through the link,
    // not by the path of the directory behind it.
    QTest::newRow("linked subdirectory")
        << texts({"lib-full:z-real/libtolvex_extend.so", "link:a-link:z-real"}) << "a-link/libtolvex_extend.so";
    // The real file's name does not match, so only the link can be found, and its name is the one
    // that is loaded.
    QTest::newRow("linked file") << texts({"lib-full:store/real.so", "link:sub/libtolvex_extend.so:../store/real.so"})
                                 << "sub/libtolvex_extend.so";
    QTest::newRow("dangling link left out")
        << texts({"dangling:a/libtolvex_extend.so", "lib-full:b/libtolvex_extend.so"}) << "b/libtolvex_extend.so";
    QTest::newRow("directory named like the library left out")
        << texts({"dir:a/libtolvex_extend.so", "lib-full:b/libtolvex_extend.so.1"}) << "b/libtolvex_extend.so.1";
    // Opening a FIFO for reading waits for a writer, so the entry has to be passed over without
    // being opened.
    QTest::newRow("FIFO named like the library left out")
        << texts({"fifo:a/libtolvex_extend.so", "lib-full:b/libtolvex_extend.so"}) << "b/libtolvex_extend.so";
    QTest::newRow("nothing but unusable entries")
        << texts({"dangling:a/libtolvex_extend.so", "dir:b/libtolvex_extend.so", "fifo:c/libtolvex_extend.so"})
        << QString();
}

void NetworkControlWhitelistTest::lookup()
{
    QFETCH(QStringList, layout);
    QFETCH(QString, loaded);

    for (const QString &entry : std::as_const(layout))
        QVERIFY2(place(entry), qPrintable(entry));
    // Starts from an empty record, since the comparisons below cover all of it.
    clearRecord();

    zunt::detail::addNetworkControlWhitelist(libraryRoot(), 1);

    if (loaded.isEmpty()) {
        // Nothing was loaded.
        QCOMPARE(readRecord(),
                 QStringList({QStringLiteral("log ") + StartMessage, QStringLiteral("log ") + NotFoundMessage}));
        return;
    }
    const QString path = QDir(libraryRoot()).filePath(loaded);
    // The captured lines show the log level and the record shows the order; neither has both.
    QCOMPARE(m_log->lines(), debugLines({StartMessage, QStringLiteral("添加网络控制白名单成功")}));
    QCOMPARE(readRecord(), QStringList({QStringLiteral("log ") + StartMessage, QStringLiteral("load ") + path,
                                        callLine(QStringLiteral("add"), 1),
                                        QStringLiteral("log 添加网络控制白名单成功"), QStringLiteral("unload")}));
}

void NetworkControlWhitelistTest::notALibrary_data()
{
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("text") << QByteArray("not a library\n");
    QTest::newRow("empty") << QByteArray("");
    // The cut-off file is made from the real stub, so it begins as a genuine library does and then
    // breaks off after 200 bytes.
    QFile library(stubLibrary(QStringLiteral("full")));
    QVERIFY(library.open(QIODevice::ReadOnly));
    QTest::newRow("cut-off library") << library.read(200);
}

void NetworkControlWhitelistTest::notALibrary()
{
    QFETCH(QByteArray, content);

    // The first match ends the search even when it cannot be loaded.
    QVERIFY(place(QStringLiteral("lib-full:b/libtolvex_extend.so")));
    // "a" is searched before "b", so the unusable file is met first although a working library
    // follows.
    const QString path = QDir(libraryRoot()).filePath(QStringLiteral("a/libtolvex_extend.so"));
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The row with empty content compares 0 with 0 and leaves an empty file behind.
    QCOMPARE(file.write(content), qint64(content.size()));
    // Written data may still sit in QFile's buffer; closing puts it on disk before the loader
    // reads the file.
    file.close();

    // The loader's own words for this file.
    QVERIFY(!dlopen(QFile::encodeName(path).constData(), RTLD_LAZY));
    // dlerror() clears the message as it returns it, so it is fetched once, right after the
    // failure. Taking the text from the loader keeps the test independent of the C library's
    // wording.
    const QString error = QString::fromLocal8Bit(dlerror());
    QVERIFY(error.contains(path));
    clearRecord();

    zunt::detail::addNetworkControlWhitelist(libraryRoot(), 1);

    // Both values go in with one arg() call, so a percent sign inside the path or the error is not
    // taken for a placeholder.
    const QString failure = QStringLiteral("链接动态库失败： \"%1\" \"%2\"").arg(path, error);
    QCOMPARE(m_log->lines(), debugLines({StartMessage, failure}));
    // Neither this file nor the library after it was loaded.
    QCOMPARE(readRecord(), QStringList({QStringLiteral("log ") + StartMessage, QStringLiteral("log ") + failure}));
}

void NetworkControlWhitelistTest::valuePassedThrough_data()
{
    QTest::addColumn<int>("value");

    QTest::newRow("0") << 0;
    QTest::newRow("1") << 1;
    QTest::newRow("-1") << -1;
    QTest::newRow("123456") << 123456;
    // The two limits would show a value that is narrowed or changes its sign on the way to the
    // library.
    QTest::newRow("smallest") << INT_MIN;
    QTest::newRow("largest") << INT_MAX;
}

void NetworkControlWhitelistTest::valuePassedThrough()
{
    QFETCH(int, value);

    // A path that makes both calls that carry the value.
    qputenv("TOLVEX_STUB_ADD_RESULT", "1");
    // An add result of 1 leads on to the read, and state 0 leads on to the update.
    qputenv("TOLVEX_STUB_NODE_STATE", "0");
    qputenv("TOLVEX_STUB_UPDATE_RESULT", "0");
    QVERIFY(place(QStringLiteral("lib-full:sub/libtolvex_extend.so")));

    zunt::detail::addNetworkControlWhitelist(libraryRoot(), value);

    // The read line has no value in it, so add and update are the two that prove the value arrives
    // unchanged.
    QCOMPARE(libraryCalls(readRecord()),
             QStringList({callLine(QStringLiteral("add"), value), callLine(QStringLiteral("read"), value),
                          callLine(QStringLiteral("update"), value)}));
    QCOMPARE(m_log->lines(), debugLines({StartMessage, QStringLiteral("更新白名单信息成功")}));
}

// Provides main() with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(NetworkControlWhitelistTest)
#include "tst_networkcontrolwhitelist.moc"
