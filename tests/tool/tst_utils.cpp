// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include <utils.h>

#include "tst_utils_qtwalk.h"

#include <logcapture.h>
#include <preload.h>
#include <timelimit.h>

#include <QDataStream>
#include <QDir>
#include <QGSettings>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

void writeFile(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.write(QByteArray(int(size), 'x')) == size);
}

// Every entry below @p root, hidden, special and undecodable ones included,
// as "/relative/path" in byte order of the names, sorted; bytes other than
// letters, digits, "-._~" and "/" percent-encoded ("/name-%FF").
void collectTree(const QByteArray &dirPath, const QByteArray &relative, QStringList *entries)
{
    DIR *dir = ::opendir(dirPath.constData());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        if (qstrcmp(entry->d_name, ".") == 0 || qstrcmp(entry->d_name, "..") == 0)
            continue;
        const QByteArray path = dirPath + '/' + entry->d_name;
        const QByteArray name = relative + '/' + entry->d_name;
        *entries << QString::fromLatin1(name.toPercentEncoding("/"));
        struct stat status;
        if (::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode))
            collectTree(path, name, entries);
    }
    ::closedir(dir);
}

QStringList treeOf(const QString &root)
{
    QStringList entries;
    collectTree(QFile::encodeName(root), QByteArray(), &entries);
    entries.sort();
    return entries;
}

// The names in a directory, in the order readdir gives them.
QList<QByteArray> namesInOrder(const QByteArray &dirPath)
{
    QList<QByteArray> names;
    if (DIR *dir = ::opendir(dirPath.constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                names << QByteArray(entry->d_name);
        }
        ::closedir(dir);
    }
    return names;
}

bool decodes(const QByteArray &name)
{
    return QFile::encodeName(QFile::decodeName(name)) == name;
}

// How QDir lists a directory that holds a name it cannot decode. Qt always
// leaves such a name out; some Qt 6 builds also stop listing the directory
// there, leaving out every name after it in readdir order.
enum class UndecodableListing { Unknown, NameLeftOut, ListingEnds };

// The names QDir lists of @p names (in readdir order) when it lists
// undecodable ones as @p listing says.
QList<QByteArray> listedOf(const QList<QByteArray> &names, UndecodableListing listing)
{
    QList<QByteArray> listed;
    for (const QByteArray &name : names) {
        if (!decodes(name)) {
            if (listing == UndecodableListing::ListingEnds)
                break;
            continue;
        }
        listed << name;
    }
    return listed;
}

// What this build's QDir does, asked of a directory of its own: pairs of
// names, one that decodes and one that does not, made until readdir gives
// one that decodes after one that does not, so that the two ways differ.
// Unknown when QDir lists them neither way (or readdir never gives such an
// order).
UndecodableListing undecodableListing()
{
    QTemporaryDir probe;
    if (!probe.isValid())
        return UndecodableListing::Unknown;
    const QByteArray dir = QFile::encodeName(probe.path());
    QList<QByteArray> made;
    const auto removeMade = qScopeGuard([&] {
        for (const QByteArray &name : std::as_const(made))
            ::unlink(QByteArray(dir + '/' + name).constData());
    });
    for (int i = 0; i < 64; ++i) {
        // Each round a name that decodes, then one that does not: file
        // systems that list the newest first give the order in one round.
        const QByteArray number = QByteArray::number(i);
        for (const QByteArray &name : {QByteArray("name-" + number), QByteArray("name-\xff" + number)}) {
            const QByteArray path = dir + '/' + name;
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0)
                return UndecodableListing::Unknown;
            ::close(fd);
            made << name;
        }
        const QList<QByteArray> names = namesInOrder(dir);
        const QList<QByteArray> leftOut = listedOf(names, UndecodableListing::NameLeftOut);
        const QList<QByteArray> ended = listedOf(names, UndecodableListing::ListingEnds);
        if (leftOut == ended)
            continue;
        // Compared as sets: QDir's listing order is its own business.
        const auto sorted = [](QList<QByteArray> list) {
            std::sort(list.begin(), list.end());
            return list;
        };
        QList<QByteArray> listed;
        for (const QString &name : QDir(probe.path()).entryList(QDir::Files, QDir::Unsorted))
            listed << QFile::encodeName(name);
        listed = sorted(listed);
        if (listed == sorted(leftOut))
            return UndecodableListing::NameLeftOut;
        if (listed == sorted(ended))
            return UndecodableListing::ListingEnds;
        return UndecodableListing::Unknown;
    }
    return UndecodableListing::Unknown;
}

