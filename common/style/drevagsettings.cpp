// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "drevagsettings.h"
#include "drevagsettings_p.h"
#include "settingsschema.h"
#include "settingsschema_p.h"

#include <QGSettings>
#include <QStringList>

namespace zunt {

DrevaGsettingsPrivate::DrevaGsettingsPrivate()
{
    // Opening a schema that is not installed aborts the process inside GLib.
    if (detail::isSchemaInstalled(QByteArray(StyleSchemaId)))
        settings = std::make_unique<QGSettings>(QByteArray(StyleSchemaId), QByteArray());
}

DrevaGsettingsPrivate::~DrevaGsettingsPrivate() = default;

DrevaGsettings DrevaGsettingsPrivate::build()
{
    return {};
}

QVariant DrevaGsettingsPrivate::getFontSize() const
{
    QVariant empty = QVariant(QString(QLatin1String("")));
    if (!settings)
        return empty;
    if (!settings->keys().contains(QLatin1String(SystemFontSizeKey)))
        return empty;
    return settings->get(QLatin1String(SystemFontSizeKey));
}

DrevaGsettings::DrevaGsettings()
    : QObject(nullptr)
    , d(std::make_unique<DrevaGsettingsPrivate>())
{
    if (d->settings) {
        connect(d->settings.get(), &QGSettings::changed, this, [this](const QString &key) {
            if (key == QLatin1String(SystemFontSizeKey))
                Q_EMIT fontSizeChange(d->getFontSize());
        });
    }
}

DrevaGsettings::~DrevaGsettings() = default;

// The one instance: built by static initialisation, before main(), and
// destroyed after main() has returned. Not built on first use instead: when
// the schema is first looked up is part of how the library behaves.
// Built in place from the private class's prvalue, as the constructor is
// private and a QObject cannot be moved.
static DrevaGsettings s_instance = DrevaGsettingsPrivate::build(); // clazy:exclude=non-pod-global-static (before main() on purpose, see above)

DrevaGsettings *DrevaGsettings::getInstance()
{
    return &s_instance;
}

QVariant DrevaGsettings::getFontSize() const
{
    return d->getFontSize();
}

} // namespace zunt
