// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef ZUNT_FONTSIZE_H
#define ZUNT_FONTSIZE_H

/**
 * \file fontsize.h
 * Design sizes in pixels turned into point sizes that follow the desktop's
 * system font size.
 */

#include <zunt/zunt_export.h>

namespace zunt {

/**
 * The point size for a design size of \p size pixels at the screen's logical
 * resolution, scaled by the desktop's system font size against 10.
 *
 * Designs give text sizes in pixels at the system font size 10; this is the
 * point size that shows them at that size on this screen and grows or
 * shrinks with the desktop's setting:
 *
 *     points = size * 72 / dpi * systemFontSize / 10
 *
 * For example 14 pixels at 96 dpi are 10.5 points at system size 10 and
 * 11.55 points at system size 11. The resolution is the logical horizontal
 * one of the primary screen; a screen reporting less than 1 dpi counts as
 * 96 dpi.
 *
 * Nothing is clamped or checked: the result is the formula's, whatever the
 * inputs. A negative \p size or system font size gives a negative result,
 * a not-a-number \p size gives not-a-number, and so does an infinite \p size
 * when the desktop reports no size. Check the result before handing it to
 * QFont::setPointSizeF(), which only takes sizes above 0.
 *
 * Builds and destroys a hidden widget to learn the resolution, so it needs
 * the QApplication object and must be called on the GUI thread. It does not
 * block.
 *
 * \param size the design size in pixels
 * \return the point size; 0 when the desktop reports no system font size
 *         (no style schema, or no size in it)
 * \sa DrevaGsettings::getFontSize(), ZuntLabel::setFontSize()
 */
ZUNT_EXPORT double scaledFontPointSize(double size);

} // namespace zunt

#endif
