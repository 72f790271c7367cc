#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Runs a command in a private headless Wayland session, then ends it.
#   with-wayland-session.sh [--compositor sway|kwin|mutter] [--second] COMMAND [ARG...]
#
# The session (sway unless --compositor says otherwise): the compositor on a
# headless output of 1280x800 with a private configuration. The command gets
# WAYLAND_DISPLAY as the socket's full path in its XDG_RUNTIME_DIR, and
# UBEX_COMPOSITOR, the compositor's name.
#
# sway: with wayvnc, which turns RFB pointer and key events from the unix
# socket $UBEX_VNC_SOCKET into a virtual pointer and keyboard (a headless
# seat has neither). The command also gets SWAYSOCK for swaymsg. --second
# (sway only) starts another compositor in the same directory, for the same
# user, and names its socket in UBEX_SECOND_WAYLAND_DISPLAY and its IPC
# socket in UBEX_SECOND_SWAYSOCK.
#
# kwin and mutter: the compositor and the command share a private session
# bus, as a desktop session does, since that is where each compositor is
# driven: KWin runs a script that prints the windows it adds and removes and
# the one it activates; Mutter prints its focus changes; Mutter's seat gets a
# keyboard through its remote desktop interface, KWin's through its fake
# input protocol, which it offers to any client here. The command reads the
# compositor's log from UBEX_COMPOSITOR_LOG. Neither talks to the machine's
# system bus, and neither has Xwayland.
#
# sway does not run as root. Run by root (as CI is), sway's session runs as
# nobody, in a runtime directory and with a home of its own that only nobody
# can enter, and the command stays root: root reaches nobody's sockets, while
# nobody could not reach a build in root's own folders. The command gets a
# runtime directory of root's own, which Qt wants for a root process, with
# links to the compositors' sockets under their names, so that a socket's
# name and its full path there name the same compositor as in a session.
# KWin and Mutter run as whoever runs this, root included, and share their
# runtime directory with the command.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$top/support/lib/common.sh"

# Every compositor's one output; KWin's and Mutter's socket, in the session's
# own runtime directory.
output_width=1280
output_height=800
socket_name=wayland-ubex

compositor=sway
second=no
while [ $# -gt 0 ]; do
    case $1 in
        --compositor) compositor=${2:?--compositor needs a name}; shift 2 ;;
        --second) second=yes; shift ;;
        *) break ;;
    esac
done
case $compositor in
    sway | kwin | mutter) ;;
    *) fail "no compositor '$compositor' (sway, kwin or mutter)" ;;
esac
[ $second = no ] || [ "$compositor" = sway ] || fail "--second needs sway"

workdir=$(mktemp -d "${TMPDIR:-/tmp}/wayland-session.XXXXXX")
remove_at_exit "$workdir"
chmod 0755 "$workdir"
runtime="$workdir/runtime"
home="$workdir/home"
# What the session's own processes write: their socket names, wayvnc's socket.
state="$workdir/state"
mkdir -m 0700 "$runtime" "$home" "$state"

as_user=()
client_runtime=$runtime
client_home=$home
if [ "$compositor" = sway ] && [ "$(id -u)" -eq 0 ]; then
    chown 65534:65534 "$runtime" "$home" "$state"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=-all)
    client_runtime="$workdir/client-runtime"
    client_home="$workdir/client-home"
    mkdir -m 0700 "$client_runtime" "$client_home"
fi

# The socket that compositor $1 made, as the command reaches it.
client_socket() {
    local name
    name=$(sed -n 1p "$state/names-$1")
    [ "$client_runtime" = "$runtime" ] || ln -s "$runtime/$name" "$client_runtime/$name"
    echo "$client_runtime/$name"
}

# No bar, no idle, no Xwayland, no borders, so that a window's geometry is
# its surface's; a request to activate a window with a valid token focuses it.
# Each compositor writes its socket names where this script finds them.
write_config() {
    cat >"$workdir/sway-$1.conf" <<CONF
xwayland disable
focus_on_window_activation focus
default_border none
default_floating_border none
focus_follows_mouse no
output HEADLESS-1 resolution ${output_width}x$output_height position 0 0
exec printf '%s\n%s\n' "\$WAYLAND_DISPLAY" "\$SWAYSOCK" > "$state/names-$1.tmp" && mv "$state/names-$1.tmp" "$state/names-$1"
CONF
}

