#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Installs what is missing, builds and starts the tool: in the Wayland
# session or on the display there is, else on a private X session, or with
# --headless-wayland always in a private headless Wayland session; the two
# private ones write a screenshot and print its path.
#   run-tool.sh [--headless-wayland]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/support/install-deps.sh"
"$top/support/build.sh" >/dev/null
build="${BUILD_DIR:-$top/build}"
tool="$build/tool/varnel-ubex-tool"
# The services the tool calls are stand-ins on a private system bus, so every
# button can be tried; what they are asked is printed as it happens.
on_bus=("$top/support/with-standin-bus.sh" "$build/support/peers/ubex-standin-peers")

# shellcheck source-path=SCRIPTDIR source=demo-schema.sh
. "$top/support/demo-schema.sh"
use_demo_schema "$build"

# Without a desktop session Qt looks for icons in hicolor only; say which
# desktop this is, as a session would, so its icon theme is used.
export XDG_CURRENT_DESKTOP=${XDG_CURRENT_DESKTOP:-GNOME}

if [ "${1:-}" = --headless-wayland ]; then
    exec "$top/support/with-wayland-session.sh" "${on_bus[@]}" "$top/support/show-headless.sh" "$tool"
fi
# In a Wayland session the tool runs there natively (Qt 5 would otherwise
# choose X11 through Xwayland). The socket is found as clients find it.
wayland_socket=${WAYLAND_DISPLAY:-}
[ -n "$wayland_socket" ] && [ "${wayland_socket#/}" = "$wayland_socket" ] && wayland_socket="${XDG_RUNTIME_DIR:-}/$wayland_socket"
if [ -n "$wayland_socket" ] && [ -S "$wayland_socket" ]; then
    QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-wayland} exec "${on_bus[@]}" "$tool"
fi
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "${on_bus[@]}" "$tool"
fi
exec "$top/support/with-xsession.sh" "${on_bus[@]}" "$top/support/show-headless.sh" "$tool"
