#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Builds the tool and starts it against stand-ins of the host manager's two
# system services on a private system bus, which print each call they get:
# in the Wayland session or on the X display there is, else (or with
# --headless) on a private X session, or with --headless-wayland in a
# private headless Wayland session (sway). The private sessions write a
# screenshot to a temporary file (or UBEX_SCREENSHOT) and print its path.
#   run-tool.sh [--headless | --headless-wayland]
# Installs first what building and running need, where it is missing
# (install-deps.sh --run: the compiler, CMake, Ninja, Qt 5's development
# files, gsettings-qt, D-Bus, a CJK font, an icon theme, Xvfb with openbox,
# sway with wayvnc and grim). Builds in build/ (or $BUILD_DIR) the tool and
# the stand-ins only.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$top/support/lib/common.sh"
mode=auto
while [ $# -gt 0 ]; do
    case $1 in
        --headless) mode=x11 ;;
        --headless-wayland) mode=wayland ;;
        --help | -h) script_help; exit 0 ;;
        *) usage_error "unknown option $1" ;;
    esac
    shift
done
"$top/support/install-deps.sh" --run
"$top/support/build.sh" --target varnel-ubex-tool --target ubex-standin-peers >/dev/null
build="${BUILD_DIR:-$top/build}"
tool="$build/tool/varnel-ubex-tool"
# The services the tool calls are stand-ins on a private system bus, so every
# button can be tried; what they are asked is printed as it happens.
on_bus=("$top/support/with-standin-bus.sh" "$build/support/peers/ubex-standin-peers")

# shellcheck source-path=SCRIPTDIR source=lib/demo-schema.sh
. "$top/support/lib/demo-schema.sh"
use_demo_schema "$build"

# Without a desktop session Qt looks for icons in hicolor only; say which
# desktop this is, as a session would, so its icon theme is used.
export XDG_CURRENT_DESKTOP=${XDG_CURRENT_DESKTOP:-GNOME}

if [ $mode = wayland ]; then
    exec "$top/support/with-wayland-session.sh" "${on_bus[@]}" "$top/support/show-headless.sh" "$tool"
fi
if [ $mode = auto ]; then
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
fi
exec "$top/support/with-xsession.sh" "${on_bus[@]}" "$top/support/show-headless.sh" "$tool"
