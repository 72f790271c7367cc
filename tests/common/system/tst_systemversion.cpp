// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include <system/systemversion_p.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The version files, relative to the stand-in root.
const QString ConfigFile = QStringLiteral("etc/varnel-version/varnel-system-version.conf");
const QString OsRelease = QStringLiteral("etc/os-release");
// Of the two places for the update description, this one is tried first. The rows below expect the
// data copy to be read only when nothing can be found here. A dangling link counts as nothing,
// while a directory or broken JSON counts as found and ends the search.
const QString UpdateConfigCopy =
    QStringLiteral("usr/share/varnel-update-desktop-config/config/varnel-update-desktop-system.json");
const QString UpdateDataCopy =
    QStringLiteral("usr/share/varnel-update-desktop-config/data/varnel-update-desktop-system.json");
// A location that is not a candidate, though its name is close to one.
const QString UpdateElsewhere = QStringLiteral("usr/share/varnel-update-config/data/varnel-update-desktop-system.json");
// An INI file; the milestone is looked up in its [dist] section.
const QString OsInfo = QStringLiteral("etc/.maviinfo");
// Plain text searched line by line for the marker "buildid:", so none of the INI quoting or escape
// rules apply to it.
const QString BuildFile = QStringLiteral("etc/varnel-build");

// One thing to place below the temporary root before the reader runs. A test row lists several,
// and create() makes them in the order given.
struct Entry
{
    // Dangling has a fixed target that does not exist, while Link points wherever content says.
    enum Kind { File, Directory, Fifo, Dangling, Link };
    Kind kind = File;
    QString path;
    QByteArray content; // a file's bytes, or a link's target
};
using Entries = QVector<Entry>;

Entry file(const QString &path, const QByteArray &content)
{
    return {Entry::File, path, content};
}
Entry directory(const QString &path)
{
    return {Entry::Directory, path, {}};
}
Entry fifo(const QString &path)
{
    return {Entry::Fifo, path, {}};
}
Entry dangling(const QString &path)
{
    return {Entry::Dangling, path, {}};
}
// The target is stored in the link as given, so a relative one is resolved from the link's own
// directory: "../store/release" at etc/os-release leads to store/release below the root.
Entry link(const QString &path, const QByteArray &target)
{
    return {Entry::Link, path, target};
}

// Makes the entry and any missing parent directories. It reports failure by its result instead of
// using QVERIFY, because that macro only returns from the function it stands in and would not stop
// the calling test.
bool create(const QString &root, const Entry &entry)
{
    const QString path = QDir(root).filePath(entry.path);
    // mkpath also succeeds when the directory is already there, so entries may share a parent.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    switch (entry.kind) {
    case Entry::File: {
        QFile out(path);
        // write() gives -1 on an error, which never equals a size, so one comparison covers both
        // errors and short writes. The QFile is closed, and its buffer flushed, when it goes out
        // of scope here.
        return out.open(QIODevice::WriteOnly) && out.write(entry.content) == entry.content.size();
    }
    case Entry::Directory:
        return QDir().mkpath(path);
    case Entry::Fifo:
        return mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
    case Entry::Dangling:
        // The link itself exists but opening it fails, since no row creates a file called
        // no-such-file beside it.
        return symlink("no-such-file", QFile::encodeName(path).constData()) == 0;
    case Entry::Link:
        return symlink(entry.content.constData(), QFile::encodeName(path).constData()) == 0;
    }
    // Each kind has returned by now; this is left for a value outside the enumeration.
    return false;
}

