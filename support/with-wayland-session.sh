#!/usr/bin/env bash
# Runs a command in a private headless Wayland session, then ends it.
#   with-wayland-session.sh [--second] COMMAND [ARG...]
#
# The session: sway on a headless output of 1280x800 with a private
# configuration, and wayvnc, which turns RFB pointer and key events from the
# unix socket $UBEX_VNC_SOCKET into a virtual pointer and keyboard (a headless
# seat has neither). The command gets WAYLAND_DISPLAY as the socket's full
# path in its XDG_RUNTIME_DIR, and SWAYSOCK for swaymsg. --second starts
# another compositor in the same directory, for the same user, and names its
# socket in UBEX_SECOND_WAYLAND_DISPLAY and its IPC socket in
# UBEX_SECOND_SWAYSOCK.
#
# sway does not run as root. Run by root (as CI is), the session runs as
# nobody, in a runtime directory and with a home of its own that only nobody
# can enter, and the command stays root: root reaches nobody's sockets, while
# nobody could not reach a build in root's own folders. The command gets a
# runtime directory of root's own, which Qt wants for a root process, with
# links to the compositors' sockets under their names, so that a socket's
# name and its full path there name the same compositor as in a session.
set -eu
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$(dirname "$0")/lib/common.sh"

second=no
if [ "${1:-}" = --second ]; then
    second=yes
    shift
fi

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
if [ "$(id -u)" -eq 0 ]; then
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
output HEADLESS-1 resolution 1280x800 position 0 0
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

# The command's own process, not exec'd: the exit trap must still end the
# session when it returns. dbus-run-session gives it a session bus of its
# own, as a desktop session has. Everything else of the caller's environment
# goes along; an X display does not.
status=0
env -u DISPLAY HOME="$client_home" XDG_RUNTIME_DIR="$client_runtime" WAYLAND_DISPLAY="$wayland_display" \
    SWAYSOCK="$swaysock" UBEX_VNC_SOCKET="$vnc_socket" \
    UBEX_SECOND_WAYLAND_DISPLAY="$second_display" UBEX_SECOND_SWAYSOCK="$second_swaysock" \
    dbus-run-session -- "$@" || status=$?
exit $status
