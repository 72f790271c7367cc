// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef ZUNT_FULLSCREENWINDOW_P_H
#define ZUNT_FULLSCREENWINDOW_P_H

#include <QByteArray>
#include <QStringList>

#include <cstdint>

namespace zunt::detail {

// How long each xprop run may take before it is given up and killed.
inline constexpr int XpropTimeoutMs = 5000;
// What is kept of one run's output; the rest is read and dropped, so that a
// runaway child costs bounded memory.
inline constexpr int MaxXpropOutput = 8 * 1024 * 1024;

// The windows of xprop's answer for the root's client list: the ids after
// "#", split at commas, as they stand (empty parts included).
struct ClientList
{
    enum Status : std::uint8_t { Ok, NoHash, NothingAfterHash };
    Status status = Ok;
    QStringList windows;
};
ClientList parseClientList(const QByteArray &output);

// Whether xprop's answer for one window shows it full-screen, or maximized
// both ways, in its _NET_WM_STATE property, and only there.
bool windowShowsFullScreen(const QByteArray &output);

} // namespace zunt::detail

#endif
