#include "utils.h"

#include <fontsize.h>

#include <QColor>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>

#include <cmath>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ubex_tool {

namespace {

const char *const SizeUnits[] = {"B", "KB", "MB", "GB"};

// What QDir::AllEntries lists without QDir::Hidden and QDir::System: plain
// files, directories, and links that resolve to one of them.
bool isListed(int dirFd, const char *name, const struct stat &entry)
{
    if (name[0] == '.')
        return false;
    if (S_ISREG(entry.st_mode) || S_ISDIR(entry.st_mode))
        return true;
    if (!S_ISLNK(entry.st_mode))
        return false;
    struct stat target;
    if (fstatat(dirFd, name, &target, 0) != 0)
        return false;
    return S_ISREG(target.st_mode) || S_ISDIR(target.st_mode);
}

// Works on directory descriptors, never on paths below the top: a directory
// that is swapped for a link while the walk runs is then not followed out of
// the tree.
void removeTree(int dirFd, const QString &dirPath)
{
    DIR *dir = fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    QList<QByteArray> names;
    while (const dirent *entry = readdir(dir)) {
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
            names << QByteArray(entry->d_name);
    }

    for (const QByteArray &name : qAsConst(names)) {
        struct stat entry;
        if (fstatat(dirFd, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!isListed(dirFd, name.constData(), entry))
            continue;
        const QString path = dirPath + QLatin1Char('/') + QFile::decodeName(name);
        if (S_ISDIR(entry.st_mode)) {
            const int childFd = openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd < 0)
                continue;
            removeTree(childFd, path);
            unlinkat(dirFd, name.constData(), AT_REMOVEDIR);
        } else if (unlinkat(dirFd, name.constData(), 0) != 0) {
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
    double value = double(bytes);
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