// Records which files are opened below the directories it watches.
class OpenWatch
{
public:
    // Non-blocking mode is what lets opened() finish: once the queue is empty, read() fails at
    // once instead of waiting for another event. If no descriptor is obtained, m_fd is -1 and
    // watch() returns false.
    OpenWatch()
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
    }
    // Closing the descriptor also removes the watches that belong to it.
    ~OpenWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The directory must already exist, otherwise this returns false. Only its direct children are
    // reported, not those of its subdirectories.
    bool watch(const QString &directory)
    {
        const int wd = inotify_add_watch(m_fd, QFile::encodeName(directory).constData(), IN_OPEN);
        if (wd < 0)
            return false;
        // Events carry just the watch descriptor and a bare file name, so the directory is kept
        // here to rebuild the full path. It is stored as the caller spelled it, which makes the
        // rebuilt paths comparable as strings.
        m_directories.insert(wd, directory);
        return true;
    }
    // Drains the queue and returns a path for each recorded open, so a file opened twice is listed
    // twice. A second call returns only what happened since the first.
    QStringList opened()
    {
        QStringList paths;
        // The events are read in place through a cast pointer, so the buffer needs their
        // alignment. It must also hold at least one event with the longest file name, or read()
        // would fail.
        alignas(inotify_event) char buffer[4096];
        ssize_t size;
        // The kernel hands over whole events only, so none is split between two reads. The loop
        // ends on -1, the normal result for an empty non-blocking queue.
        while ((size = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char *at = buffer; at < buffer + size;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                // An event about the watched directory itself has no name and is skipped.
                if (event->len > 0)
                    paths << QDir(m_directories.value(event->wd)).filePath(QFile::decodeName(event->name));
                // Events vary in length: len counts the name with its terminating and padding
                // NULs. For "os-release", 10 characters and a NUL are padded to 16 bytes, so the
                // next event starts 16 + 16 = 32 bytes further on.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return paths;
    }

private:
    int m_fd;
    QHash<int, QString> m_directories;
};

// Appends @p size bytes of @p fill without holding them in memory.
bool appendFill(QFile &out, char fill, qint64 size)
{
    const QByteArray block(1024 * 1024, fill);
    // Whole blocks are written, so the size should be a multiple of 1 MiB. The 100 * 1024 * 1024
    // used below takes exactly 100 rounds.
    for (qint64 written = 0; written < size; written += block.size()) {
        if (out.write(block) != block.size())
            return false;
    }
    return true;
}

} // namespace

// Lets Entries be stored in a QVariant, which addColumn() and QFETCH rely on. It has to stand
// outside any named or unnamed namespace and before the first use of the column.
Q_DECLARE_METATYPE(Entries)

class SystemVersionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row
    // defined there.
    void readsVersionFiles_data();
    void readsVersionFiles();
    void readsEveryCallAfresh();
    void bigFiles_data();
    void bigFiles();
};

