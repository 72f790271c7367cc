# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# Sourced (after common.sh, with $top set) by support/run-tests-debian13.sh,
# which works in the cached Debian 13 root.
#
# The root with every package of the suite installed is kept under
# $UBEX_CACHE_DIR (default /var/cache/varnel-ubex), keyed by the package list
# and the sources, and never written by a run: each run gets an overlay (or a
# copy) of it in a directory of its own under /var/tmp, removed at the end.
# Everything that runs in the root runs in private mount and PID namespaces,
# so its mounts and processes end with the run whatever way it ends.
# MIRROR overrides the Debian mirror taken from this machine's apt sources.
#
#   debian13_root REFRESH       finds or builds the root (anew with REFRESH
#                               yes); sets debian13_base
#   debian13_run                makes the run's directory; sets debian13_run_dir,
#                               whose src/ takes the tree to mount at /src
#   debian13_in_root_script SCRIPT [ARG...]
#                               runs support/in-root/SCRIPT in the run's root

: "${top:?debian13.sh needs top set to the top folder of the checkout}"
# shellcheck source-path=SCRIPTDIR source=../debian-mirror.sh
. "$top/support/debian-mirror.sh"

# Both Qt builds' packages always: one cached root serves every use.
debian13_deps=(--codename trixie --qt6 --docs --no-fuzzers)
debian13_cache=${UBEX_CACHE_DIR:-/var/cache/varnel-ubex}
debian13_base=""
debian13_run_dir=""
debian13_building=""

# Runs "$@" as the first process of new mount and PID namespaces: whatever
# it mounts is gone with it, and when it ends the kernel ends every other
# process in there. In the background, so that a signal to the script
# reaches its trap at once rather than after the command. The namespaces
# keep the locks on the base (9) and the run's directory (8) for as long as
# they live, even should the script be killed outright.
debian13_ns_pid=""
debian13_in_namespaces() {
    local status=0
    unshare --mount --propagation private --pid --fork --kill-child -- "$@" 7>&- &
    debian13_ns_pid=$!
    wait "$debian13_ns_pid" || status=$?
    debian13_ns_pid=""
    return $status
}
# shellcheck disable=SC2317  # called at exit, through at_exit
debian13_end_namespaces() {
    [ -n "$debian13_ns_pid" ] || return 0
    local init
    # unshare's only child is the namespace's first process; unshare's end
    # kills it (--kill-child), and the kernel everything else in there.
    init=$(cat "/proc/$debian13_ns_pid/task/$debian13_ns_pid/children" 2>/dev/null || true)
    kill -KILL "$debian13_ns_pid" 2>/dev/null
    wait "$debian13_ns_pid" 2>/dev/null
    debian13_ns_pid=""
    # The first process goes last, so once it is gone the mounts are too.
    [ -n "$init" ] || return 0
    init_ended() { ! kill -0 "$init" 2>/dev/null; }
    wait_for 30 "the namespaces' first process ($init) did not end" init_ended
}
# Their mounts are not visible from here: while they may live, common.sh
# removes nothing of this run (a failing exit function keeps the directories).
at_exit debian13_end_namespaces

# Runs "$@" in the root $1, as the namespaces' first process.
debian13_in_root() {
    debian13_in_namespaces "$top/support/in-root/in-root.sh" "$@"
}
# The scripts that run in the root go in as their text: the root does not
# see this checkout, and the tree it works on may be another commit.
debian13_in_root_at() {
    local root=$1 script=$2
    shift 2
    debian13_in_root "$root" /bin/bash -c "$(cat "$top/support/in-root/$script")" "${script%.sh}" "$@"
}
debian13_in_root_script() {
    debian13_in_root_at "$debian13_run_dir/root" "$@"
}