// What a directory walk with QDir never sees below @p dirPath when QDir
// ends a listing at the first name, in readdir order, that does not decode:
// that entry and every one after it, with all below them. Paths as treeOf
// gives them, below @p relative.
void unlistedAfterUndecodable(const QByteArray &dirPath, const QByteArray &relative, QStringList *entries)
{
    bool cut = false;
    for (const QByteArray &name : namesInOrder(dirPath)) {
        const QByteArray path = dirPath + '/' + name;
        const QByteArray below = relative + '/' + name;
        cut = cut || !decodes(name);
        struct stat status;
        const bool isDir = ::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
        if (cut) {
            *entries << QString::fromLatin1(below.toPercentEncoding("/"));
            if (isDir)
                collectTree(path, below, entries);
        } else if (isDir && !name.startsWith('.')) {
            unlistedAfterUndecodable(path, below, entries);
        }
    }
}

QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

bool makePath(const QByteArray &path)
{
    for (int slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1)) {
        if (::mkdir(path.left(slash).constData(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return ::mkdir(path.constData(), 0755) == 0 || errno == EEXIST;
}

QByteArray parentOf(const QByteArray &path)
{
    return path.left(path.lastIndexOf('/'));
}

// A tree in a temporary directory, laid out from entries "kind:path[:arg]"
// with paths relative to the temporary directory and percent-encoded (for
// names that are not UTF-8); missing parents are made:
//   file:P         a file of one byte
//   dir:P          a directory
//   link:P:TARGET  a symbolic link to TARGET, "@" at its start standing for
//                  the temporary directory
//   fifo:P, socket:P
//   mode:P:OCTAL   permissions, set after all the rest, in the order given
// For a removal as the user nobody (when the test runs as root) all of it
// belongs to uid and gid 65534.
class Fixture
{
public:
    // Qt's removal would leave the names it cannot decode behind.
    ~Fixture()
    {
        restoreAccess();
        if (m_dir.isValid())
            ::nftw(QFile::encodeName(m_dir.path()).constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

    QString root() const { return m_dir.path(); }
    QString filePath(const QString &relative) const { return m_dir.filePath(relative); }

    // Empty when the tree is in place, else what went wrong.
    QString build(const QStringList &layout, bool forNobody)
    {
        if (!m_dir.isValid())
            return QStringLiteral("no temporary directory");
        const QByteArray root = QFile::encodeName(m_dir.path());
        QList<QPair<QByteArray, mode_t>> modes;
        for (const QString &item : layout) {
            const QString kind = item.section(QLatin1Char(':'), 0, 0);
            const QByteArray path =
                root + '/' + QByteArray::fromPercentEncoding(item.section(QLatin1Char(':'), 1, 1).toUtf8());
            QString argument = item.section(QLatin1Char(':'), 2);
            if (!makePath(parentOf(path)))
                return QStringLiteral("cannot make the parent of ") + item;
            bool ok = false;
            if (kind == QLatin1String("file")) {
                const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                ok = fd >= 0 && ::write(fd, "x", 1) == 1;
                if (fd >= 0)
                    ::close(fd);
            } else if (kind == QLatin1String("dir")) {
                ok = makePath(path);
            } else if (kind == QLatin1String("link")) {
                if (argument.startsWith(QLatin1Char('@')))
                    argument.replace(0, 1, m_dir.path());
                ok = ::symlink(QFile::encodeName(argument).constData(), path.constData()) == 0;
            } else if (kind == QLatin1String("fifo")) {
                ok = ::mkfifo(path.constData(), 0644) == 0;
            } else if (kind == QLatin1String("socket")) {
                sockaddr_un address {};
                address.sun_family = AF_UNIX;
                const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                ok = fd >= 0 && size_t(path.size()) < sizeof address.sun_path
                    && (qstrcpy(address.sun_path, path.constData()),
                        ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
                if (fd >= 0)
                    ::close(fd);
            } else if (kind == QLatin1String("mode")) {
                modes << qMakePair(path, mode_t(argument.toUInt(&ok, 8)));
            }
            if (!ok)
                return QStringLiteral("cannot lay out %1: %2").arg(item, QString::fromLocal8Bit(strerror(errno)));
        }
        if (forNobody && geteuid() == 0 && !chownTree(root))
            return QStringLiteral("cannot give the tree to uid 65534");
        for (const auto &mode : std::as_const(modes)) {
            if (::chmod(mode.first.constData(), mode.second) != 0)
                return QStringLiteral("cannot change the mode of ") + QFile::decodeName(mode.first);
            m_restricted.prepend(mode.first);
        }
        return QString();
    }

    // Gives back what the mode entries took, so that the tree can be looked
    // at and removed whoever runs the test.
    void restoreAccess()
    {
        for (const QByteArray &path : std::as_const(m_restricted))
            ::chmod(path.constData(), 0755);
        m_restricted.clear();
    }

    // @p lines with "@" standing for the temporary directory.
    QStringList expectedLog(QStringList lines) const
    {
        for (QString &line : lines)
            line.replace(QLatin1Char('@'), m_dir.path());
        return lines;
    }

private:
    static int removeEntry(const char *path, const struct stat *, int, FTW *)
    {
        ::remove(path);
        return 0;
    }

    static bool chownTree(const QByteArray &path)
    {
        if (::lchown(path.constData(), 65534, 65534) != 0)
            return false;
        struct stat status;
        if (::lstat(path.constData(), &status) != 0)
            return false;
        if (S_ISDIR(status.st_mode)) {
            for (const QByteArray &name : namesInOrder(path)) {
                if (!chownTree(path + '/' + name))
                    return false;
            }
        }
        return true;
    }

    QTemporaryDir m_dir;
    QList<QByteArray> m_restricted;
};

// Whether this process runs in a user namespace other than the machine's.
static bool inUserNamespace()
{
    QFile map(QStringLiteral("/proc/self/uid_map"));
    return map.open(QIODevice::ReadOnly) && map.readAll().simplified() != "0 0 4294967295";
}

// A file that not even root can remove: immutable where that can be set;
// as root of a user namespace, which may not set it, a mount point (the
// file bound over itself), which no mount in the machine's namespaces can
// see; otherwise in a directory the user may not write to.
class Unremovable
{
public:
    explicit Unremovable(const QString &path)
        : m_path(path)
    {
        const QByteArray name = QFile::encodeName(path);
        if (geteuid() == 0) {
            const int fd = ::open(name.constData(), O_RDONLY);
            int flags = 0;
            m_immutable = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0
                && (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
            if (fd >= 0)
                ::close(fd);
            m_mounted = !m_immutable && inUserNamespace()
                && ::mount(name.constData(), name.constData(), nullptr, MS_BIND, nullptr) == 0;
            m_ok = m_immutable || m_mounted;
        } else {
            m_ok = ::chmod(QFile::encodeName(QFileInfo(path).path()).constData(), 0555) == 0;
        }
    }
    ~Unremovable()
    {
        if (m_immutable) {
            const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY);
            int flags = 0;
            if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0)
                ::close(fd);
        } else if (m_mounted) {
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
        } else if (geteuid() != 0) {
            ::chmod(QFile::encodeName(QFileInfo(m_path).path()).constData(), 0755);
        }
    }
    bool ok() const { return m_ok; }

private:
    QString m_path;
    bool m_immutable = false;
    bool m_mounted = false;
    bool m_ok = false;
};

} // namespace

class UtilsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void formatSize_data();
    void formatSize();
    void recolorPixmap_data();
    void recolorPixmap();
    void recolorNullPixmap();
    void directorySize();
    void directorySizeLeavesOutUndecodableNames();
    void removeDirectory_data();
    void removeDirectory();
    void removeLeavesWhatItCannot();
    void removeDeepTree_data();
    void removeDeepTree();
    void removeStopsWhereADirectoryWasMovedAway();
    void scaledFontPointSize_data();
    void scaledFontPointSize();

private:
    enum class Walk { Ours, Qt };
    // spareDescriptors < 0: as many as the process may open.
    QStringList removeAndLog(Walk walk, const QString &path, bool asNobody, QString *error,
                             int spareDescriptors = -1, const QProcessEnvironment &extra = {});

    std::unique_ptr<LogCapture> m_log;
};

void UtilsTest::init()
{
    m_log = std::make_unique<LogCapture>();
}

void UtilsTest::cleanup()
{
    m_log.reset();
}

// Removes @p path with ubex_tool::removeDirectory or with the plain Qt walk
// and gives the lines it logged, as LogCapture::lines() has them. With
// @p asNobody a test that runs as root has the helper do it as uid 65534,
// so that permissions count; any other user does it here. With
// @p spareDescriptors the helper does it, able to open only that many
// descriptors more; with @p extra, in its own environment with those
// variables added.
QStringList UtilsTest::removeAndLog(Walk walk, const QString &path, bool asNobody, QString *error,
                                    int spareDescriptors, const QProcessEnvironment &extra)
{
    const bool dropToNobody = asNobody && geteuid() == 0;
    if (!dropToNobody && spareDescriptors < 0 && extra.isEmpty()) {
        m_log->clear();
        if (walk == Walk::Ours)
            ubex_tool::removeDirectory(path);
        else
            qtWalkRemoveDirectory(path);
        const QStringList lines = m_log->lines();
        m_log->clear();
        return lines;
    }
    QStringList arguments;
    if (dropToNobody)
        arguments << QStringLiteral("--as-nobody");
    if (spareDescriptors >= 0)
        arguments << QStringLiteral("--spare-descriptors") << QString::number(spareDescriptors);
    arguments << (walk == Walk::Ours ? QStringLiteral("ours") : QStringLiteral("qt")) << path;
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : extra.keys())
        env.insert(name, extra.value(name));
    helper.setProcessEnvironment(env);
    if (!testsupport::runWithTimeLimit(helper, QStringLiteral(UBEX_UTILS_HELPER), arguments, 30000)
        || helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0) {
        *error = QStringLiteral("helper failed (%1): %2")
                     .arg(helper.exitCode())
                     .arg(QString::fromLocal8Bit(helper.readAllStandardError()));
        return QStringList();
    }
    QByteArray output = helper.readAllStandardOutput();
    QDataStream stream(&output, QIODevice::ReadOnly);
    QStringList lines;
    stream >> lines;
    if (stream.status() != QDataStream::Ok || !stream.atEnd())
        *error = QStringLiteral("helper output unreadable");
    return lines;
}

void UtilsTest::formatSize_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("0") << quint64(0) << QStringLiteral("0 B");
    QTest::newRow("1023") << quint64(1023) << QStringLiteral("1023 B");
    QTest::newRow("1024 stays in bytes") << quint64(1024) << QStringLiteral("1024 B");
    QTest::newRow("1025") << quint64(1025) << QStringLiteral("1 KB");
    QTest::newRow("1127") << quint64(1127) << QStringLiteral("1.1 KB");
    QTest::newRow("1536") << quint64(1536) << QStringLiteral("1.5 KB");
    QTest::newRow("2007 rounds up to 2.0") << quint64(2007) << QStringLiteral("2.0 KB");
    QTest::newRow("2150 drops the decimals") << quint64(2150) << QStringLiteral("2 KB");
    QTest::newRow("1048576") << quint64(1048576) << QStringLiteral("1024 KB");
    QTest::newRow("1048577") << quint64(1048577) << QStringLiteral("1 MB");
    QTest::newRow("1099511627776 stays in GB") << quint64(1099511627776) << QStringLiteral("1024 GB");
    QTest::newRow("largest") << std::numeric_limits<quint64>::max() << QStringLiteral("17179869184 GB");
}

void UtilsTest::formatSize()
{
    QFETCH(quint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(ubex_tool::formatSize(bytes), text);
}

void UtilsTest::recolorPixmap_data()
{
    QTest::addColumn<QColor>("pixel");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("half transparent takes the hue") << QColor(10, 20, 30, 128) << QColor(200, 100, 50)
                                                    << QColor(200, 100, 50, 128);
    // An invalid expectation: the pixel as the pixmap holds it, untouched.
    QTest::newRow("fully transparent stays") << QColor(10, 20, 30, 0) << QColor(200, 100, 50) << QColor();
    QTest::newRow("opaque takes the hue") << QColor(10, 20, 30) << QColor(0, 0, 255) << QColor(0, 0, 255);
    QTest::newRow("colour's alpha plays no part") << QColor(10, 20, 30, 200) << QColor(0, 255, 0, 10)
                                                   << QColor(0, 255, 0, 200);
}

void UtilsTest::recolorPixmap()
{
    QFETCH(QColor, pixel);
    QFETCH(QColor, color);
    QFETCH(QColor, expected);

    // Unpremultiplied, so that a half-transparent pixel keeps its channels exactly.
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(pixel);
    const QPixmap source = QPixmap::fromImage(image);
    const QImage before = source.toImage();

    const QImage result = ubex_tool::recolorPixmap(source, color).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(result.size(), QSize(3, 2));
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 2; ++y) {
            const QColor got = result.pixelColor(x, y);
            if (!expected.isValid()) {
                QCOMPARE(got, before.convertToFormat(QImage::Format_ARGB32).pixelColor(x, y));
                continue;
            }
            QVERIFY2(qAbs(got.red() - expected.red()) <= 1 && qAbs(got.green() - expected.green()) <= 1
                         && qAbs(got.blue() - expected.blue()) <= 1 && got.alpha() == expected.alpha(),
                     qPrintable(got.name(QColor::HexArgb)));
        }
    }
    // The input is left as it was.
    QCOMPARE(source.toImage(), before);
}

