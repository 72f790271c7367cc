#!/usr/bin/env bash
# Inside a private X session, or a private headless sway session when
# SWAYSOCK names one: starts a program, waits for its window, writes a
# screenshot, and keeps the program running while someone is at the terminal.
#   show-headless.sh PROGRAM
set -eu
program=$1
name=$(basename "$program")
shot=${UBEX_SCREENSHOT:-$(mktemp "${TMPDIR:-/tmp}/$name.XXXXXX.png")}

wayland=no
[ -n "${SWAYSOCK:-}" ] && wayland=yes
if [ $wayland = yes ]; then
    export QT_QPA_PLATFORM=wayland
fi

"$program" &
program_pid=$!
# The program ends by our signal, so its status says nothing; the script
# keeps the status it had (under set -e the failed wait would otherwise make
# the whole run end with 143).
end_program() {
    local status=$?
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    exit "$status"
}
trap end_program EXIT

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

window=""
for _ in $(seq 1 200); do
    if [ $wayland = yes ]; then
        window=$(sway_geometry)
        [ -n "$window" ] && break
    else
        window=$(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | head -n1 || true)
        [ -n "$window" ] && xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '=' && break
        window=""
    fi
    kill -0 "$program_pid" 2>/dev/null || { echo "$name ended before showing its window" >&2; exit 1; }
    sleep 0.05
done
[ -n "$window" ] || { echo "the window of $name did not appear" >&2; exit 1; }
sleep 0.5 # let the first font pass and the icons settle

if [ $wayland = yes ]; then
    grim -g "$window" "$shot"
    echo "screenshot: $shot"
    echo "$name runs on the headless Wayland display $WAYLAND_DISPLAY."
else
    import -window "$window" "$shot"
    echo "screenshot: $shot"
    echo "$name runs on DISPLAY=$DISPLAY."
fi

if [ -t 0 ]; then
    echo "Press Enter to end it."
    read -r _
fi
