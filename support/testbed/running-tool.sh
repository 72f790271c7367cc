#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# On a minimal testbed (support/testbed/control), with the previous
# version's packages at /src/previous and this version's at /src/packages:
# the previous version's tool runs as a user in an X session of its own
# (Xvfb, openbox) while
#   1. its package is upgraded: the instance has to go on, and a start of
#      the new tool has to hand over to it (status 0, its window active);
#   2. the package is removed and purged: the instance has to go on, and
#      every file of the user's has to be there as it was.
set -eu
fail() {
    echo "running-tool: $*" >&2
    for log in /tmp/running-tool.*.log; do
        [ -s "$log" ] && { echo "-- $log:" >&2; cat "$log" >&2; }
    done
    exit 1
}
# Polls "$@" every tenth of a second for up to $1 seconds.
wait_for() {
    local i
    for ((i = 0; i < $1 * 10; i++)); do "${@:2}" && return 0; sleep 0.1; done
    return 1
}
installed_version() { dpkg-query -W -f='${Version}' varnel-ubex-tool 2>/dev/null || true; }

echo "== the previous version's tool"
apt-get install -y -qq /src/previous/varnel-ubex-tool_*.deb >/dev/null
old=$(installed_version)

useradd --create-home --uid 4711 --shell /bin/bash ubex-admin
home=/home/ubex-admin
runtime=/run/user/4711
mkdir -p /run/user
mkdir -m 700 "$runtime"
chown ubex-admin:ubex-admin "$runtime"
# Files of the user's that no package may touch, beside those the tool and
# the session make: its single-instance socket, its settings.
mkdir -p "$home/Documents" "$home/.config"
echo "notes" >"$home/Documents/notes.txt"
echo "[General]" >"$home/.config/other-program.conf"
chown -R ubex-admin:ubex-admin "$home"

# The user's processes, started straight from here (setpriv and env exec),
# so that the PID of one started in the background is the process itself.
as_user=(setpriv --reuid=ubex-admin --regid=ubex-admin --init-groups --reset-env
         env HOME="$home" USER=ubex-admin XDG_RUNTIME_DIR="$runtime" DISPLAY=:7 QT_QPA_PLATFORM=xcb LANG=C.UTF-8)
Xvfb :7 -nolisten tcp -screen 0 1280x800x24 >/tmp/running-tool.xvfb.log 2>&1 &
x_up() { xdpyinfo -display :7 >/dev/null 2>&1; }
wait_for 30 x_up || fail "Xvfb did not start"
"${as_user[@]}" openbox >/tmp/running-tool.openbox.log 2>&1 &
wm_running() { DISPLAY=:7 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 30 wm_running || fail "openbox did not start"

"${as_user[@]}" varnel-ubex-tool >/tmp/running-tool.first.log 2>&1 &
first=$!
tool_window() { DISPLAY=:7 xdotool search --onlyvisible --pid "$first" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(tool_window)" ]; }
# Its first start on a fresh system, on a busy machine, took over half a
# minute from its log line to its window (seen once).
wait_for 180 has_window || fail "the previous version's tool showed no window within 180 s"
window=$(tool_window)
echo "running-tool: the tool of $old runs (process $first, window $window)"

# What the user has, with every regular file's contents.
user_files() {
    find "$home" "$runtime" -printf '%p %y %m %u\n' | sort
    find "$home" -type f -exec sha256sum {} + | sort
}

echo "== upgrade to this version under the running tool"
# With the library package the new tool depends on (the one its Depends
# name), which apt finds in no repository here.
tool_deb=(/src/packages/varnel-ubex-tool_*.deb)
library_debs=()
for name in $(dpkg-deb -f "${tool_deb[0]}" Depends | grep -E -o 'libzunt-qt[0-9]+-[0-9]+' | sort -u); do
    library_debs+=(/src/packages/"$name"_*.deb)
done
[ ${#library_debs[@]} -gt 0 ] || fail "the new tool depends on no zunt library package"
apt-get install -y -qq "${tool_deb[0]}" "${library_debs[@]}" >/dev/null
new=$(installed_version)
[ "$new" != "$old" ] || fail "the upgrade left version $old installed"
kill -0 "$first" 2>/dev/null || fail "the running instance ended in the upgrade to $new"
DISPLAY=:7 xdotool windowminimize --sync "$window"
status=0
"${as_user[@]}" timeout 60 varnel-ubex-tool >/tmp/running-tool.second.log 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the start of $new ended with status $status"
kill -0 "$first" 2>/dev/null || fail "the running instance ended at the hand-over"
active() { [ "$(DISPLAY=:7 xdotool getactivewindow 2>/dev/null)" = "$window" ]; }
wait_for 10 active || fail "the running instance's window did not come back"
echo "running-tool: upgraded from $old to $new under the running tool; the start of $new handed over to it"

echo "== removal and purge under the running tool"
user_files >/tmp/before
apt-get remove -y -qq varnel-ubex-tool >/dev/null
# What is left of it (none of its files are conffiles, so usually nothing);
# apt no longer knows a package installed from a file once it is removed.
if dpkg-query -W -f='${Status}\n' varnel-ubex-tool 2>/dev/null | grep -q ' config-files$'; then
    dpkg --purge varnel-ubex-tool >/dev/null
fi
if dpkg-query -W -f='${Status}\n' varnel-ubex-tool 2>/dev/null | grep -q -e ' installed$' -e ' config-files$'; then
    fail "varnel-ubex-tool is still installed"
fi
kill -0 "$first" 2>/dev/null || fail "the running instance ended with the removal"
user_files >/tmp/after
if ! diff -u /tmp/before /tmp/after; then
    fail "removing the package changed the user's files"
fi
echo "running-tool: removed and purged under the running tool; the user's $(wc -l </tmp/before) files and folders are as they were"
kill "$first"