void UtilsTest::recolorNullPixmap()
{
    QVERIFY(ubex_tool::recolorPixmap(QPixmap(), Qt::red).isNull());
}

void UtilsTest::directorySize()
{
    QTemporaryDir root;
    QTemporaryDir elsewhere;
    writeFile(root.filePath(QStringLiteral("a")), 100);
    writeFile(root.filePath(QStringLiteral("sub/b")), 20);
    writeFile(root.filePath(QStringLiteral("sub/deeper/c")), 3);
    writeFile(root.filePath(QStringLiteral(".hidden")), 1000);
    writeFile(root.filePath(QStringLiteral("sub/.hidden")), 1000);
    writeFile(elsewhere.filePath(QStringLiteral("large")), 100000);
    QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("large")), root.filePath(QStringLiteral("link-to-file"))));
    QVERIFY(QFile::link(elsewhere.path(), root.filePath(QStringLiteral("link-to-dir"))));
    QVERIFY(::mkfifo(QFile::encodeName(root.filePath(QStringLiteral("fifo"))).constData(), 0600) == 0);

    QCOMPARE(ubex_tool::directorySize(QDir(root.path())), qint64(123));
    QCOMPARE(ubex_tool::directorySize(QDir(root.filePath(QStringLiteral("missing")))), qint64(0));
}

