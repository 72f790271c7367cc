#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Inside a private X session, or a private headless sway session when
# SWAYSOCK names one: starts a program, waits for its window, writes a
# screenshot, and keeps the program running while someone is at the terminal.
#   show-headless.sh PROGRAM
# The screenshot goes to UBEX_SCREENSHOT, or to a new temporary file. Needs
# xdotool, xprop and ImageMagick's import (X11) or swaymsg, grim and python3
# (sway); installs nothing (install-deps.sh --run does).
set -eu
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$(dirname "$0")/lib/common.sh"
case ${1:-} in
    --help | -h) script_help; exit 0 ;;
    -*) usage_error "unknown option $1" ;;
    "") usage_error "needs PROGRAM" ;;
esac
program=$1 name=$(basename "$1")
shot=${UBEX_SCREENSHOT:-$(mktemp "${TMPDIR:-/tmp}/$name.XXXXXX.png")}
wayland=no
[ -z "${SWAYSOCK:-}" ] || { wayland=yes; export QT_QPA_PLATFORM=wayland; }

"$program" &
program_pid=$!
own_process "$program_pid"

# sway's tree names each window's process and where it is on the output;
# the first window of ours that is mapped, as "x,y wxh" for grim.
sway_geometry() {
    swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, sys
pid = int(sys.argv[1])
def walk(node):
    if node.get("pid") == pid and node.get("visible"):
        r = node["rect"]
        print("%d,%d %dx%d" % (r["x"], r["y"], r["width"], r["height"]))
        sys.exit(0)
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))
' "$program_pid" || true
}

# Sets window once it is shown: on X11 only once the window manager framed
# it, so that the screenshot has its final place and size.
window_shown() {
    if [ $wayland = yes ]; then
        window=$(sway_geometry)
        [ -n "$window" ]
    else
        window=$(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | head -n1 || true)
        [ -n "$window" ] && xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='
    fi
}
wait_for --while "$program_pid" 10 "the window of $name did not appear" window_shown
sleep 0.5 # let the first font pass and the icons settle

if [ $wayland = yes ]; then
    grim -g "$window" "$shot"
    where="the headless Wayland display $WAYLAND_DISPLAY"
else
    import -window "$window" "$shot"
    where="DISPLAY=$DISPLAY"
fi
echo "screenshot: $shot"
echo "$name runs on $where."
[ ! -t 0 ] || { echo "Press Enter to end it."; read -r _; }
