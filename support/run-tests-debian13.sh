#!/usr/bin/env bash
# Runs the whole test suite on Debian 13 from a Debian 12 machine: a minimal
# Debian 13 root (debootstrap), the suite's packages for Qt 5 and Qt 6 in it,
# and inside it the same build and CTest run as support/run-tests.sh, then
# the reference documentation as support/build-docs.sh makes it, once for
# each Qt.
#
#   support/run-tests-debian13.sh [--qt 5|6|both] [--ref REF] [--refresh]
#
# --qt       which Qt builds to test (default both)
# --ref      tests a committed tree (git archive REF) instead of the working
#            tree (its tracked and untracked files, nothing that git ignores)
# --refresh  builds the cached root anew even when it is current
#
# Needs root (debootstrap, namespaces, chroot) and the Debian mirror for the
# first run. The root with every package installed is kept under
# $UBEX_CACHE_DIR (default /var/cache/varnel-ubex), keyed by the package list
# and the sources, and never written by a run: each run gets an overlay (or a
# copy) of it in a directory of its own under /var/tmp, removed at the end.
# Everything that runs in the root runs in private mount and PID namespaces,
# so its mounts and processes end with the run whatever way it ends.
# MIRROR overrides the Debian mirror taken from this machine's apt sources.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$top/support/lib/common.sh"
[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, namespaces, chroot)"

qts=(5 6)
ref=""
refresh=no
while [ $# -gt 0 ]; do
    case $1 in
        --qt)
            case ${2:-} in
                5 | 6) qts=("$2") ;;
                both) qts=(5 6) ;;
                *) echo "$ubex_me: --qt takes 5, 6 or both" >&2; exit 2 ;;
            esac
            shift ;;
        --ref) ref=${2:?--ref needs a commit}; shift ;;
        --refresh) refresh=yes ;;
        *) echo "$ubex_me: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done

"$top/support/install-deps.sh" --packaging

# The first bookworm source of this machine.
# shellcheck source-path=SCRIPTDIR source=debian-mirror.sh
. "$top/support/debian-mirror.sh"
mirror=${MIRROR:-$(find_mirror | head -n 1)}
[ -n "$mirror" ] || fail "no bookworm mirror in /etc/apt; set MIRROR"

# Both Qt builds' packages always: one cached root serves every --qt choice.
deps=(--codename trixie --qt6 --docs --no-fuzzers)
packages=$("$top/support/install-deps.sh" "${deps[@]}" --list)
sources="deb $mirror trixie main
deb $mirror trixie-updates main"
key=$(printf 'debootstrap --variant=minbase trixie\n%s\n%s\n' "$sources" "$packages" | sha256sum | cut -c1-16)

cache=${UBEX_CACHE_DIR:-/var/cache/varnel-ubex}
base=$cache/debian13-$key
mkdir -p "$cache"

# Runs "$@" as the first process of new mount and PID namespaces: whatever
# it mounts is gone with it, and when it ends the kernel ends every other
# process in there. In the background, so that a signal to this script
# reaches its trap at once rather than after the command. The namespaces
# keep the locks on the base (9) and the run's directory (8) for as long as
# they live, even should this script be killed outright.
ns_pid=""
in_namespaces() {
    local status=0
    unshare --mount --propagation private --pid --fork --kill-child -- "$@" 7>&- &
    ns_pid=$!
    wait "$ns_pid" || status=$?
    ns_pid=""
    return $status
}
# shellcheck disable=SC2317  # called at exit, through at_exit
end_namespaces() {
    [ -n "$ns_pid" ] || return 0
    local init
    # unshare's only child is the namespace's first process; unshare's end
    # kills it (--kill-child), and the kernel everything else in there.
    init=$(cat "/proc/$ns_pid/task/$ns_pid/children" 2>/dev/null || true)
    kill -KILL "$ns_pid" 2>/dev/null
    wait "$ns_pid" 2>/dev/null
    ns_pid=""
    # The first process goes last, so once it is gone the mounts are too.
    [ -n "$init" ] || return 0
    init_ended() { ! kill -0 "$init" 2>/dev/null; }
    wait_for 30 "the namespaces' first process ($init) did not end" init_ended
}
# Their mounts are not visible from here: while they may live, the helper
# removes nothing of this run (a failing exit function keeps the directories).
at_exit end_namespaces

