// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "settingsschema_p.h"

#include <QGSettings>

#include <gio/gio.h>

namespace zunt::detail {

bool isSchemaInstalled(const QByteArray &schemaId)
{
    // Without a single compiled schema there is no default source, and the
    // lookup gsettings-qt makes would log a GLib critical on every call.
    if (!g_settings_schema_source_get_default())
        return false;
    return QGSettings::isSchemaInstalled(schemaId);
}

} // namespace zunt::detail
