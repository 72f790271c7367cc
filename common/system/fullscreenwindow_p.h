#ifndef ZUNT_FULLSCREENWINDOW_P_H
#define ZUNT_FULLSCREENWINDOW_P_H

#include <QtGlobal>

namespace zunt::detail {

// How long each xprop run may take before it is given up and killed.
inline constexpr int XpropTimeoutMs = 5000;
// What is kept of one run's output; the rest is read and dropped, so that a
// runaway child costs bounded memory.
inline constexpr int MaxXpropOutput = 8 * 1024 * 1024;

} // namespace zunt::detail

#endif