// The sizes are powers of ten, so that the sum tells which files counted.
// A name that does not decode is not listed, so its file never counts; nor
// do the files after it (in readdir order) where QDir ends its listing there.
void UtilsTest::directorySizeLeavesOutUndecodableNames()
{
    const UndecodableListing listing = undecodableListing();
    QVERIFY2(listing != UndecodableListing::Unknown, "QDir lists undecodable names neither way");
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QByteArray dir = QFile::encodeName(root.path());
    const QHash<QByteArray, qint64> sizes{{"a", 1},    {"b", 10},     {"name-\xff", 100}, {"c", 1000},
                                          {"d", 10000}, {"name-\xc3\x28", 100000}, {"e", 1000000}};
    for (const QByteArray &name : {QByteArray("name-\xff"), QByteArray("name-\xc3\x28")})
        QVERIFY2(!decodes(name), "the locale decodes any byte");
    // QTemporaryDir's removal would leave the names it cannot decode behind.
    const auto removeFiles = qScopeGuard([&] {
        for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
            ::unlink(QByteArray(dir + '/' + it.key()).constData());
    });
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
        const QByteArray path = dir + '/' + it.key();
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        const QByteArray bytes(int(it.value()), 'x');
        QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
    }

    qint64 counted = 0;
    for (const QByteArray &name : listedOf(namesInOrder(dir), listing))
        counted += sizes.value(name);
    QCOMPARE(ubex_tool::directorySize(QDir(root.path())), counted);
}