void SystemVersionTest::readsVersionFiles_data()
{
    // Each row must stream its values in exactly this order and with these types. A plain string
    // literal is taken as a QString.
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QStringList>("unopened"); // files that must not even be opened
    // From here on the columns are the expected results. An empty QString() means no value was
    // found; the comparison does not tell null from empty.
    QTest::addColumn<QString>("osVersion");
    QTest::addColumn<QString>("updateVersion");
    QTest::addColumn<QString>("milestone");
    QTest::addColumn<QString>("buildId");

    // The values start with different letters so that a result shows its source: V and U come from
    // the configuration, R from os-release and D from an update description.
    const QByteArray config("[SYSTEM]\nos_version=V10-2403\nupdate_version=U-1050\n");
    const QByteArray release("NAME=\"Varnel\"\nVARNEL_RELEASE_ID=R-2403\n");
    const QByteArray description("{\"version\": \"D-1060\", \"other\": 1}");
    const QByteArray descriptionTwo("{\"version\": \"D-2000\"}");

    QTest::newRow("nothing there") << Entries() << QStringList() << QString() << QString() << QString() << QString();
    // With both values in the configuration, neither fallback file may be opened.
    QTest::newRow("configuration with both keys")
        << Entries{file(ConfigFile, config), file(OsRelease, release), file(UpdateConfigCopy, description)}
        << QStringList{OsRelease, UpdateConfigCopy} << "V10-2403" << "U-1050" << QString() << QString();
    // A key that is present but empty counts as missing. Each value falls back on its own:
    // os_version comes from os-release, while update_version still comes from the configuration,
    // so the description stays unopened.
    QTest::newRow("configuration without os_version")
        << Entries{file(ConfigFile, "[SYSTEM]\nos_version=\nupdate_version=U-1050\n"), file(OsRelease, release),
                   file(UpdateConfigCopy, description)}
        << QStringList{UpdateConfigCopy} << "R-2403" << "U-1050" << QString() << QString();
    QTest::newRow("configuration without update_version")
        << Entries{file(ConfigFile, "[SYSTEM]\nos_version=V10-2403\n"), file(OsRelease, release),
                   file(UpdateConfigCopy, description)}
        << QStringList{OsRelease} << "V10-2403" << "D-1060" << QString() << QString();
    // The keys count only inside [SYSTEM], so both values come from their fallbacks.
    QTest::newRow("configuration in another section")
        << Entries{file(ConfigFile, "[OTHER]\nos_version=V10\nupdate_version=U1\n"), file(OsRelease, release),
                   file(UpdateConfigCopy, description)}
        << QStringList() << "R-2403" << "D-1060" << QString() << QString();
    QTest::newRow("no configuration")
        << Entries{file(OsRelease, release), file(UpdateConfigCopy, description)} << QStringList() << "R-2403"
        << "D-1060" << QString() << QString();
    QTest::newRow("os-release without the release id")
        << Entries{file(OsRelease, "NAME=\"Varnel\"\nID=varnel\n")} << QStringList() << QString() << QString()
        << QString() << QString();
    QTest::newRow("quoted release id") << Entries{file(OsRelease, "VARNEL_RELEASE_ID=\"2403 SP1\"\n")}
                                       << QStringList() << "2403 SP1" << QString() << QString() << QString();

    // Qt 5 reads an INI file's bytes as Latin-1, unless the file begins with
    // a UTF-8 byte order mark; Qt 6 decodes UTF-8 and drops a sequence cut
    // off at the end of a value. Escapes read the same with both.
    constexpr bool qt6 = QT_VERSION_MAJOR >= 6;
    // The six bytes are two characters of three bytes each in UTF-8. Read as Latin-1 they become
    // six characters, hence the two expectations.
    QTest::newRow("UTF-8 in an INI value (Qt 5 reads Latin-1)")
        << Entries{file(ConfigFile, "[SYSTEM]\nos_version=V10-\xe6\x9e\x84\xe5\xbb\xba\n")} << QStringList()
        << (qt6 ? QStringLiteral("V10-构建") : QString::fromLatin1("V10-\xe6\x9e\x84\xe5\xbb\xba")) << QString()
        << QString() << QString();
    QTest::newRow("UTF-8 after a byte order mark")
        << Entries{file(ConfigFile, "\xef\xbb\xbf[SYSTEM]\nos_version=V10-\xe6\x9e\x84\xe5\xbb\xba\n")}
        << QStringList() << QStringLiteral("V10-构建") << QString() << QString() << QString();
    // The doubled backslash puts the text \x6784 into the file, and the INI escape then stands for
    // the single character U+6784.
    QTest::newRow("escaped character in an INI value")
        << Entries{file(OsInfo, "[dist]\nmilestone=M-\\x6784\n")} << QStringList() << QString() << QString()
        << QStringLiteral("M-构") << QString();
    // In UTF-8 the byte 0xe9 opens a three-byte sequence, and here the value ends right after it.
    QTest::newRow("Latin-1 letter at the end of an INI value (Qt 6 drops it)")
        << Entries{file(OsInfo, "[dist]\nmilestone=M-SP\xe9\n")} << QStringList() << QString() << QString()
        << (qt6 ? QStringLiteral("M-SP") : QString::fromLatin1("M-SP\xe9")) << QString();
    // The literal is split after \xff because a hexadecimal escape takes in all hex digits that
    // follow, so the 1 would become part of it.
    QTest::newRow("byte never in UTF-8 in an INI value")
        << Entries{file(OsRelease, "VARNEL_RELEASE_ID=R-\xff" "1\n")} << QStringList()
        << (qt6 ? QString(QStringLiteral("R-") + QChar(0xfffd) + QStringLiteral("1"))
                : QString::fromLatin1("R-\xff" "1"))
        << QString() << QString() << QString();

    QTest::newRow("description in the data copy")
        << Entries{file(UpdateDataCopy, descriptionTwo)} << QStringList() << QString() << "D-2000" << QString()
        << QString();
    QTest::newRow("configuration copy comes first")
        << Entries{file(UpdateConfigCopy, description), file(UpdateDataCopy, descriptionTwo)}
        << QStringList{UpdateDataCopy} << QString() << "D-1060" << QString() << QString();
    // Watching the directory shows that the file is not even tried, which the empty result alone
    // would not prove.
    QTest::newRow("description elsewhere is not a candidate")
        << Entries{file(UpdateElsewhere, descriptionTwo)} << QStringList{UpdateElsewhere} << QString() << QString()
        << QString() << QString();
    // The first file that exists decides. Its JSON is cut off, so the version stays empty although
    // the second copy holds a valid D-2000.
    QTest::newRow("unreadable first description, second not tried")
        << Entries{file(UpdateConfigCopy, "{\"version\": "), file(UpdateDataCopy, descriptionTwo)}
        << QStringList{UpdateDataCopy} << QString() << QString() << QString() << QString();
    QTest::newRow("first description is a directory, second not tried")
        << Entries{directory(UpdateConfigCopy), file(UpdateDataCopy, descriptionTwo)} << QStringList{UpdateDataCopy}
        << QString() << QString() << QString() << QString();
    QTest::newRow("description is an array") << Entries{file(UpdateConfigCopy, "[{\"version\": \"D-1\"}]")}
                                              << QStringList() << QString() << QString() << QString() << QString();
    // Only a JSON string is accepted; the number is not converted to "1060".
    QTest::newRow("numeric version") << Entries{file(UpdateConfigCopy, "{\"version\": 1060}")} << QStringList()
                                     << QString() << QString() << QString() << QString();
    QTest::newRow("version null") << Entries{file(UpdateConfigCopy, "{\"version\": null}")} << QStringList()
                                  << QString() << QString() << QString() << QString();
    // Member names are matched with their case, so "Version" is not "version".
    QTest::newRow("no version member") << Entries{file(UpdateConfigCopy, "{\"Version\": \"D-1\"}")}
                                       << QStringList() << QString() << QString() << QString() << QString();
    // The brackets balance and the version stands before them, yet nothing is expected: excessive
    // nesting spoils the whole description, not just the part after it.
    QTest::newRow("description nested thousands deep")
        << Entries{file(UpdateConfigCopy, "{\"version\": \"D-1\", \"deep\": " + QByteArray(20000, '[')
                                              + QByteArray(20000, ']') + "}")}
        << QStringList() << QString() << QString() << QString() << QString();

    QTest::newRow("milestone") << Entries{file(OsInfo, "[dist]\nmilestone=M-SP2\n")} << QStringList() << QString()
                               << QString() << "M-SP2" << QString();
    QTest::newRow("milestone in another section") << Entries{file(OsInfo, "[build]\nmilestone=M-SP2\n")}
                                                  << QStringList() << QString() << QString() << QString()
                                                  << QString();

    QTest::newRow("build id") << Entries{file(BuildFile, "buildid: 20240312\n")} << QStringList() << QString()
                              << QString() << QString() << "20240312";
    // The first line with the marker wins, so 18 is never reached.
    QTest::newRow("build id on a later line")
        << Entries{file(BuildFile, "arch: x86_64\n\nbuildid: 17\nbuildid: 18\n")} << QStringList() << QString()
        << QString() << QString() << "17";
    // A line with the marker and no text after it still ends the search with an empty build id; 9
    // is not taken.
    QTest::newRow("bare marker ends the search")
        << Entries{file(BuildFile, "buildid:\nbuildid: 9\n")} << QStringList() << QString() << QString()
        << QString() << QString();
    // Every marker in the line is removed and the rest is kept, trimmed only at the ends. "a ", "
    // 1 " and " 2" join to "a  1  2", with the double spaces intact.
    QTest::newRow("marker twice") << Entries{file(BuildFile, "a buildid: 1 buildid: 2\n")} << QStringList()
                                  << QString() << QString() << QString() << "a  1  2";
    // Text before the marker belongs to the result: removing the marker leaves "  release 7",
    // which is then trimmed.
    QTest::newRow("text before the marker") << Entries{file(BuildFile, "  release buildid:7\n")} << QStringList()
                                            << QString() << QString() << QString() << "release 7";
    QTest::newRow("marker is case-sensitive") << Entries{file(BuildFile, "BUILDID: 1\nBuildId: 2\nbuildid: 3\n")}
                                              << QStringList() << QString() << QString() << QString() << "3";
    QTest::newRow("no marker") << Entries{file(BuildFile, "build: 1\nid: 2")} << QStringList() << QString()
                               << QString() << QString() << QString();
    QTest::newRow("last line without a line break") << Entries{file(BuildFile, "x\nbuildid: 5")} << QStringList()
                                                    << QString() << QString() << QString() << "5";
    QTest::newRow("Windows line break") << Entries{file(BuildFile, "buildid: 6\r\n")} << QStringList() << QString()
                                        << QString() << QString() << "6";
    // The explicit length of 17 is needed because a QByteArray built from a bare literal would
    // stop at the NUL. It covers 11 bytes of text, the NUL, "junk" and the line break.
    QTest::newRow("NUL ends the line's text")
        << Entries{file(BuildFile, QByteArray("buildid: 12\0junk\n", 17))} << QStringList() << QString()
        << QString() << QString() << "12";
    // A NUL cuts off only its own line. The first line is just "x", and the search goes on to the
    // second.
    QTest::newRow("marker after a NUL is not seen")
        << Entries{file(BuildFile, QByteArray("x\0buildid: 1\nbuildid: 2\n", 24))} << QStringList() << QString()
        << QString() << QString() << "2";
    // Each invalid byte becomes one U+FFFD. The literal is split so that the 2 is not read as part
    // of the escape \xfe.
    QTest::newRow("invalid UTF-8") << Entries{file(BuildFile, "buildid: 4\xff\xfe" "2\n")} << QStringList()
                                   << QString() << QString() << QString()
                                   << QStringLiteral("4") + QChar(0xfffd) + QChar(0xfffd) + QStringLiteral("2");
    // Unlike the INI values, this text is expected to decode as UTF-8 with both Qt versions.
    QTest::newRow("UTF-8 text") << Entries{file(BuildFile, "buildid: 构建-7\n")} << QStringList() << QString()
                                << QString() << QString() << QStringLiteral("构建-7");

    QTest::newRow("every file, each from its own source")
        << Entries{file(ConfigFile, config), file(OsInfo, "[dist]\nmilestone=M-SP2\n"),
                   file(BuildFile, "buildid: 20240312\n")}
        << QStringList() << "V10-2403" << "U-1050" << "M-SP2" << "20240312";
    QTest::newRow("linked files count")
        << Entries{file(QStringLiteral("store/release"), release), link(OsRelease, "../store/release"),
                   file(QStringLiteral("store/build"), "buildid: 3\n"), link(BuildFile, "../store/build")}
        << QStringList() << "R-2403" << QString() << QString() << "3";
    // A dangling first description does not end the search, unlike the directory in the row
    // further up, so D-2000 is found in the data copy.
    QTest::newRow("dangling links")
        << Entries{dangling(ConfigFile), dangling(OsRelease), dangling(UpdateConfigCopy),
                   file(UpdateDataCopy, descriptionTwo), dangling(OsInfo), dangling(BuildFile)}
        << QStringList() << QString() << "D-2000" << QString() << QString();
    // Directories in place of the files must give empty values rather than an error.
    QTest::newRow("directories")
        << Entries{directory(ConfigFile), directory(OsRelease), directory(UpdateConfigCopy), directory(OsInfo),
                   directory(BuildFile)}
        << QStringList() << QString() << QString() << QString() << QString();
    // A FIFO without a writer blocks whoever opens it for reading.
    QTest::newRow("FIFOs")
        << Entries{fifo(ConfigFile), fifo(OsRelease), fifo(UpdateConfigCopy), fifo(OsInfo), fifo(BuildFile)}
        << QStringList() << QString() << QString() << QString() << QString();
}

