#!/usr/bin/env bash
# Inside a private X session: starts the tool, waits for its window, writes a
# screenshot, and keeps the tool running while someone is at the terminal.
set -eu
tool=$1
shot=${UBEX_SCREENSHOT:-$(mktemp "${TMPDIR:-/tmp}/varnel-ubex-tool.XXXXXX.png")}

"$tool" &
tool_pid=$!
# The tool ends by our signal, so its status says nothing; the script keeps
# the status it had (under set -e the failed wait would otherwise make the
# whole run end with 143).
end_tool() {
    local status=$?
    kill "$tool_pid" 2>/dev/null || true
    wait "$tool_pid" 2>/dev/null || true
    exit "$status"
}
trap end_tool EXIT

window=""
for _ in $(seq 1 200); do
    window=$(xdotool search --onlyvisible --pid "$tool_pid" 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '=' && break
    window=""
    kill -0 "$tool_pid" 2>/dev/null || { echo "the tool ended before showing its window" >&2; exit 1; }
    sleep 0.05
done
[ -n "$window" ] || { echo "the tool's window did not appear" >&2; exit 1; }
sleep 0.5 # let the first font pass and the icons settle

import -window "$window" "$shot"
echo "screenshot: $shot"
echo "The tool runs on DISPLAY=$DISPLAY."

if [ -t 0 ]; then
    echo "Press Enter to end it."
    read -r _
fi
