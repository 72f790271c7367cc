// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "systemversion.h"
#include "systemversion_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace zunt {

namespace {

// Where the distribution keeps its version identifiers.
constexpr char SystemRoot[] = "/";
constexpr char VersionConfigPath[] = "/etc/varnel-version/varnel-system-version.conf";
constexpr char OsReleasePath[] = "/etc/os-release";
constexpr char OsInfoPath[] = "/etc/.maviinfo";
constexpr char BuildFilePath[] = "/etc/varnel-build";
// The update tool's description of the installed update: its configuration
// copy, else its data copy.
constexpr char UpdateDescriptionPath[] =
    "/usr/share/varnel-update-desktop-config/config/varnel-update-desktop-system.json";
constexpr char UpdateDescriptionDataPath[] =
    "/usr/share/varnel-update-desktop-config/data/varnel-update-desktop-system.json";

constexpr char OsVersionKey[] = "SYSTEM/os_version";
constexpr char UpdateVersionKey[] = "SYSTEM/update_version";
constexpr char ReleaseIdKey[] = "VARNEL_RELEASE_ID";
constexpr char MilestoneKey[] = "dist/milestone";
constexpr char UpdateVersionMember[] = "version";
constexpr char BuildIdMarker[] = "buildid:";

QString pathIn(const QString &root, const char *path)
{
    return QDir::cleanPath(root + QLatin1Char('/') + QLatin1String(path));
}

// Only a regular file of sane size is read: a FIFO or device would block or
// never end, a directory has nothing to read.
bool isReadableVersionFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() <= detail::MaxVersionFileSize;
}

QString iniValue(const QString &path, const char *key)
{
    if (!isReadableVersionFile(path))
        return {};
    const QSettings settings(path, QSettings::IniFormat);
    return settings.value(QLatin1String(key), QString()).toString();
}

QString updateVersionFrom(const QString &path)
{
    if (!isReadableVersionFile(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The file may have grown since it was looked at.
    const QByteArray bytes = file.read(detail::MaxVersionFileSize + 1);
    file.close();
    if (bytes.size() > detail::MaxVersionFileSize)
        return {};

    // Invalid JSON, including nesting deeper than the parser allows, gives a
    // null document.
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isNull() || !document.isObject())
        return {};
    const QJsonObject description = document.object();
    if (!description.contains(QLatin1String(UpdateVersionMember)))
        return {};
    return description.value(QLatin1String(UpdateVersionMember)).toString();
}

// Reads the next line, keeping at most MaxBuildLineLength bytes of it and
// skipping the rest, so that a file without line breaks costs bounded memory.
bool readCappedLine(QIODevice &device, QByteArray *line)
{
    *line = device.readLine(detail::MaxBuildLineLength);
    if (line->isEmpty())
        return false;
    if (!line->endsWith('\n')) {
        QByteArray rest;
        do {
            rest = device.readLine(detail::MaxBuildLineLength);
        } while (!rest.isEmpty() && !rest.endsWith('\n'));
    }
    return true;
}

QString buildIdFrom(const QString &path)
{
    // A FIFO would block the open itself.
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString marker = QLatin1String(BuildIdMarker);
    QByteArray line;
    while (readCappedLine(file, &line)) {
        const int nul = line.indexOf('\0');
        if (nul >= 0)
            line.truncate(nul);
        QString text = QString::fromUtf8(line);
        if (text.contains(marker))
            return text.remove(marker).trimmed();
    }
    return {};
}

} // namespace

namespace detail {

SystemVersionInfo getSystemVersion(const QString &root)
{
    SystemVersionInfo info;

    const QString versionConfig = pathIn(root, VersionConfigPath);
    if (QFileInfo::exists(versionConfig)) {
        info.osVersion = iniValue(versionConfig, OsVersionKey);
        info.updateVersion = iniValue(versionConfig, UpdateVersionKey);
    }

    const QString osRelease = pathIn(root, OsReleasePath);
    if (info.osVersion.isEmpty() && QFileInfo::exists(osRelease))
        info.osVersion = iniValue(osRelease, ReleaseIdKey);

    if (info.updateVersion.isEmpty()) {
        // Only the first candidate that exists is consulted, even when it
        // turns out unreadable.
        const QString configCopy = pathIn(root, UpdateDescriptionPath);
        const QString dataCopy = pathIn(root, UpdateDescriptionDataPath);
        if (QFileInfo::exists(configCopy))
            info.updateVersion = updateVersionFrom(configCopy);
        else if (QFileInfo::exists(dataCopy))
            info.updateVersion = updateVersionFrom(dataCopy);
    }

    const QString osInfo = pathIn(root, OsInfoPath);
    if (QFileInfo::exists(osInfo))
        info.milestone = iniValue(osInfo, MilestoneKey);

    info.buildId = buildIdFrom(pathIn(root, BuildFilePath));
    return info;
}

} // namespace detail

SystemVersionInfo getSystemVersion()
{
    return detail::getSystemVersion(QLatin1String(SystemRoot));
}

} // namespace zunt