void SystemVersionTest::readsVersionFiles()
{
    QFETCH(Entries, entries);
    QFETCH(QStringList, unopened);
    QFETCH(QString, osVersion);
    QFETCH(QString, updateVersion);
    QFETCH(QString, milestone);
    QFETCH(QString, buildId);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    // Declared after the temporary directory, so it is destroyed first and the watches are gone
    // before the tree is deleted.
    OpenWatch watch;
    for (const Entry &entry : std::as_const(entries))
        QVERIFY2(create(root.path(), entry), qPrintable(entry.path));
    // The watches are set only after all entries exist. The directories must be there to be
    // watched, and writing the files would otherwise be recorded as opening them.
    for (const QString &path : std::as_const(unopened))
        QVERIFY(watch.watch(QFileInfo(root.filePath(path)).path()));

    const zunt::SystemVersionInfo info = zunt::detail::getSystemVersion(root.path());

    QCOMPARE(info.osVersion, osVersion);
    QCOMPARE(info.updateVersion, updateVersion);
    QCOMPARE(info.milestone, milestone);
    QCOMPARE(info.buildId, buildId);
    // The kernel queues an event during the open itself, so everything the call above opened can
    // be collected here without waiting.
    const QStringList opened = watch.opened();
    // A watch covers the whole directory, so siblings may be listed too; only the exact paths from
    // the row matter.
    for (const QString &path : std::as_const(unopened))
        QVERIFY2(!opened.contains(root.filePath(path)), qPrintable(path));
}