debian13_make_base() {
    local mirror=$1 sources=$2 dir old lines
    # Nobody builds or removes a base while this holds the lock exclusively,
    # so what is left of another build is a leftover.
    for dir in "$debian13_cache"/building.*; do
        [ -e "$dir" ] && remove_tree "$dir"
    done
    debian13_building=$(mktemp -d "$debian13_cache/building.XXXXXX")
    remove_at_exit "$debian13_building"
    stamp "mmdebstrap --variant=minbase trixie from $mirror"
    # dpkg need not sync every file it unpacks in a root that a failed build
    # would be made again (as in the chroots of Debian's build tools).
    mapfile -t lines <<<"$sources"
    debian13_in_namespaces mmdebstrap --variant=minbase --mode=root --dpkgopt=force-unsafe-io \
        trixie "$debian13_building/root" "${lines[@]}" \
        >"$debian13_building/mmdebstrap.log" 2>&1 || { tail -n 30 "$debian13_building/mmdebstrap.log" >&2; exit 1; }
    cp /etc/resolv.conf "$debian13_building/root/etc/resolv.conf"
    cp "$top/support/install-deps.sh" "$debian13_building/root/root/install-deps.sh"
    stamp "installing the suite's packages for Qt 5 and Qt 6"
    debian13_in_root_at "$debian13_building/root" install.sh "${debian13_deps[@]}" \
        >"$debian13_building/install.log" 2>&1 || { tail -n 30 "$debian13_building/install.log" >&2; exit 1; }
    for old in "$debian13_cache"/debian13-*; do
        [ -e "$old" ] && [ "$old" != "$debian13_base" ] && remove_tree "$old"
    done
    remove_tree "$debian13_base"
    mv "$debian13_building/root" "$debian13_base"
    remove_tree "$debian13_building"
    debian13_building=""
}

debian13_root() {
    local refresh=$1 mirror packages sources key
    # The first bookworm source of this machine.
    mirror=${MIRROR:-$(find_mirror | head -n 1)}
    [ -n "$mirror" ] || fail "no bookworm mirror in /etc/apt; set MIRROR"
    packages=$("$top/support/install-deps.sh" "${debian13_deps[@]}" --list)
    sources="deb $mirror trixie main
deb $mirror trixie-updates main"
    key=$(printf 'mmdebstrap --variant=minbase trixie\n%s\n%s\n' "$sources" "$packages" | sha256sum | cut -c1-16)
    debian13_base=$debian13_cache/debian13-$key
    mkdir -p "$debian13_cache"

    # Runs share the base (shared lock); building or removing one takes it alone.
    exec 9>"$debian13_cache/lock"
    flock -s 9
    if [ "$refresh" = yes ] || [ ! -d "$debian13_base" ]; then
        flock -x 9
        if [ "$refresh" = yes ] || [ ! -d "$debian13_base" ]; then
            debian13_make_base "$mirror" "$sources"
        fi
        flock -s 9
    fi
    stamp "Debian 13 root: $debian13_base"
}

debian13_run() {
    local dir
    # Each run holds the lock in its own directory while it lives; a
    # directory whose lock is free was left by a run that was killed
    # outright, and goes. Sweeping and making a directory happen under one
    # lock, so that no sweep sees a directory before its run has locked it.
    exec 7>"$debian13_cache/runs.lock"
    flock -x 7
    for dir in /var/tmp/varnel-ubex-debian13.*; do
        [ -d "$dir" ] || continue
        if exec 8>>"$dir/lock" && flock -n -x 8; then
            exec 8>&-
            remove_tree "$dir" || true
        fi
        exec 8>&-
    done
    debian13_run_dir=$(mktemp -d /var/tmp/varnel-ubex-debian13.XXXXXX)
    remove_at_exit "$debian13_run_dir"
    exec 8>"$debian13_run_dir/lock"
    flock -x 8
    exec 7>&-
    mkdir -m 755 "$debian13_run_dir/src" "$debian13_run_dir/root"

    # A run never writes into the base: an overlay keeps its changes apart,
    # and where overlays cannot be mounted, a copy does.
    modprobe overlay 2>/dev/null || true
    if grep -qw overlay /proc/filesystems; then
        mkdir -m 755 "$debian13_run_dir/upper" "$debian13_run_dir/work"
        export ROOT_LOWER=$debian13_base ROOT_UPPER=$debian13_run_dir/upper ROOT_WORK=$debian13_run_dir/work
    else
        cp -a --reflink=auto "$debian13_base/." "$debian13_run_dir/root/"
    fi
    export ROOT_SRC=$debian13_run_dir/src
}
