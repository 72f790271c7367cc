// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef ZUNT_SETTINGSSCHEMA_P_H
#define ZUNT_SETTINGSSCHEMA_P_H

#include <QByteArray>

namespace zunt::detail {

// Whether the GSettings schema @p schemaId can be opened: false also where
// no schema is compiled at all, where GLib would log a critical on every
// lookup. GLib builds its schema source once per process, so a schema
// installed after the first call is not seen until the next start.
bool isSchemaInstalled(const QByteArray &schemaId);

} // namespace zunt::detail

#endif
