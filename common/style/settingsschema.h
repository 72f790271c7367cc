#ifndef ZUNT_SETTINGSSCHEMA_H
#define ZUNT_SETTINGSSCHEMA_H

#include <QByteArray>

namespace zunt {

/** The desktop's style schema, which the library and its users watch. */
inline constexpr char StyleSchemaId[] = "org.dreva.style";

/**
 * Whether the GSettings schema @p schemaId is installed. Safe to ask on a
 * machine without any schemas at all, where GLib itself would complain, and
 * to ask before opening one, which aborts the process when it is missing.
 */
bool isSchemaInstalled(const QByteArray &schemaId);

} // namespace zunt

#endif
