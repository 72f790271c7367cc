#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Runs a command in a private headless Wayland session, then ends it.
#   with-wayland-session.sh [--compositor sway|kwin|mutter|labwc|wayfire] [--second] COMMAND [ARG...]
# The compositor (sway by default) has one headless 1280x800 output and its
# own configuration; the command gets WAYLAND_DISPLAY (the socket's full
# path) and UBEX_COMPOSITOR. sway: SWAYSOCK, and wayvnc turns RFB events on
# $UBEX_VNC_SOCKET into a pointer and keyboard (a headless seat has neither);
# --second starts another sway (UBEX_SECOND_WAYLAND_DISPLAY, _SWAYSOCK).
# labwc, wayfire: wayvnc's input as on sway; they have no command interface,
# the tests watch their windows as a task bar does (toplevelwatch.c).
# kwin, mutter: the tests drive them on a private session bus that they share
# with the command, as in a desktop; UBEX_COMPOSITOR_LOG has a KWin script's
# window lines or Mutter's focus changes. No system bus, no Xwayland.
# sway and wayfire refuse root, so for root (CI) they run as nobody in directories only
# nobody enters, while the command stays root: root reaches nobody's sockets,
# nobody could not reach a build in root's folders. The command's runtime
# directory (Qt wants one of root's own) links the sockets under their names.
# Installs nothing (install-deps.sh does).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$top/support/lib/common.sh"

# Every compositor's one output; KWin's and Mutter's socket name.
output_width=1280 output_height=800 socket_name=wayland-ubex
compositor=sway second=no
while [ $# -gt 0 ]; do
    case $1 in
        --compositor) compositor=${2:?--compositor needs a name}; shift 2 ;;
        --second) second=yes; shift ;;
        --help | -h) script_help; exit 0 ;;
        -*) usage_error "unknown option $1" ;;
        *) break ;;
    esac
done
case $compositor in
    sway | kwin | mutter | labwc | wayfire) ;;
    *) fail "no compositor '$compositor' (sway, kwin, mutter, labwc or wayfire)" ;;
esac
[ $second = no ] || [ "$compositor" = sway ] || fail "--second needs sway"

workdir=$(mktemp -d "${TMPDIR:-/tmp}/wayland-session.XXXXXX")
remove_at_exit "$workdir"
chmod 0755 "$workdir"
# state: what the session's own processes write (socket names, wayvnc's socket).
runtime="$workdir/runtime" home="$workdir/home" state="$workdir/state"
mkdir -m 0700 "$runtime" "$home" "$state"
as_user=() client_runtime=$runtime client_home=$home
if { [ "$compositor" = sway ] || [ "$compositor" = wayfire ]; } && [ "$(id -u)" -eq 0 ]; then
    chown 65534:65534 "$runtime" "$home" "$state"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=-all)
    client_runtime="$workdir/client-runtime" client_home="$workdir/client-home"
    mkdir -m 0700 "$client_runtime" "$client_home"
