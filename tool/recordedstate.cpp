// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "recordedstate.h"

#include "ubexconstants.h"

#include <QDebug>
#include <QFileInfo>
#include <QSettings>

namespace ubex_tool {

namespace {

// QSettings opens whatever the path names and parses all of it: a FIFO would
// block the start, a huge file would stall it. The recorded state only ever
// lives in a small plain file. A plain file that is too big may still be a
// record someone filled up: it is left out with a word, since the window
// then shows the defaults and not what the file records.
bool isPlausibleConf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    if (info.size() > MaxConfBytes) {
        qWarning("%s is left out: %lld bytes, over the limit of %lld", qUtf8Printable(path),
                 static_cast<long long>(info.size()), static_cast<long long>(MaxConfBytes));
        return false;
    }
    return true;
}

QVariant readValue(const QString &path, const char *group, const char *key)
{
    if (!isPlausibleConf(path))
        return QString();
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(QLatin1String(group));
    QVariant value = settings.value(QLatin1String(key), QString());
    settings.endGroup();
    return value;
}

} // namespace

int readRecordedPlace(const QString &path)
{
    return readValue(path, PlaceGroup, PlaceKey).toInt();
}

bool readRecordedP2PEnabled(const QString &path)
{
    return readValue(path, P2PGroup, P2PKey).toBool();
}

} // namespace ubex_tool
