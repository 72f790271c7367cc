// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef ZUNT_SETTINGSSCHEMA_H
#define ZUNT_SETTINGSSCHEMA_H

/**
 * \file settingsschema.h
 * The desktop's style schema and a safe way to ask whether a GSettings
 * schema is installed.
 *
 * Opening a schema that is not installed aborts the process inside GLib, so
 * a program that watches a schema of its own asks isSchemaInstalled() first.
 */

#include <zunt/zunt_export.h>

#include <QByteArray>

namespace zunt {

/**
 * The id of the desktop's style schema, which the library and its users
 * watch.
 *
 * DrevaGsettings reads the system font size from it; programs that follow
 * other style keys open the same id themselves.
 *
 * \sa isSchemaInstalled(), DrevaGsettings
 */
inline constexpr char StyleSchemaId[] = "org.dreva.style";

/**
 * Whether the GSettings schema \p schemaId is installed.
 *
 * Safe to ask on a machine without any compiled schema at all, where GLib
 * itself would log a critical on every lookup: the answer there is simply
 * false. Ask before opening a schema, as opening one that is missing aborts
 * the process.
 *
 * The answer comes from GLib's default schema source, which GLib builds once
 * per process from \c GSETTINGS_SCHEMA_DIR and \c XDG_DATA_DIRS: a schema
 * installed after the first call is not seen until the next start.
 *
 * Does not block beyond reading the compiled schema files on the first call.
 * Call it from the thread that uses GSettings, normally the main thread.
 *
 * \param schemaId the schema's id, for example #StyleSchemaId
 * \return true when the schema can be opened, false when it is not
 *         installed or when no schema is installed at all
 */
ZUNT_EXPORT bool isSchemaInstalled(const QByteArray &schemaId);

} // namespace zunt

#endif
