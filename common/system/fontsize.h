#ifndef ZUNT_FONTSIZE_H
#define ZUNT_FONTSIZE_H

namespace zunt {

/**
 * The point size for a design size of @p size pixels at the screen's logical
 * resolution, scaled by the desktop's system font size against 10. Gives 0
 * when the desktop reports no system font size. Needs the application object.
 */
double scaledFontPointSize(double size);

} // namespace zunt

#endif
