// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "utils.h"

#include <fontsize.h>

#include <QColor>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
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

// Works on directory descriptors, never on paths below the top: a directory
// that is swapped for a link while the walk runs is then not followed out of
// the tree. Otherwise it does what the walk with QDir does: list, then for
// each listed entry recurse into a directory that is not a link, remove
// anything else (links as links), then remove the directory itself, which
// the caller does with the descriptor of the parent.
void removeTree(int dirFd, const QString &dirPath)
{
    DIR *dir = fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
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
    if (listed.size() > 1) {
        std::sort(listed.begin(), listed.end(),
                  [](const ListedEntry &a, const ListedEntry &b) { return a.sortKey.compare(b.sortKey) < 0; });
    }

    for (const ListedEntry &entry : listed) {
        const char *name = entry.name.constData();
        const QString path = childPath(dirPath, entry.decoded);
        // What a QFileInfo of the path says now: a directory that is not a
        // link. When it cannot be looked at (the directory is readable but
        // not searchable), it is neither, and removing it fails below.
        struct stat status;
        if (fstatat(dirFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode)) {
            const int childFd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd >= 0) {
                removeTree(childFd, path);
            } else if (errno == ENOENT) {
                // Gone since: QDir::exists would say so.
                qWarning() << "Dir not exist.";
                continue;
            } else if (errno == ELOOP || errno == ENOTDIR) {
                // Swapped for a link or a file since it was looked at: not
                // followed, and left alone.
                continue;
            }
            // A directory that cannot be opened lists nothing; it goes if
            // it is empty. A failure here is not reported.
            unlinkat(dirFd, name, AT_REMOVEDIR);
        } else if (unlinkat(dirFd, name, 0) != 0) {
            qWarning() << "Remove file [" << path << "] fail.";
        }
    }
    closedir(dir);
}

} // namespace

double scaledFontPointSize(double size)
{
    // The library converts the same way for its own labels.
    return zunt::scaledFontPointSize(size);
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
