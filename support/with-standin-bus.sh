#!/usr/bin/env bash
# Runs a command against a private system bus on which the stand-in host
# manager and software-properties services answer, then ends both.
#   with-standin-bus.sh PEERS-PROGRAM COMMAND [ARG...]
# The calls the services receive are printed as they arrive.
set -eu
peers_program=$1
shift
top=$(cd "$(dirname "$0")/.." && pwd)

workdir=$(mktemp -d "${TMPDIR:-/tmp}/standin-bus.XXXXXX")
bus_pid=""
peers_pid=""
cleanup() {
    # Only what this script started, by its process id. Whatever they exit
    # with, every one of them is ended.
    set +e
    if [ -n "$peers_pid" ]; then kill "$peers_pid" 2>/dev/null; wait "$peers_pid" 2>/dev/null; fi
    if [ -n "$bus_pid" ]; then kill "$bus_pid" 2>/dev/null; wait "$bus_pid" 2>/dev/null; fi
    rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

address="unix:path=$workdir/system_bus_socket"
dbus-daemon --nofork --config-file="$top/support/dbus/system-bus.conf" --address="$address" \
    --print-address=1 >"$workdir/address" 2>"$workdir/bus.log" &
bus_pid=$!
for _ in $(seq 1 100); do
    [ -s "$workdir/address" ] && break
    kill -0 "$bus_pid" 2>/dev/null || { cat "$workdir/bus.log" >&2; exit 1; }
    sleep 0.05
done
export DBUS_SYSTEM_BUS_ADDRESS="$address"

mkfifo "$workdir/peers.out"
"$peers_program" >"$workdir/peers.out" &
peers_pid=$!
exec 3<"$workdir/peers.out"
read -r -t 10 line <&3 && [ "$line" = ready ] || { echo "the stand-in services did not start" >&2; exit 1; }
# From now on, say what the services are asked.
sed -u 's/^/[stand-in service] /' <&3 >&2 &
exec 3<&-

"$@"