void UtilsTest::removeDirectory_data()
{
    // The tree as Fixture lays it out, with paths relative to a temporary
    // directory that also holds what links outside the tree point to.
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QString>("path"); // what is removed, relative to the temporary directory
    // As a user other than root, for whom permissions count.
    QTest::addColumn<bool>("asNobody");
    QTest::addColumn<QStringList>("remains"); // all below the temporary directory, as treeOf gives it
    // "@" stands for the temporary directory. The walk goes depth first,
    // through each directory's entries by name, ignoring case (what QDir
    // lists with QDir::NoSort: the QDir's own sorting).
    QTest::addColumn<QStringList>("log");

    const QString tree = QStringLiteral("tree");
    const auto failed = [](const char *path) {
        return QStringLiteral("warning Remove file [ \"@/%1\" ] fail.").arg(QLatin1String(path));
    };

    QTest::newRow("hidden file keeps its directories")
        << texts({"file:tree/a", "file:tree/sub/b", "file:tree/sub/deeper/c", "file:tree/keeps/.hidden",
                  "file:out/target/kept", "file:out/file", "link:tree/sub/link-to-dir:@/out/target",
                  "link:tree/link-to-file:@/out/file"})
        << tree << false
        << texts({"/out", "/out/file", "/out/target", "/out/target/kept", "/tree", "/tree/keeps",
                  "/tree/keeps/.hidden"})
        << QStringList();
    // Links go as links: what they point to stays.
    QTest::newRow("everything listed: the whole tree goes")
        << texts({"file:tree/a", "file:tree/sub/b", "file:tree/sub/deeper/c", "dir:tree/empty",
                  "file:out/target/kept", "file:out/file", "link:tree/sub/link-to-dir:@/out/target",
                  "link:tree/link-to-file:@/out/file"})
        << tree << false << texts({"/out", "/out/file", "/out/target", "/out/target/kept"}) << QStringList();
    QTest::newRow("missing") << texts({"file:out/file"}) << QStringLiteral("missing") << false
                             << texts({"/out", "/out/file"}) << texts({"warning Dir not exist."});
    QTest::newRow("a file is no directory") << texts({"file:tree"}) << tree << false << texts({"/tree"})
                                            << texts({"warning Dir not exist."});
    QTest::newRow("a link to a directory: what it lists goes, the link and the directory stay")
        << texts({"file:out/dir/a", "file:out/dir/sub/b", "link:tree:@/out/dir"}) << tree << false
        << texts({"/out", "/out/dir", "/tree"}) << QStringList();
    QTest::newRow("links to a device, FIFO and socket go as links")
        << texts({"fifo:out/fifo", "socket:out/socket", "link:out/link-to-fifo:fifo", "link:tree/to-null:/dev/null",
                  "link:tree/to-fifo:@/out/fifo", "link:tree/sub/to-socket:@/out/socket",
                  "link:tree/sub/to-link-to-fifo:@/out/link-to-fifo"})
        << tree << false << texts({"/out", "/out/fifo", "/out/link-to-fifo", "/out/socket"}) << QStringList();
    QTest::newRow("special files and links to nothing are not listed")
        << texts({"file:tree/plain", "fifo:tree/fifo", "socket:tree/sub/socket", "link:tree/dangling:@/out/nothing",
                  "link:tree/loop/self:self", "link:tree/hidden/.link:@/out/file", "file:out/file"})
        << tree << false
        << texts({"/out", "/out/file", "/tree", "/tree/dangling", "/tree/fifo", "/tree/hidden",
                  "/tree/hidden/.link", "/tree/loop", "/tree/loop/self", "/tree/sub", "/tree/sub/socket"})
        << QStringList();
    // Qt leaves out names it cannot decode (UTF-8 in the C and C.UTF-8 locales).
    QTest::newRow("names that are not UTF-8 are not listed")
        << texts({"file:tree/ok", "file:tree/name-%FF", "dir:tree/dir-%C3%28/inner", "file:tree/sub/%80"})
        << tree << false
        << texts({"/tree", "/tree/dir-%C3%28", "/tree/dir-%C3%28/inner", "/tree/name-%FF", "/tree/sub",
                  "/tree/sub/%80"})
        << QStringList();
    // A link is listed with the rest of its directory, so it goes although
    // what it points to is removed before it.
    QTest::newRow("link after its target")
        << texts({"file:tree/a-target", "link:tree/b-link:a-target", "dir:tree/c-dir/inner",
                  "link:tree/d-link:c-dir"})
        << tree << false << QStringList() << QStringList();
    QTest::newRow("walked by name, ignoring case")
        << texts({"file:tree/c", "file:tree/_e", "file:tree/B", "file:tree/a", "file:tree/D/x", "file:tree/Z",
                  "mode:tree:555"})
        << tree << true << texts({"/tree", "/tree/B", "/tree/D", "/tree/Z", "/tree/_e", "/tree/a", "/tree/c"})
        << QStringList{failed("tree/_e"), failed("tree/a"), failed("tree/B"), failed("tree/c"), failed("tree/Z")};

    // The rest depends on permissions.
    QTest::newRow("empty directory that cannot be opened goes")
        << texts({"file:tree/top", "dir:tree/locked", "mode:tree/locked:000"}) << tree << true << QStringList()
        << QStringList();
    QTest::newRow("directory that cannot be opened keeps what it holds, silently")
        << texts({"file:tree/locked/inner", "mode:tree/locked:000"}) << tree << true
        << texts({"/tree", "/tree/locked", "/tree/locked/inner"}) << QStringList();
    QTest::newRow("directory that can be searched, not read, keeps what it holds, silently")
        << texts({"file:tree/unreadable/inner", "mode:tree/unreadable:300"}) << tree << true
        << texts({"/tree", "/tree/unreadable", "/tree/unreadable/inner"}) << QStringList();
    // Its plain files and directories are listed from their directory
    // entries; a fresh look at each fails, so each is removed as a file and
    // that fails. Links, special files and hidden names are not listed.
    QTest::newRow("directory that can be read, not searched: a warning for each file and directory")
        << texts({"file:tree/top", "file:tree/noexec/file", "file:tree/noexec/sub/inner", "dir:tree/noexec/empty",
                  "file:tree/noexec/.hidden", "fifo:tree/noexec/fifo", "link:tree/noexec/link:@/out/file",
                  "link:tree/noexec/dangling:nowhere", "file:out/file", "mode:tree/noexec:600"})
        << tree << true
        << texts({"/out", "/out/file", "/tree", "/tree/noexec", "/tree/noexec/.hidden", "/tree/noexec/dangling",
                  "/tree/noexec/empty", "/tree/noexec/fifo", "/tree/noexec/file", "/tree/noexec/link",
                  "/tree/noexec/sub", "/tree/noexec/sub/inner"})
        << QStringList{failed("tree/noexec/empty"), failed("tree/noexec/file"), failed("tree/noexec/sub")};
    QTest::newRow("directory that cannot be written to: a warning for each file in it")
        << texts({"file:tree/readonly/a", "file:tree/readonly/sub/b", "file:tree/readonly/c",
                  "mode:tree/readonly:555"})
        << tree << true
        << texts({"/tree", "/tree/readonly", "/tree/readonly/a", "/tree/readonly/c", "/tree/readonly/sub"})
        << QStringList{failed("tree/readonly/a"), failed("tree/readonly/c")};
}

