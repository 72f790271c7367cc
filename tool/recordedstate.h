// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TOOL_RECORDEDSTATE_H
#define UBEX_TOOL_RECORDEDSTATE_H

#include <QString>

namespace ubex_tool {

/** The places the host manager can switch to; the values are what the files and the service use. */
// Not a byte: a recorded value is read as an int and cast to a Place as it
// stands, and a narrower type would wrap 258 round to Jiading.
// NOLINTNEXTLINE(performance-enum-size)
enum class Place { Domain = 0, Waigaoqiao = 1, Jiading = 2 };

/**
 * The last recorded place value in the tool's ini file at @p path: the
 * integer in group "Change Place", key "state", or 0 when the file, group or
 * key is missing, not an integer, or the file is not a plain file of sane size.
 */
int readRecordedPlace(const QString &path);

/**
 * Whether the host manager's ini file at @p path records P2P download as on:
 * group "P2PControl", key "Enable", read as a boolean; false when missing.
 */
bool readRecordedP2PEnabled(const QString &path);

} // namespace ubex_tool

#endif
