// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "fontsize.h"

#include <zunt/drevagsettings.h>

#include <QWidget>

namespace zunt {

namespace {
// The system font size that the design sizes are drawn for.
constexpr int ReferenceSystemFontSize = 10;
constexpr double FallbackDpi = 96.0;
} // namespace

double scaledFontPointSize(double size)
{
    double dpi;
    {
        QWidget probe;
        dpi = double(probe.logicalDpiX());
    }
    if (dpi < 1.0)
        dpi = FallbackDpi;
    const double points = size * 72.0 / dpi;
    const double scaled = points / double(ReferenceSystemFontSize);
    return scaled * DrevaGsettings::getInstance()->getFontSize().toDouble();
}

} // namespace zunt
