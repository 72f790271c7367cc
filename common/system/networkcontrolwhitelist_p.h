#ifndef ZUNT_NETWORKCONTROLWHITELIST_P_H
#define ZUNT_NETWORKCONTROLWHITELIST_P_H

#include <QString>

namespace zunt::detail {

/**
 * The extension library's absolute path: the first file matching
 * "libtolvex_extend.so*" in the first subdirectory of @p libraryRoot that
 * holds one (both in name order, ignoring case). Empty when there is none.
 */
QString findNetworkControlLibrary(const QString &libraryRoot);

/** addNetworkControlWhitelist(), looking for the library below @p libraryRoot. */
void addNetworkControlWhitelist(const QString &libraryRoot, int value);

} // namespace zunt::detail

#endif
