// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TOOL_UTILS_H
#define UBEX_TOOL_UTILS_H

#include <QString>

class QByteArray;
class QColor;
class QDir;
class QPixmap;

namespace ubex_tool {

/**
 * The point size for a design size of @p size pixels at the screen's logical
 * resolution, scaled by the desktop's system font size against 10.
 * Gives 0 when the desktop reports no system font size. Needs the
 * application object (it asks a widget for the resolution).
 */
double scaledFontPointSize(double size);

/**
 * Whether the GSettings schema @p schemaId can be opened; false also where
 * no schema is compiled at all. Ask before opening a schema: opening one
 * that is missing aborts the process inside GLib.
 */
bool isSchemaInstalled(const QByteArray &schemaId);

/** A copy of @p pixmap in the hue of @p color, keeping its shape and translucency. */
QPixmap recolorPixmap(const QPixmap &pixmap, const QColor &color);

/** @p bytes as a number and a unit, "B" up to "GB": "1.5 KB", "2 KB". */
QString formatSize(quint64 bytes);

/** Bytes in the plain files below @p dir, hidden entries and symbolic links left out. */
qint64 directorySize(const QDir &dir);

/**
 * Removes the tree at @p path: every entry it lists (hidden entries and
 * special files are not listed), symbolic links as links, then the
 * directory itself if that leaves it empty. Reports failures as warnings.
 */
void removeDirectory(const QString &path);

} // namespace ubex_tool

#endif
