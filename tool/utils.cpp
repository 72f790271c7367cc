// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "utils.h"

#include <zunt/fontsize.h>

#include <QByteArray>
#include <QColor>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGSettings>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ubex_tool {

namespace {

const char *const SizeUnits[] = {"B", "KB", "MB", "GB"};

// One entry of a directory as QDir::entryList(QDir::AllEntries |
// QDir::NoDotAndDotDot, QDir::NoSort) gives it, its name decoded the way Qt
// decodes it.
struct ListedEntry
{
    QByteArray name;
    QString decoded;
    QString sortKey;
};

// What QDir lists without QDir::Hidden and QDir::System, decided when the
// directory is read (as QDir does, before anything in it is removed). Qt
// 5.15 leaves out names that do not decode in the locale's encoding, and
// takes an entry's type from the directory entry where the file system
// gives one there, so a plain file or a directory is listed even when it
// cannot be looked at. A symbolic link is listed when what it points to
// exists, whatever kind of file that is; anything else that is neither a
// plain file nor a directory (device, FIFO, socket) is not.
bool isListed(int dirFd, const dirent &entry, const QString &decoded)
{
    if (entry.d_name[0] == '.')
        return false;
    if (QFile::encodeName(decoded) != QByteArray(entry.d_name))
        return false;
    unsigned char type = entry.d_type;
    if (type == DT_UNKNOWN) {
        struct stat status;
        if (fstatat(dirFd, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        if (S_ISREG(status.st_mode))
            type = DT_REG;
        else if (S_ISDIR(status.st_mode))
            type = DT_DIR;
        else if (S_ISLNK(status.st_mode))
            type = DT_LNK;
    }
    if (type == DT_REG || type == DT_DIR)
        return true;
    if (type != DT_LNK)
        return false;
    struct stat target;
    return fstatat(dirFd, entry.d_name, &target, 0) == 0;
}

QString childPath(const QString &dirPath, const QString &name)
{
    if (dirPath.endsWith(QLatin1Char('/')))
        return dirPath + name;
    return dirPath + QLatin1Char('/') + name;
}

struct DirCloser
{
    void operator()(DIR *dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// What a directory listed, as QDir would list it, sorted as QDir sorts.
std::vector<ListedEntry> listEntries(DIR *dir)
{
    const int dirFd = dirfd(dir);
    std::vector<ListedEntry> listed;
    while (const dirent *entry = readdir(dir)) {
        if (qstrcmp(entry->d_name, ".") == 0 || qstrcmp(entry->d_name, "..") == 0)
            continue;
        const QString decoded = QFile::decodeName(entry->d_name);
        if (isListed(dirFd, *entry, decoded))
            listed.push_back({QByteArray(entry->d_name), decoded, decoded.toLower()});
    }
    // QDir::NoSort means the QDir's own sorting, which is QDir::Name |
    // QDir::IgnoreCase: the names compared in lower case. Sorted the same
    // way as QDir sorts (std::sort from the same readdir order), names that
    // differ only in case come in the same order too.
    std::sort(listed.begin(), listed.end(),
              [](const ListedEntry &a, const ListedEntry &b) { return a.sortKey.compare(b.sortKey) < 0; });
    return listed;
}

// A directory on the walk's way down: what it listed when it was entered
// and how far the walk has got through it. Which directory it is (device
// and inode) tells it from one put in its place while it was closed.
struct Level
{
    QByteArray name; // in the directory above
    QString path;
    std::vector<ListedEntry> listed;
    std::size_t next = 0;
    dev_t device = 0;
    ino_t inode = 0;
    DirHandle dir; // null while closed
};

// Takes @p fd (a directory just opened) as the walk's new deepest level.
// False, with @p fd closed, when it cannot be read as one.
bool enter(int fd, const QByteArray &name, const QString &path, std::vector<Level> *levels)
{
    struct stat status;
    if (fstat(fd, &status) != 0) {
        ::close(fd);
        return false;
    }
    DirHandle dir(fdopendir(fd));
    if (!dir) {
        ::close(fd);
        return false;
    }
    Level level;
    level.name = name;
    level.path = path;
    level.listed = listEntries(dir.get());
    level.device = status.st_dev;
    level.inode = status.st_ino;
    level.dir = std::move(dir);
    levels->push_back(std::move(level));
    return true;
}

void stopped(const QString &path, const char *reason)
{
    qWarning() << "Remove dir [" << path << "] stopped:" << reason;
}

void stopped(const QString &path, int error)
{
    stopped(path, qUtf8Printable(QString::fromLocal8Bit(strerror(error))));
}

// Reopens @p above, closed while the walk was below it, through ".." of
// @p below, the level just finished under it. That was searched when the
// walk went down through it, and ".." of a directory that still stands
// where it stood is the same directory as before.
bool reopen(Level *above, const Level &below)
{
    const int fd = openat(dirfd(below.dir.get()), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        stopped(above->path, errno);
        return false;
    }
    struct stat status;
    if (fstat(fd, &status) != 0 || status.st_dev != above->device || status.st_ino != above->inode) {
        // Moved out from under it meanwhile: ".." is now somewhere else,
        // maybe outside the tree.
        ::close(fd);
        stopped(above->path, "a directory below it was moved away during the removal");
        return false;
    }
    above->dir.reset(fdopendir(fd));
    if (!above->dir) {
        stopped(above->path, errno);
        ::close(fd);
        return false;
    }
    return true;
}

// Works on directory descriptors, never on paths below the top: a directory
// that is swapped for a link while the walk runs is then not followed out of
// the tree. Otherwise it does what the walk with QDir does: list, then for
// each listed entry go down into a directory that is not a link, remove
// anything else (links as links), then remove the directory itself through
// the descriptor of the one above it. It holds two descriptors at most, the
// directory it works in and the one it goes into or comes back from, so
// that no depth runs the process out of them: one it has left is opened
// again through "..", on the way up.
void removeTree(int topFd, const QString &topPath)
{
    std::vector<Level> levels;
    if (!enter(topFd, QByteArray(), topPath, &levels))
        return;
    while (!levels.empty()) {
        Level &level = levels.back();
        if (level.next == level.listed.size()) {
            if (levels.size() == 1)
                return;
            Level &above = levels[levels.size() - 2];
            if (!above.dir && !reopen(&above, level))
                return;
            const QByteArray name = level.name;
            levels.pop_back();
            // It goes if nothing in it stayed; a failure here is not reported.
            unlinkat(dirfd(levels.back().dir.get()), name.constData(), AT_REMOVEDIR);
            continue;
        }

        const ListedEntry &entry = level.listed[level.next++];
        const int dirFd = dirfd(level.dir.get());
        const char *name = entry.name.constData();
        const QString path = childPath(level.path, entry.decoded);
        // What a QFileInfo of the path says now: a directory that is not a
        // link. When it cannot be looked at (the directory is readable but
        // not searchable), it is neither, and removing it fails below.
        struct stat status;
        if (fstatat(dirFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode)) {
            // The one above is opened again on the way back up, if at all.
            if (levels.size() >= 2)
                levels[levels.size() - 2].dir.reset();
            const int childFd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd >= 0) {
                if (enter(childFd, entry.name, path, &levels))
                    continue;
            } else if (errno == ENOENT) {
                // Gone since: QDir::exists would say so.
                qWarning() << "Dir not exist.";
                continue;
            } else if (errno == EMFILE || errno == ENFILE) {
                // Nothing below can be opened either.
                stopped(path, errno);
                return;
            }
            // A directory that cannot be opened lists nothing; it goes if
            // it is empty. One swapped for a link or a file since it was
            // looked at (ELOOP, ENOTDIR) is not followed, and is no
            // directory to remove. A failure here is not reported.
            unlinkat(dirFd, name, AT_REMOVEDIR);
        } else if (unlinkat(dirFd, name, 0) != 0) {
            qWarning() << "Remove file [" << path << "] fail.";
        }
    }
}

} // namespace

double scaledFontPointSize(double size)
{
    // The library converts the same way for its own labels.
    return zunt::scaledFontPointSize(size);
}

bool isSchemaInstalled(const QByteArray &schemaId)
{
    // Without a single compiled schema there is no default source, and the
    // lookup gsettings-qt makes would log a GLib critical on every call.
    if (!g_settings_schema_source_get_default())
        return false;
    return QGSettings::isSchemaInstalled(schemaId);
}

QPixmap recolorPixmap(const QPixmap &pixmap, const QColor &color)
{
    QImage image = pixmap.toImage();
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 0) {
                pixel.setRgb(color.red(), color.green(), color.blue(), pixel.alpha());
                image.setPixelColor(x, y, pixel);
            }
        }
    }
    return QPixmap::fromImage(image, Qt::AutoColor);
}

QString formatSize(quint64 bytes)
{
    auto value = double(bytes);
    int unit = 0;
    while (value > 1024.0 && unit <= 2) {
        value /= 1024.0;
        ++unit;
    }
    const QString unitText = QLatin1String(SizeUnits[unit]);
    if (value - std::floor(value) >= 0.1)
        return QStringLiteral("%1 %2").arg(QString::number(value, 'f', 1), unitText);
    return QStringLiteral("%1 %2").arg(qint64(value)).arg(unitText);
}

qint64 directorySize(const QDir &dir)
{
    qint64 total = 0;
    const QStringList names =
        dir.entryList(QDir::Files | QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &name : names) {
        const QString path = dir.absoluteFilePath(name);
        const QFileInfo info(path);
        if (info.isDir())
            total += directorySize(QDir(path));
        else
            total += info.size();
    }
    return total;
}

void removeDirectory(const QString &path)
{
    const QDir dir(path);
    if (!dir.exists()) {
        qWarning() << "Dir not exist.";
        return;
    }
    const QString absolute = dir.absolutePath();
    const int fd = ::open(QFile::encodeName(absolute).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        removeTree(fd, absolute);
    QDir().rmdir(absolute);
}

} // namespace ubex_tool
