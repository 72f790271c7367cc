// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef ZUNT_SETTINGSSCHEMA_H
#define ZUNT_SETTINGSSCHEMA_H

/**
 * \file settingsschema.h
 * The desktop's style schema.
 */

namespace zunt {

/**
 * The id of the desktop's style schema, which the library and its users
 * watch.
 *
 * DrevaGsettings reads the system font size from it; programs that follow
 * other style keys open the same id themselves. Opening a GSettings schema
 * that is not installed aborts the process inside GLib: ask
 * \c QGSettings::isSchemaInstalled() (or GLib's schema source) first.
 *
 * \sa DrevaGsettings
 */
inline constexpr char StyleSchemaId[] = "org.dreva.style";

} // namespace zunt

#endif