building=""
run=""
# Runs "$@" in the root $1, as the namespaces' first process.
in_root() {
    in_namespaces "$top/support/debian13/in-root.sh" "$@"
}
# The scripts that run in the root go in as their text: the root does not
# see this checkout, and the tree it tests may be another commit (--ref).
in_root_script() {
    local root=$1 script=$2
    shift 2
    in_root "$root" /bin/bash -c "$(cat "$top/support/debian13/$script")" "${script%.sh}" "$@"
}

make_base() {
    # Nobody builds or removes a base while this holds the lock exclusively,
    # so what is left of another build is a leftover.
    local dir old
    for dir in "$cache"/building.*; do
        [ -e "$dir" ] && remove_tree "$dir"
    done
    building=$(mktemp -d "$cache/building.XXXXXX")
    remove_at_exit "$building"
    stamp "debootstrap --variant=minbase trixie from $mirror"
    in_namespaces debootstrap --variant=minbase trixie "$building/root" "$mirror" \
        >"$building/debootstrap.log" 2>&1 || { tail -n 30 "$building/debootstrap.log" >&2; exit 1; }
    printf '%s\n' "$sources" >"$building/root/etc/apt/sources.list"
    cp /etc/resolv.conf "$building/root/etc/resolv.conf"
    cp "$top/support/install-deps.sh" "$building/root/root/install-deps.sh"
    stamp "installing the suite's packages for Qt 5 and Qt 6"
    in_root_script "$building/root" install.sh "${deps[@]}" \
        >"$building/install.log" 2>&1 || { tail -n 30 "$building/install.log" >&2; exit 1; }
    for old in "$cache"/debian13-*; do
        [ -e "$old" ] && [ "$old" != "$base" ] && remove_tree "$old"
    done
    remove_tree "$base"
    mv "$building/root" "$base"
    remove_tree "$building"
    building=""
}

# Runs share the base (shared lock); building or removing one takes it alone.
exec 9>"$cache/lock"
flock -s 9
if [ $refresh = yes ] || [ ! -d "$base" ]; then
    flock -x 9
    if [ $refresh = yes ] || [ ! -d "$base" ]; then
        make_base
    fi
    flock -s 9
fi
stamp "Debian 13 root: $base"

# Each run holds the lock in its own directory while it lives; a directory
# whose lock is free was left by a run that was killed outright, and goes.
# Sweeping and making a directory happen under one lock, so that no sweep
# sees a directory before its run has locked it.
exec 7>"$cache/runs.lock"
flock -x 7
for dir in /var/tmp/varnel-ubex-debian13.*; do
    [ -d "$dir" ] || continue
    if exec 8>>"$dir/lock" && flock -n -x 8; then
        exec 8>&-
        remove_tree "$dir" || true
    fi
    exec 8>&-
done
run=$(mktemp -d /var/tmp/varnel-ubex-debian13.XXXXXX)
remove_at_exit "$run"
exec 8>"$run/lock"
flock -x 8
exec 7>&-
mkdir -m 755 "$run/src" "$run/root"
if [ -n "$ref" ]; then
    git -C "$top" archive "$ref" | tar -x -C "$run/src"
else
    # The working tree as git sees it: build directories and the like are
    # ignored, files deleted in the work tree are gone.
    (cd "$top" && git ls-files -z --cached --others --exclude-standard \
        | while IFS= read -r -d '' f; do [ -e "$f" ] || [ -L "$f" ] && printf '%s\0' "$f"; done \
        | tar -c --null -T - -f -) | tar -x -C "$run/src"
fi

# A run never writes into the base: an overlay keeps its changes apart, and
# where overlays cannot be mounted, a copy does.
modprobe overlay 2>/dev/null || true
if grep -qw overlay /proc/filesystems; then
    mkdir -m 755 "$run/upper" "$run/work"
    export ROOT_LOWER=$base ROOT_UPPER=$run/upper ROOT_WORK=$run/work
else
    cp -a --reflink=auto "$base/." "$run/root/"
fi
export ROOT_SRC=$run/src

stamp "building and testing with Qt ${qts[*]}"
status=0
in_root_script "$run/root" suite.sh "${qts[@]}" || status=$?

stamp "done (exit status $status)"
exit $status
