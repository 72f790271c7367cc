#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Runs a command on a private X display with a window manager, then ends both.
#   with-xsession.sh [--wm openbox|kwin|mutter|xfwm4|metacity|muffin|icewm|twm|matchbox|mutter-xwayland|kwin-xwayland]
#                    [--focus-stealing-prevention LEVEL] COMMAND [ARG...]
# The window manager (openbox by default) keeps its settings in the session's
# folder and shares a private session bus with the command, which gets
# XSESSION_WM, XSESSION_WM_PID and XSESSION_FOCUS_STEALING_PREVENTION (KWin's
# level, 0 none to 4 extreme, default 1; empty when not set). Xvfb picks the
# display number, so parallel runs never meet.
# mutter-xwayland and kwin-xwayland: the X display is the Xwayland of a
# headless Mutter or KWin on Wayland, as in a desktop's Wayland session; the
# command gets WAYLAND_DISPLAY (the socket's full path) too. mutter is
# Mutter's X11 mode where the installed Mutter has one, else mutter-xwayland,
# and XSESSION_WM says which ran. XSESSION_SEAT says where a click reaches
# the window manager: x (the X server's test input), or under a compositor
# mutter (a remote desktop session on the bus) or kwin (its fake input).
# Installs nothing (install-deps.sh does).
set -eu
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$(dirname "$0")/lib/common.sh"

wm=openbox focus_stealing=""
while [ $# -gt 0 ]; do
    case $1 in
        --wm) wm=${2:?--wm needs a name}; shift 2 ;;
        --focus-stealing-prevention) focus_stealing=${2:?--focus-stealing-prevention needs a level}; shift 2 ;;
        --help | -h) script_help; exit 0 ;;
        -*) usage_error "unknown option $1" ;;
        *) break ;;
    esac
done
case $wm in
    openbox | kwin | mutter | xfwm4 | metacity | muffin | icewm | twm | matchbox | mutter-xwayland | kwin-xwayland) ;;
    *) fail "unknown window manager $wm (openbox, kwin, mutter, xfwm4, metacity, muffin, icewm, twm, matchbox," \
            "mutter-xwayland or kwin-xwayland)" ;;
esac
# Mutter 49 and later run on Wayland alone: there Mutter's X11 clients are
# Xwayland's, as in the GNOME session.
if [ "$wm" = mutter ] && ! mutter --help 2>&1 | grep -qE -- '^[[:space:]]+--x11([[:space:]]|$)'; then
    wm=mutter-xwayland
fi
[ -z "$focus_stealing" ] || [ "$wm" = kwin ] || fail "--focus-stealing-prevention is KWin's"

workdir=$(mktemp -d "${TMPDIR:-/tmp}/xsession.XXXXXX")
remove_at_exit "$workdir"
seat=x
case $wm in
    *-xwayland) ;;
    *)
        Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$workdir/display" >"$workdir/xvfb.log" 2>&1 &
        xvfb_pid=$!
        own_process "$xvfb_pid"
        wait_for --while "$xvfb_pid" --log "$workdir/xvfb.log" 10 "Xvfb did not start" test -s "$workdir/display"
        DISPLAY=":$(head -n1 "$workdir/display")"
        export DISPLAY
        ;;
esac

# A bus of the session's own: without one, the window manager or the first Qt
# program would autolaunch a bus that outlives the session. What the window
# manager would start on it (the accessibility bus) is left out.
mkdir "$workdir/config" "$workdir/data" "$workdir/cache"
private_session_bus "$workdir"
export DBUS_SESSION_BUS_ADDRESS
wm_environment=(env XDG_CONFIG_HOME="$workdir/config" XDG_DATA_HOME="$workdir/data"
                XDG_CACHE_HOME="$workdir/cache" NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory)
# A compositor's runtime folder and socket, and the program it starts once
# its Xwayland is up: that program writes the X display and authority the
# compositor gave it, and its own process id, then waits to be ended. (A
# script of its own: KWin would read the options of a shell's command line
# as its own.)
runtime="$workdir/runtime" socket_name=wayland-ubex
cat >"$workdir/xwayland-child" <<CHILD
#!/bin/sh
printf '%s\n' "\$\$" "\$DISPLAY" "\${XAUTHORITY:-}" >"$workdir/xwayland.tmp"
mv "$workdir/xwayland.tmp" "$workdir/xwayland"
exec sleep infinity
CHILD
chmod +x "$workdir/xwayland-child"
case $wm in
    openbox)
        # A settled, predictable window manager: no session, no autostart.
        cat >"$workdir/rc.xml" <<'RC'
