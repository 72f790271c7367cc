// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef ZUNT_SYSTEMVERSION_P_H
#define ZUNT_SYSTEMVERSION_P_H

#include "systemversion.h"

namespace zunt::detail {

// Version files are a few hundred bytes; anything past these sizes is not
// one and reads as unreadable, so that a broken or hostile file costs
// bounded memory.
inline constexpr qint64 MaxVersionFileSize = qint64{4} * 1024 * 1024;
// Of a longer build-file line only this many bytes are looked at.
inline constexpr qint64 MaxBuildLineLength = qint64{64} * 1024;

/** getSystemVersion(), with every version file looked up below @p root instead of "/". */
SystemVersionInfo getSystemVersion(const QString &root);

} // namespace zunt::detail

#endif