// Guards against results kept between calls: the root and the paths stay the same while the
// contents change, and the later call must return the new values.
void SystemVersionTest::readsEveryCallAfresh()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(create(root.path(), file(OsRelease, "VARNEL_RELEASE_ID=1\n")));
    QVERIFY(create(root.path(), file(BuildFile, "buildid: 1\n")));
    QCOMPARE(zunt::detail::getSystemVersion(root.path()).osVersion, QStringLiteral("1"));
    QCOMPARE(zunt::detail::getSystemVersion(root.path()).buildId, QStringLiteral("1"));

    QVERIFY(QFile::remove(root.filePath(OsRelease)));
    // The new contents differ from the old in length as well as in value.
    QVERIFY(create(root.path(), file(OsRelease, "VARNEL_RELEASE_ID=22\nNAME=x\n")));
    QVERIFY(QFile::remove(root.filePath(BuildFile)));
    QVERIFY(create(root.path(), file(BuildFile, "buildid: 22\n")));
    const zunt::SystemVersionInfo info = zunt::detail::getSystemVersion(root.path());
    QCOMPARE(info.osVersion, QStringLiteral("22"));
    QCOMPARE(info.buildId, QStringLiteral("22"));
}

void SystemVersionTest::bigFiles_data()
{
    QTest::addColumn<QString>("path");
    // Head and tail are wrapped in QByteArray in each row, because a bare literal would be stored
    // as a QString and not match the column type.
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<char>("fill");
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<QString>("osVersion");
    QTest::addColumn<QString>("updateVersion");
    QTest::addColumn<QString>("buildId");

    // Each file is head, 100 MB of fill, tail.
    QTest::newRow("100 MB line before the build id")
        << BuildFile << QByteArray("head") << 'x' << QByteArray("\nbuildid: 8\n") << QString() << QString() << "8";
    // The first NUL ends the text of the line, leaving "buildid: 5". The marker has then been
    // found, so the 6 after the fill is not used.
    QTest::newRow("100 MB of NULs after the build id")
        << BuildFile << QByteArray("buildid: 5") << '\0' << QByteArray("\nbuildid: 6\n") << QString() << QString()
        << "5";
    // The first marker lies 100 MB into its line and is missed. The rest of that line must be
    // skipped, not taken for a new line, so the answer is 2 and not 1.
    QTest::newRow("marker past the part of a long line looked at")
        << BuildFile << QByteArray("x") << 'y' << QByteArray("buildid: 1\nbuildid: 2\n") << QString() << QString()
        << "2";
    // Too big to be a description: read as unreadable, even though valid.
    QTest::newRow("100 MB update description")
        << UpdateConfigCopy << QByteArray("{\"version\": \"D-1\"") << ' ' << QByteArray("}") << QString() << QString()
        << QString();
    // The release id is complete on the first line and the fill is only a comment, so it is the
    // size alone that leaves the value empty.
    QTest::newRow("100 MB os-release")
        << OsRelease << QByteArray("VARNEL_RELEASE_ID=R-1\n") << '#' << QByteArray("\n") << QString() << QString()
        << QString();
}

// Writes the file piece by piece instead of through create(), which would need all of its content
// in memory. The milestone is not checked, as no row here writes its file.
void SystemVersionTest::bigFiles()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, head);
    QFETCH(char, fill);
    QFETCH(QByteArray, tail);
    QFETCH(QString, osVersion);
    QFETCH(QString, updateVersion);
    QFETCH(QString, buildId);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir().mkpath(QFileInfo(root.filePath(path)).path()));
    QFile out(root.filePath(path));
    QVERIFY(out.open(QIODevice::WriteOnly));
    QVERIFY(out.write(head) == head.size());
    QVERIFY(appendFill(out, fill, 100 * 1024 * 1024));
    QVERIFY(out.write(tail) == tail.size());
    // Flushes what QFile still buffers. Without it the reader could miss the tail, which holds the
    // decisive lines in some rows.
    out.close();

    const zunt::SystemVersionInfo info = zunt::detail::getSystemVersion(root.path());
    QCOMPARE(info.osVersion, osVersion);
    QCOMPARE(info.updateVersion, updateVersion);
    QCOMPARE(info.buildId, buildId);
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included below
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(SystemVersionTest)
#include "tst_systemversion.moc"
