# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# Sourced by the support, benchmark and test scripts, so that each of them
# ends what it started and waits for what it starts in one way.
#
# At its exit, whatever way it ends, a script that sourced this
#   1. ends the processes it handed to own_process, the last started first,
#      and waits for each: only those, by their process id;
#   2. runs the functions it handed to at_exit, the last given first;
#   3. removes the directories it handed to remove_at_exit, but never through
#      a mount that is still there, and none of them when a function of 2.
#      failed: what it could not end may still be using them.
# The script keeps its exit status; INT, TERM and HUP end it with 130.

ubex_me=${0##*/}
ubex_pids=()
ubex_exit_functions=()
ubex_exit_dirs=()

# own_process PID: PID, started by this script, is ended at its exit.
own_process() {
    ubex_pids+=("$1")
}

# end_process PID: ends PID now, waits for it and forgets it. Its status
# says nothing (it ends by our signal), so it is not passed on.
end_process() {
    local pid=$1 i
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    for i in "${!ubex_pids[@]}"; do
        [ "${ubex_pids[i]}" != "$pid" ] || unset 'ubex_pids[i]'
    done
    ubex_pids=("${ubex_pids[@]}")
}

# at_exit FUNCTION: runs FUNCTION at exit, after the owned processes ended.
at_exit() {
    ubex_exit_functions+=("$1")
}

# remove_at_exit DIR: removes DIR at exit (see remove_tree).
remove_at_exit() {
    ubex_exit_dirs+=("$1")
}

# remove_tree DIR: removes DIR, but never through a mount that is still
# there (rm would delete what the mount shows, not what DIR holds); then it
# says so, leaves DIR in place and fails.
remove_tree() {
    local dir=$1 real target
    [ -n "$dir" ] || return 0
    [ -e "$dir" ] || [ -L "$dir" ] || return 0
    real=$(realpath -e -- "$dir")
    while IFS= read -r target; do
        case $target in
            "$real" | "$real"/*)
                echo "$ubex_me: still mounted under $dir, left in place" >&2
                return 1
                ;;
        esac
    done < <(findmnt -rn -o TARGET)
    rm -rf -- "$dir"
}

# wait_for [--while PID] [--log FILE] SECONDS FAILURE COMMAND [ARG...]
# Runs COMMAND, in this shell (so it may set variables), until it succeeds.
# Gives up when SECONDS (whole seconds) have passed, or, with --while, as
# soon as the process PID has ended: then it prints "FAILURE within
# SECONDS s" or "FAILURE: it ended", then FILE, and fails.
wait_for() {
    local pid="" log=""
    while [ $# -gt 0 ]; do
        case $1 in
            --while) pid=$2; shift 2 ;;
            --log) log=$2; shift 2 ;;
            *) break ;;
        esac
    done
    local seconds=$1 failure=$2
    shift 2
    # Microseconds; the locale may write the decimal point as a comma.
    local now=${EPOCHREALTIME//[!0-9]/}
    local deadline=$((now + seconds * 1000000))
    while :; do
        "$@" && return 0
        if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
            # What it did just before it ended may have been the awaited.
            "$@" && return 0
            echo "$ubex_me: $failure: it ended" >&2
            break
        fi
        now=${EPOCHREALTIME//[!0-9]/}
        if [ "$now" -ge "$deadline" ]; then
            echo "$ubex_me: $failure within ${seconds}s" >&2
            break
        fi
        sleep 0.05
    done
    if [ -n "$log" ] && [ -f "$log" ]; then
        cat "$log" >&2
    fi
    return 1
}

# private_session_bus DIR [DBUS-DAEMON-OPTION...]: starts a session bus of
# the script's own on the socket DIR/bus, waits until it listens and sets
# (not exports) DBUS_SESSION_BUS_ADDRESS. The options choose its
# configuration; without any, the machine's session bus configuration.
private_session_bus() {
    local dir=$1 pid
    shift
    [ $# -gt 0 ] || set -- --session
    dbus-daemon "$@" --nofork --nopidfile --address="unix:path=$dir/bus" \
        --print-address=3 3>"$dir/bus-address" >"$dir/bus.log" 2>&1 &
    pid=$!
    own_process "$pid"
    wait_for --while "$pid" --log "$dir/bus.log" 10 "the session bus did not start" \
        test -s "$dir/bus-address"
    # The caller's to use or export.
    # shellcheck disable=SC2034
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$dir/bus-address")
}

# script_help: prints the script's header comment, from below its licence
# lines to its first line of code: its purpose, usage, options and what it
# installs. Each entry point's --help.
script_help() {
    sed -n '/^# SPDX-License-Identifier/,/^[^#]/{/^#/p}' "$0" | sed '1d; s/^# \{0,1\}//'
}

# usage_error MESSAGE: a command line the script does not take; says so on
# standard error and ends with status 2.
usage_error() {
    echo "$ubex_me: $*; $ubex_me --help says what it takes" >&2
    exit 2
}

# no_options ARG...: for a script that takes no options of its own (other
# than those that the pattern ubex_allowed_options matches, where the
# script sets it): --help prints the help and ends, any other option is
# refused.
no_options() {
    local argument
    for argument in "$@"; do
        case $argument in
            --help | -h) script_help; exit 0 ;;
            -*)
                if [ -z "${ubex_allowed_options:-}" ]; then
                    usage_error "unknown option $argument"
                fi
                # The pattern is meant to match as a pattern.
                # shellcheck disable=SC2053
                [[ $argument == $ubex_allowed_options ]] || usage_error "unknown option $argument" ;;
        esac
    done
}

# stamp MESSAGE: a progress line with the seconds since the script started.
stamp() {
    echo "== [${SECONDS}s] $*"
}

# fail MESSAGE: says what went wrong, with the script's name, and ends it.
fail() {
    echo "$ubex_me: $*" >&2
    exit 1
}

ubex_on_exit() {
    local status=$? i keep=no
    set +e
    for ((i = ${#ubex_pids[@]} - 1; i >= 0; i--)); do
        kill "${ubex_pids[i]}" 2>/dev/null
        wait "${ubex_pids[i]}" 2>/dev/null
    done
    for ((i = ${#ubex_exit_functions[@]} - 1; i >= 0; i--)); do
        "${ubex_exit_functions[i]}" || keep=yes
    done
    if [ $keep = no ]; then
        for ((i = ${#ubex_exit_dirs[@]} - 1; i >= 0; i--)); do
            remove_tree "${ubex_exit_dirs[i]}"
        done
    fi
    exit "$status"
}
trap ubex_on_exit EXIT
trap 'exit 130' INT TERM HUP
