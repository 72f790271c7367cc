#!/usr/bin/env bash
# Runs a command on a private X display managed by openbox, then ends both.
#   with-xsession.sh COMMAND [ARG...]
# The display number is chosen by Xvfb itself, so parallel runs never meet.
set -eu
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$(dirname "$0")/lib/common.sh"

workdir=$(mktemp -d "${TMPDIR:-/tmp}/xsession.XXXXXX")
remove_at_exit "$workdir"

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$workdir/display" \
    >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!
own_process "$xvfb_pid"
wait_for --while "$xvfb_pid" --log "$workdir/xvfb.log" 10 "Xvfb did not start" \
    test -s "$workdir/display"
DISPLAY=":$(head -n1 "$workdir/display")"
export DISPLAY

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
own_process "$wm_pid"

# openbox announces itself before it manages windows; only a probe window
# that really gets a frame (_NET_FRAME_EXTENTS) shows it is ready. A probe
# shown before that stays unframed, so each try shows a new one.
probe_framed() {
    local id
    id=$(xwininfo -root -tree 2>/dev/null | awk '/"probe"|xsession-probe/ {print $1; exit}')
    [ -n "$id" ] && xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='
}
probe() {
    local probe_pid status=0
    xmessage -name xsession-probe -timeout 5 probe >/dev/null 2>&1 &
    probe_pid=$!
    own_process "$probe_pid"
    wait_for 1 "the probe window got no frame yet" probe_framed 2>/dev/null || status=1
    end_process "$probe_pid"
    return $status
}
wait_for --while "$wm_pid" --log "$workdir/openbox.log" 30 "openbox did not start managing windows" probe

export XSESSION_WM_PID="$wm_pid"
# A session bus of its own, as a desktop session has; without one, the first
# Qt program on the display would autolaunch a bus that outlives the command.
dbus-run-session -- "$@"
