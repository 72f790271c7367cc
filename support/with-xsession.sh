#!/usr/bin/env bash
# Runs a command on a private X display managed by openbox, then ends both.
#   with-xsession.sh COMMAND [ARG...]
# The display number is chosen by Xvfb itself, so parallel runs never meet.
set -eu

workdir=$(mktemp -d "${TMPDIR:-/tmp}/xsession.XXXXXX")
xvfb_pid=""
wm_pid=""
cleanup() {
    # Only what this script started, by its process id. Whatever they exit
    # with, every one of them is ended.
    set +e
    if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null; wait "$wm_pid" 2>/dev/null; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
    rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$workdir/display" \
    >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 200); do
    [ -s "$workdir/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$workdir/xvfb.log" >&2; exit 1; }
    sleep 0.05
done
[ -s "$workdir/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$workdir/display")"

# A settled, predictable window manager: no session, no autostart.
cat >"$workdir/rc.xml" <<'RC'
<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
</openbox_config>
RC
openbox --config-file "$workdir/rc.xml" >"$workdir/openbox.log" 2>&1 &
wm_pid=$!

# openbox announces itself before it manages windows; only a probe window
# that really gets a frame (_NET_FRAME_EXTENTS) shows it is ready.
probe_ready=""
for _ in $(seq 1 100); do
    kill -0 "$wm_pid" 2>/dev/null || { cat "$workdir/openbox.log" >&2; exit 1; }
    xmessage -name xsession-probe -timeout 5 probe >/dev/null 2>&1 &
    probe_pid=$!
    for _ in $(seq 1 20); do
        id=$(xwininfo -root -tree 2>/dev/null | awk '/"probe"|xsession-probe/ {print $1; exit}')
        if [ -n "$id" ] && xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; then
            probe_ready=yes
            break
        fi
        sleep 0.05
    done
    kill "$probe_pid" 2>/dev/null; wait "$probe_pid" 2>/dev/null || true
    [ -n "$probe_ready" ] && break
done
[ -n "$probe_ready" ] || { echo "openbox did not start managing windows" >&2; exit 1; }

export XSESSION_WM_PID="$wm_pid"
# A session bus of its own, as a desktop session has; without one, the first
# Qt program on the display would autolaunch a bus that outlives the command.
dbus-run-session -- "$@"