<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
</openbox_config>
RC
        wm_command=(openbox --config-file "$workdir/rc.xml")
        ;;
    kwin)
        # No compositing: Xvfb has no GL worth the name, and compositing only
        # slows every window down here.
        printf '[Compositing]\nEnabled=false\n' >"$workdir/config/kwinrc"
        [ -z "$focus_stealing" ] ||
            printf '[Windows]\nFocusStealingPreventionLevel=%s\n' "$focus_stealing" >>"$workdir/config/kwinrc"
        wm_command=(kwin_x11 --replace)
        wm_environment+=(KWIN_COMPOSE=N)
        ;;
    mutter) wm_command=(mutter --x11 --sm-disable) ;;
    xfwm4) wm_command=(xfwm4 --compositor=off --sm-client-disable) ;;
    metacity) wm_command=(metacity --no-composite --sm-disable) ;;
    muffin) wm_command=(muffin --x11 --sm-disable) ;;
    icewm)
        # The window manager alone, without the session's task bar programs
        # and background; its preferences in the session's folder.
        mkdir "$workdir/icewm"
        printf 'ShowTaskBar=0\n' >"$workdir/icewm/preferences"
        wm_command=(icewm --config="$workdir/icewm/preferences")
        wm_environment+=(ICEWM_PRIVCFG="$workdir/icewm")
        ;;
    twm)
        # A window without a place of its own is put somewhere rather than
        # left to the user to place with the pointer; no EWMH at all, so
        # the focus is the X server's and follows the pointer.
        # Its fonts are Xvfb's built-in one.
        printf 'RandomPlacement\nUsePPosition "on"\nNoGrabServer\n' >"$workdir/twmrc"
        for font in TitleFont ResizeFont MenuFont IconFont IconManagerFont; do
            printf '%s "fixed"\n' "$font" >>"$workdir/twmrc"
        done
        wm_command=(twm -f "$workdir/twmrc")
        ;;
    matchbox) wm_command=(matchbox-window-manager -use_titlebar yes -use_cursor yes) ;;
    mutter-xwayland)
        mkdir -m 0700 "$runtime"
        wm_command=(mutter --wayland --headless --virtual-monitor 1280x800 --wayland-display "$socket_name"
                    -- "$workdir/xwayland-child")
        # shellcheck disable=SC2054 # one value: the topics of Mutter's log
        wm_environment+=(XDG_RUNTIME_DIR="$runtime" MUTTER_DEBUG=focus,startup)
        seat=mutter
        ;;
    kwin-xwayland)
        mkdir -m 0700 "$runtime"
        # Debian's kwin_wayland has the file capability cap_sys_resource, which a container
        # without it refuses to run ("Operation not permitted"); a copy has none, KWin does without.
        cp "$(command -v kwin_wayland)" "$workdir/kwin_wayland" || fail "kwin_wayland is not installed"
        # QPainter, not OpenGL: a headless machine's OpenGL is software that keeps a core busy.
        wm_command=("$workdir/kwin_wayland" --virtual --xwayland --socket "$socket_name" --width 1280 --height 800
                    --no-lockscreen "$workdir/xwayland-child")
        wm_environment+=(XDG_RUNTIME_DIR="$runtime" KWIN_COMPOSE=Q KWIN_WAYLAND_NO_PERMISSION_CHECKS=1)
        seat=kwin
        ;;
esac
# The X servers' socket folder, which neither compositor makes itself where
# no X server ran before (a fresh testbed): KWin 6 then starts no Xwayland,
# Mutter stops ("Directory "/tmp/.X11-unix" is not writable").
[ "$seat" = x ] || [ -d /tmp/.X11-unix ] || mkdir -m 1777 /tmp/.X11-unix
"${wm_environment[@]}" "${wm_command[@]}" >"$workdir/wm.log" 2>&1 &
wm_pid=$!
own_process "$wm_pid"
if [ "$seat" != x ]; then
    wait_for --while "$wm_pid" --log "$workdir/wm.log" 60 "$wm did not start its Xwayland" test -s "$workdir/xwayland"
    # Ended before the compositor, which may end with it.
    own_process "$(sed -n 1p "$workdir/xwayland")"
    DISPLAY=$(sed -n 2p "$workdir/xwayland")
    XAUTHORITY=$(sed -n 3p "$workdir/xwayland")
    WAYLAND_DISPLAY="$runtime/$socket_name"
    export DISPLAY XAUTHORITY WAYLAND_DISPLAY
    [ -n "$XAUTHORITY" ] || unset XAUTHORITY
fi

# A window manager announces itself before it manages windows; only a probe
# window that really gets a frame (_NET_FRAME_EXTENTS) shows it is ready. A
# probe shown before that stays unframed, so each try shows a new one. KWin
# on Wayland without a decoration plugin frames no window and lists it as
# managed (_NET_CLIENT_LIST) instead. twm and matchbox say no frame
# extents; their WM_STATE on the probe shows that they manage it.
probe_framed() {
    local id
    # By its class: Mutter 44 and later draw frames in a client of their own
    # whose frame windows carry the framed window's title.
    id=$(xwininfo -root -tree 2>/dev/null | awk '/\("xsession-probe" "Xmessage"\)/ {print $1; exit}')
    [ -n "$id" ] || return 1
    xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '=' && return 0
    case $wm in
        twm | matchbox) xprop -id "$id" WM_STATE 2>/dev/null | grep -q 'window state: Normal' && return 0 ;;
    esac
    [ "$seat" = kwin ] && xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -qiw "$id"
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
wait_for --while "$wm_pid" --log "$workdir/wm.log" 30 "$wm did not start managing windows" probe

export XSESSION_WM="$wm" XSESSION_WM_PID="$wm_pid" XSESSION_FOCUS_STEALING_PREVENTION="$focus_stealing" \
    XSESSION_SEAT="$seat"
# The window manager's words come first to read on a failure; the exit trap keeps the status.
"$@" || {
    status=$?
    echo "with-xsession.sh: the command ended with status $status; $wm's log:" >&2
    tail -n 40 "$workdir/wm.log" >&2
    exit "$status"
}
