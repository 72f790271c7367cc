#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Runs a command against a private system bus on which the stand-in host
# manager and software-properties services answer, then ends both; the calls
# they receive are printed as they arrive.
#   with-standin-bus.sh PEERS-PROGRAM COMMAND [ARG...]
# PEERS-PROGRAM is the built build/support/peers/ubex-standin-peers.
# Installs nothing (install-deps.sh does).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$top/support/lib/common.sh"
case ${1:-} in
    --help | -h) script_help; exit 0 ;;
    -*) usage_error "unknown option $1" ;;
esac
[ $# -ge 2 ] || usage_error "needs PEERS-PROGRAM and COMMAND"
peers_program=$1
shift

workdir=$(mktemp -d "${TMPDIR:-/tmp}/standin-bus.XXXXXX")
remove_at_exit "$workdir"

address="unix:path=$workdir/system_bus_socket"
dbus-daemon --nofork --config-file="$top/support/dbus/system-bus.conf" --address="$address" \
    --print-address=1 >"$workdir/address" 2>"$workdir/bus.log" &
bus_pid=$!
own_process "$bus_pid"
# It prints the address once it listens.
wait_for --while "$bus_pid" --log "$workdir/bus.log" 10 "the private system bus did not start" test -s "$workdir/address"
export DBUS_SYSTEM_BUS_ADDRESS="$address"

mkfifo "$workdir/peers.out"
"$peers_program" >"$workdir/peers.out" &
own_process "$!"
exec 3<"$workdir/peers.out"
{ read -r -t 10 line <&3 && [ "$line" = ready ]; } || fail "the stand-in services did not start"
# From now on, say what the services are asked. Not an owned process: it
# ends when the services do, after it has passed on their last words.
sed -u 's/^/[stand-in service] /' <&3 >&2 &
exec 3<&-

"$@"