void UtilsTest::removeDirectory()
{
    QFETCH(QStringList, layout);
    QFETCH(QString, path);
    QFETCH(bool, asNobody);
    QFETCH(QStringList, remains);
    QFETCH(QStringList, log);

    // The plain Qt walk first: the row is what it does where QDir leaves out
    // only the names it cannot decode.
    const UndecodableListing listing = undecodableListing();
    QVERIFY2(listing != UndecodableListing::Unknown, "QDir lists undecodable names neither way");
    Fixture qtFixture;
    QString error = qtFixture.build(layout, asNobody);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList qtRemains = remains;
    if (listing == UndecodableListing::ListingEnds) {
        // Where QDir ends a listing there, the plain walk also leaves
        // whatever its listing never got to, from the first undecodable name
        // of a directory on; the tool's walk still reads every name and
        // leaves out only those.
        unlistedAfterUndecodable(QFile::encodeName(qtFixture.filePath(path)), '/' + QFile::encodeName(path),
                                 &qtRemains);
        qtRemains.removeDuplicates();
        qtRemains.sort();
    }
    const QStringList qtLog = removeAndLog(Walk::Qt, qtFixture.filePath(path), asNobody, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    qtFixture.restoreAccess();
    QCOMPARE(treeOf(qtFixture.root()), qtRemains);
    QCOMPARE(qtLog, qtFixture.expectedLog(log));

    // And ours does the same.
    Fixture fixture;
    error = fixture.build(layout, asNobody);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QStringList ourLog = removeAndLog(Walk::Ours, fixture.filePath(path), asNobody, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    fixture.restoreAccess();
    QCOMPARE(treeOf(fixture.root()), remains);
    QCOMPARE(ourLog, fixture.expectedLog(log));
}

void UtilsTest::removeLeavesWhatItCannot()
{
    QTemporaryDir root;
    const QString tree = root.filePath(QStringLiteral("tree"));
    const QString stuck = tree + QStringLiteral("/sub/deeper/stuck");
    writeFile(stuck, 1);
    writeFile(tree + QStringLiteral("/sub/deeper/other"), 1);
    writeFile(tree + QStringLiteral("/sub/sibling/x"), 1);
    writeFile(tree + QStringLiteral("/top"), 1);
    Unremovable guard(stuck);
    QVERIFY(guard.ok());

    ubex_tool::removeDirectory(tree);

    const QString failed = QStringLiteral("warning Remove file [ \"%1\" ] fail.");
    QStringList warnings{failed.arg(stuck)};
    QStringList expected{QStringLiteral("/sub"), QStringLiteral("/sub/deeper"), QStringLiteral("/sub/deeper/stuck")};
    if (geteuid() != 0) { // the unwritable directory keeps its other file too, which comes first by name
        warnings.prepend(failed.arg(tree + QStringLiteral("/sub/deeper/other")));
        expected.insert(2, QStringLiteral("/sub/deeper/other"));
    }
    QCOMPARE(m_log->lines(), warnings);
    QCOMPARE(treeOf(tree), expected);
}

void UtilsTest::removeDeepTree_data()
{
    QTest::addColumn<int>("depth"); // directories "d" below the tree, each holding a file
    QTest::addColumn<int>("spareDescriptors"); // what the removal may open
    QTest::addColumn<QStringList>("remains"); // of what ours leaves, as treeOf gives it
    QTest::addColumn<QStringList>("log"); // of ours; "@" stands for the temporary directory

    // Far deeper than it may hold descriptors, which the walk with QDir
    // never holds more than one of at a time.
    QTest::newRow("200 levels with two descriptors to spare: all of it goes")
        << 200 << 2 << QStringList() << QStringList();
    QTest::newRow("60 levels with eight descriptors to spare: all of it goes")
        << 60 << 8 << QStringList() << QStringList();
    // Ours holds the directory it works in while it opens the next; with
    // one descriptor it says so rather than leave the tree without a word.
    // What it lists before that goes ("a" comes before "d").
    QTest::newRow("one descriptor to spare: it stops at the first level below, and says why")
        << 3 << 1
        << texts({"/tree", "/tree/d", "/tree/d/a", "/tree/d/d", "/tree/d/d/a", "/tree/d/d/d", "/tree/d/d/d/a"})
        << QStringList{QStringLiteral("warning Remove dir [ \"@/tree/d\" ] stopped: ")
                       + QString::fromLocal8Bit(strerror(EMFILE))};
}

void UtilsTest::removeDeepTree()
{
    QFETCH(int, depth);
    QFETCH(int, spareDescriptors);
    QFETCH(QStringList, remains);
    QFETCH(QStringList, log);

    QString relative = QStringLiteral("tree");
    QStringList layout{QStringLiteral("file:tree/a")};
    for (int level = 0; level < depth; ++level) {
        relative += QStringLiteral("/d");
        layout << QStringLiteral("file:%1/a").arg(relative);
    }

    // The plain Qt walk removes all of it, as its descriptors come and go.
    Fixture qtFixture;
    QString error = qtFixture.build(layout, false);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QStringList qtLog = removeAndLog(Walk::Qt, qtFixture.filePath(QStringLiteral("tree")), false, &error,
                                           spareDescriptors);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(treeOf(qtFixture.root()), QStringList());
    QCOMPARE(qtLog, QStringList());

    Fixture fixture;
    error = fixture.build(layout, false);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QStringList ourLog = removeAndLog(Walk::Ours, fixture.filePath(QStringLiteral("tree")), false, &error,
                                            spareDescriptors);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(treeOf(fixture.root()), remains);
    QCOMPARE(ourLog, fixture.expectedLog(log));
}

// The walk goes back up through "..", which leads elsewhere once a
// directory on its way was moved: here "b", with the walk below it, is
// moved out of the tree as the file at the bottom goes. The walk then
// neither takes what ".." gives for "a" (it would remove "z" beside the
// tree as the tree's) nor goes on; it says where it stopped, and why.
void UtilsTest::removeStopsWhereADirectoryWasMovedAway()
{
    Fixture fixture;
    const QString error = fixture.build(
        texts({"file:tree/a/b/c/bottom", "file:tree/a/y", "file:tree/z", "dir:out", "file:z"}), false);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QProcessEnvironment env = testsupport::preloadEnvironment(QStringLiteral(UBEX_MOVE_AWAY));
    env.insert(QStringLiteral("UBEX_MOVE_WHEN"), QStringLiteral("bottom"));
    env.insert(QStringLiteral("UBEX_MOVE_FROM"), fixture.filePath(QStringLiteral("tree/a/b")));
    env.insert(QStringLiteral("UBEX_MOVE_TO"), fixture.filePath(QStringLiteral("out/b")));

    QString helperError;
    const QStringList log =
        removeAndLog(Walk::Ours, fixture.filePath(QStringLiteral("tree")), false, &helperError, -1, env);
    QVERIFY2(helperError.isEmpty(), qPrintable(helperError));
    // What it had open went: "bottom", and "c" from "b", where it is now.
    QCOMPARE(treeOf(fixture.root()),
             texts({"/out", "/out/b", "/tree", "/tree/a", "/tree/a/y", "/tree/z", "/z"}));
    QCOMPARE(log, fixture.expectedLog({QStringLiteral("warning Remove dir [ \"@/tree/a\" ] stopped: "
                                                      "a directory below it was moved away during the removal")}));
}

void UtilsTest::scaledFontPointSize_data()
{
    QTest::addColumn<double>("systemFontSize");
    QTest::addColumn<double>("designSize");
    QTest::addColumn<double>("points");

    // At 96 dpi a design size of 14 pixels is 10.5 points at system size 10.
    QTest::newRow("14 at 10") << 10.0 << 14.0 << 10.5;
    QTest::newRow("14 at 11") << 11.0 << 14.0 << 11.55;
    QTest::newRow("16 at 12") << 12.0 << 16.0 << 14.4;
    QTest::newRow("14 at 0") << 0.0 << 14.0 << 0.0;
}

void UtilsTest::scaledFontPointSize()
{
    QFETCH(double, systemFontSize);
    QFETCH(double, designSize);
    QFETCH(double, points);

    QCOMPARE(QWidget().logicalDpiX(), 96);
    QGSettings settings(QByteArrayLiteral("org.dreva.style"));
    settings.set(QStringLiteral("systemFontSize"), systemFontSize);
    QCOMPARE(settings.get(QStringLiteral("systemFontSize")).toDouble(), systemFontSize);

    QVERIFY(qFuzzyCompare(1.0 + ubex_tool::scaledFontPointSize(designSize), 1.0 + points));
}

QTEST_MAIN(UtilsTest)
#include "tst_utils.moc"