fi
session_env=(env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$runtime" LANG=C.UTF-8)

# start_sway first|second. No bar, idle, Xwayland or borders, so that a
# window's geometry is its surface's; a request to activate a window with a
# valid token focuses it. sway writes its socket names where we find them.
start_sway() {
    cat >"$workdir/sway-$1.conf" <<CONF
xwayland disable
focus_on_window_activation focus
default_border none
default_floating_border none
focus_follows_mouse no
output HEADLESS-1 resolution ${output_width}x$output_height position 0 0
exec printf '%s\n%s\n' "\$WAYLAND_DISPLAY" "\$SWAYSOCK" > "$state/names-$1.tmp" && mv "$state/names-$1.tmp" "$state/names-$1"
CONF
    "${session_env[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        "${as_user[@]}" sway --config "$workdir/sway-$1.conf" >"$workdir/sway-$1.log" 2>&1 &
    local pid=$!
    own_process "$pid"
    wait_for --while "$pid" --log "$workdir/sway-$1.log" 10 "sway did not start" test -s "$state/names-$1"
}
# A start-up command for labwc and wayfire: writes the socket's name where we find it.
say_socket() {
    cat >"$workdir/say-socket" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$WAYLAND_DISPLAY" >"$state/names-first.tmp" && mv "$state/names-first.tmp" "$state/names-first"
SCRIPT
    chmod 0755 "$workdir/say-socket"
}
# Owns the compositor PID $1 and waits until it has said its socket's name.
wait_for_socket_name() {
    own_process "$1"
    wait_for --while "$1" --log "$compositor_log" 10 "$compositor did not start" test -s "$state/names-first"
}
# labwc's defaults, which float every window; no focus from the pointer.
start_labwc() {
    say_socket
    mkdir "$workdir/labwc"
    cat >"$workdir/labwc/rc.xml" <<CONF
<?xml version="1.0"?>
<labwc_config>
  <focus><followMouse>no</followMouse></focus>
</labwc_config>
CONF
    "${session_env[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        labwc --config-dir "$workdir/labwc" --startup "$workdir/say-socket" >"$compositor_log" 2>&1 &
    wait_for_socket_name $!
}
# wayfire loads only the plugins named: activation, the task bar's view of
# the windows, and the start-up command.
start_wayfire() {
    say_socket
    cat >"$workdir/wayfire.ini" <<CONF
[core]
plugins = autostart foreign-toplevel xdg-activation
xwayland = false

[autostart]
autostart_wf_shell = false
socket = $workdir/say-socket
CONF
    "${session_env[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        "${as_user[@]}" wayfire --config "$workdir/wayfire.ini" >"$compositor_log" 2>&1 &
    wait_for_socket_name $!
}
# The socket of sway $1 (or the one labwc or wayfire) as the command reaches it.
client_socket() {
    local name
    name=$(sed -n 1p "$state/names-$1")
    [ "$client_runtime" = "$runtime" ] || ln -s "$runtime/$name" "$client_runtime/$name"
    echo "$client_runtime/$name"
}

compositor_log="$workdir/$compositor.log"
bus_call() { dbus-send --bus="$DBUS_SESSION_BUS_ADDRESS" --print-reply=literal "$@"; }
# shellcheck disable=SC2317 # called through wait_for, which shellcheck does not follow
has_bus_name() {
    bus_call --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner \
        string:"$1" 2>/dev/null | grep -q true
}

# Owns compositor PID $1, waits for its socket and for the bus name $2 through
# which the tests drive it.
wait_for_desktop() {
    own_process "$1"
    wait_for --while "$1" --log "$compositor_log" 30 "$compositor did not start" test -S "$runtime/$socket_name"
    wait_for --while "$1" --log "$compositor_log" 30 "$compositor did not take $2 on the bus" has_bus_name "$2"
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
    # Debian's kwin_wayland has the file capability cap_sys_resource, which a container
    # without it refuses to run ("Operation not permitted"); a copy has none, KWin does without.
    cp "$kwin" "$workdir/kwin_wayland"
    # QPainter, not OpenGL: a headless machine's OpenGL is software that keeps a core busy.
    "${desktop_env[@]}" KWIN_COMPOSE=Q KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
        "$workdir/kwin_wayland" --virtual --socket "$socket_name" --width "$output_width" \
        --height "$output_height" --no-lockscreen >"$compositor_log" 2>&1 &
    pid=$!
    wait_for_desktop "$pid" org.kde.KWin
    # KWin takes its bus name before it serves its scripting object.
    wait_for --while "$pid" --log "$compositor_log" 10 "KWin did not load its script" load_kwin_script
    bus_call --dest=org.kde.KWin /Scripting org.kde.kwin.Scripting.start >/dev/null
    wait_for --while "$pid" --log "$compositor_log" 10 "KWin's script did not start" \
        grep -q "ubex-window watching" "$compositor_log"
}

start_mutter() {
    # Its settings in memory, its focus changes and new windows in its log.
    "${desktop_env[@]}" GSETTINGS_BACKEND=memory MUTTER_DEBUG=focus,startup \
        mutter --headless --wayland --no-x11 --virtual-monitor "${output_width}x$output_height" \
        --wayland-display "$socket_name" >"$compositor_log" 2>&1 &
    wait_for_desktop $! org.gnome.Mutter.RemoteDesktop
}

# The command runs as a child, not exec'd, so that the exit trap ends the
# session after it; it keeps the caller's environment but an X display.
if [ "$compositor" = sway ] || [ "$compositor" = labwc ] || [ "$compositor" = wayfire ]; then
    "start_$compositor" first
    wayland_display=$(client_socket first)
    # wayvnc is a client of the session's own and reads only this empty
    # configuration; its socket is in the work directory, which only this run uses.
    : >"$workdir/wayvnc.conf"
    vnc_socket="$state/vnc"
    "${session_env[@]}" WAYLAND_DISPLAY="$runtime/$(sed -n 1p "$state/names-first")" "${as_user[@]}" \
        wayvnc --config="$workdir/wayvnc.conf" --unix-socket "$vnc_socket" >"$workdir/wayvnc.log" 2>&1 &
    vnc_pid=$!
    own_process "$vnc_pid"
    wait_for --while "$vnc_pid" --log "$workdir/wayvnc.log" 10 "wayvnc did not start" test -S "$vnc_socket"
    second_display="" second_swaysock=""
    if [ $second = yes ]; then
        start_sway second
        second_display=$(client_socket second)
        second_swaysock=$(sed -n 2p "$state/names-second")
    fi
    # dbus-run-session: a session bus of the command's own, as a desktop session has.
    env -u DISPLAY HOME="$client_home" XDG_RUNTIME_DIR="$client_runtime" WAYLAND_DISPLAY="$wayland_display" \
        UBEX_COMPOSITOR="$compositor" SWAYSOCK="$(sed -n 2p "$state/names-first")" UBEX_VNC_SOCKET="$vnc_socket" \
        UBEX_SECOND_WAYLAND_DISPLAY="$second_display" UBEX_SECOND_SWAYSOCK="$second_swaysock" \
        dbus-run-session -- "$@"
else
    # The bus starts no service on demand, so nothing of the machine's comes along.
    private_session_bus "$workdir" --config-file="$top/support/dbus/session-bus.conf"
    desktop_env=("${session_env[@]}" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
        XDG_CACHE_HOME="$home/.cache" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$workdir/no-system-bus"
        DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS")
    case $compositor in kwin) start_kwin ;; mutter) start_mutter ;; esac
    env -u DISPLAY -u SWAYSOCK -u UBEX_VNC_SOCKET HOME="$client_home" XDG_RUNTIME_DIR="$client_runtime" \
        WAYLAND_DISPLAY="$runtime/$socket_name" UBEX_COMPOSITOR="$compositor" \
        UBEX_COMPOSITOR_LOG="$compositor_log" DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" "$@"
fi