session_env=(env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$runtime" LANG=C.UTF-8)

start_compositor() {
    write_config "$1"
    "${session_env[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        "${as_user[@]}" sway --config "$workdir/sway-$1.conf" >"$workdir/sway-$1.log" 2>&1 &
    local pid=$!
    own_process "$pid"
    wait_for --while "$pid" --log "$workdir/sway-$1.log" 10 "sway did not start" \
        test -s "$state/names-$1"
}


# KWin's and Mutter's session: a bus that the compositor and the command
# share, and the directories the compositor writes to, all in the session's.
bus_address=""
compositor_log="$workdir/$compositor.log"
desktop_env=("${session_env[@]}" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
    XDG_CACHE_HOME="$home/.cache" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$workdir/no-system-bus")

# No service is started on demand on it, so nothing of the machine's comes along.
start_session_bus() {
    private_session_bus "$workdir" --config-file="$top/support/dbus/session-bus.conf"
    bus_address=$DBUS_SESSION_BUS_ADDRESS
    desktop_env+=(DBUS_SESSION_BUS_ADDRESS="$bus_address")
}

# bus_call METHOD-ARGUMENTS...: a call on the session bus, its reply on stdout.
bus_call() {
    dbus-send --bus="$bus_address" --print-reply=literal "$@"
}

# shellcheck disable=SC2317 # called through wait_for, which shellcheck does not follow
has_bus_name() {
    bus_call --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner \
        string:"$1" 2>/dev/null | grep -q true
}

# Waits for the socket and for the bus name through which the tests drive
# compositor PID $1.
wait_for_desktop() {
    wait_for --while "$1" --log "$compositor_log" 30 "$compositor did not start" \
        test -S "$runtime/$socket_name"
    wait_for --while "$1" --log "$compositor_log" 30 "$compositor did not take $2 on the bus" \
        has_bus_name "$2"
}

# shellcheck disable=SC2317 # called through wait_for, which shellcheck does not follow
load_kwin_script() {
    local id
    id=$(bus_call --dest=org.kde.KWin /Scripting org.kde.kwin.Scripting.loadScript \
        string:"$top/support/kwin/windowwatch.js" string:ubex-window-watch 2>/dev/null) || return 1
    # The script's number, -1 when KWin could not load it.
    [ "${id//[!0-9-]/}" != -1 ]
}

start_kwin() {
    local kwin pid
    kwin=$(command -v kwin_wayland) || fail "kwin_wayland is not installed"
    # Debian's kwin_wayland carries the file capability cap_sys_resource,
    # which a container without it refuses to run ("Operation not
    # permitted"); a copy has none, and KWin does without.
    cp "$kwin" "$workdir/kwin_wayland"
    # QPainter rather than OpenGL: a headless machine's OpenGL is software
    # that keeps a core busy.
    "${desktop_env[@]}" KWIN_COMPOSE=Q KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
        "$workdir/kwin_wayland" --virtual --socket "$socket_name" --width "$output_width" \
        --height "$output_height" --no-lockscreen >"$compositor_log" 2>&1 &
    pid=$!
    own_process "$pid"
    wait_for_desktop "$pid" org.kde.KWin
    # KWin takes its bus name before it serves its scripting object.
    wait_for --while "$pid" --log "$compositor_log" 10 "KWin did not load its script" load_kwin_script
    bus_call --dest=org.kde.KWin /Scripting org.kde.kwin.Scripting.start >/dev/null
    wait_for --while "$pid" --log "$compositor_log" 10 "KWin's script did not start" \
        grep -q "ubex-window watching" "$compositor_log"
}

start_mutter() {
    local pid
    # Its settings in memory, its focus changes and new windows in its log.
    "${desktop_env[@]}" GSETTINGS_BACKEND=memory MUTTER_DEBUG=focus,startup \
        mutter --headless --wayland --no-x11 --virtual-monitor "${output_width}x$output_height" \
        --wayland-display "$socket_name" >"$compositor_log" 2>&1 &
    pid=$!
    own_process "$pid"
    wait_for_desktop "$pid" org.gnome.Mutter.RemoteDesktop
}

# The command's own process, not exec'd: the exit trap must still end the
# session when it returns. Everything else of the caller's environment goes
# along; an X display does not.
status=0
if [ "$compositor" = sway ]; then
    start_compositor first
    wayland_display=$(client_socket first)
    # wayvnc is one of the session's own clients.
    session_display="$runtime/$(sed -n 1p "$state/names-first")"
    swaysock=$(sed -n 2p "$state/names-first")

    # wayvnc reads no configuration but this empty one; its socket is in the
    # work directory, which only this run uses.
    : >"$workdir/wayvnc.conf"
    vnc_socket="$state/vnc"
    "${session_env[@]}" WAYLAND_DISPLAY="$session_display" "${as_user[@]}" \
        wayvnc --config="$workdir/wayvnc.conf" --unix-socket "$vnc_socket" >"$workdir/wayvnc.log" 2>&1 &
    vnc_pid=$!
    own_process "$vnc_pid"
    wait_for --while "$vnc_pid" --log "$workdir/wayvnc.log" 10 "wayvnc did not start" test -S "$vnc_socket"

    second_display=""
    second_swaysock=""
    if [ $second = yes ]; then
        start_compositor second
        second_display=$(client_socket second)
        second_swaysock=$(sed -n 2p "$state/names-second")
    fi

    # dbus-run-session gives the command a session bus of its own, as a
    # desktop session has.
    env -u DISPLAY HOME="$client_home" XDG_RUNTIME_DIR="$client_runtime" WAYLAND_DISPLAY="$wayland_display" \
        UBEX_COMPOSITOR=sway SWAYSOCK="$swaysock" UBEX_VNC_SOCKET="$vnc_socket" \
        UBEX_SECOND_WAYLAND_DISPLAY="$second_display" UBEX_SECOND_SWAYSOCK="$second_swaysock" \
        dbus-run-session -- "$@" || status=$?
else
    start_session_bus
    case $compositor in
        kwin) start_kwin ;;
        mutter) start_mutter ;;
    esac
    env -u DISPLAY -u SWAYSOCK -u UBEX_VNC_SOCKET HOME="$client_home" XDG_RUNTIME_DIR="$client_runtime" \
        WAYLAND_DISPLAY="$runtime/$socket_name" UBEX_COMPOSITOR="$compositor" \
        UBEX_COMPOSITOR_LOG="$compositor_log" DBUS_SESSION_BUS_ADDRESS="$bus_address" \
        "$@" || status=$?
fi
exit $status
