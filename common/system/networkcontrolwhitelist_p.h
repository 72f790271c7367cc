// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef ZUNT_NETWORKCONTROLWHITELIST_P_H
#define ZUNT_NETWORKCONTROLWHITELIST_P_H

#include <QString>

namespace zunt::detail {

/** addNetworkControlWhitelist(), looking for the library below @p libraryRoot. */
void addNetworkControlWhitelist(const QString &libraryRoot, int value);

} // namespace zunt::detail

#endif
