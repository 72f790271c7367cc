# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# Sourced (after common.sh) by support/check-debian.sh: the minimal systems
# that the packages are installed on. One tarball of each release, made by
# mmdebstrap --variant=minbase and kept under $UBEX_CACHE_DIR (default
# /var/cache/varnel-ubex), keyed by the release and its sources; piuparts and
# autopkgtest take it as their base, and never write it. A tarball of a
# release whose key changed is replaced; those of the other release stay.
# MIRROR overrides the Debian mirror taken from this machine's apt sources.
#
#   minbase_tarball SUITE      finds or makes the tarball; sets minbase_tarball
#                              minbase_sources (its sources.list) and
#                              minbase_mirror

: "${top:?minbase.sh needs top set to the top folder of the checkout}"
# shellcheck source-path=SCRIPTDIR source=../debian-mirror.sh
. "$top/support/debian-mirror.sh"

minbase_cache=${UBEX_CACHE_DIR:-/var/cache/varnel-ubex}
minbase_tarball=""
minbase_sources=""
minbase_mirror=""

# These systems live for one test: dpkg need not sync every file it unpacks
# (as in the chroots that Debian's build and test tools make).
minbase_dpkg_config=force-unsafe-io

minbase_tarball() {
    local suite=$1 mirror key building lines
    mirror=${MIRROR:-$(find_mirror | head -n 1)}
    [ -n "$mirror" ] || fail "no bookworm mirror in /etc/apt; set MIRROR"
    # shellcheck disable=SC2034  # read by the scripts that source this
    minbase_mirror=$mirror
    # The release with its updates and, where the mirror's layout tells where
    # they are, its security updates: what a Debian system has.
    minbase_sources="deb $mirror $suite main
deb $mirror $suite-updates main"
    case $mirror in
        */debian | */debian/) minbase_sources+="
deb ${mirror%/}-security $suite-security main" ;;
    esac
    key=$(printf 'mmdebstrap --variant=minbase %s\n%s\n%s\n' "$suite" "$minbase_sources" "$minbase_dpkg_config" \
        | sha256sum | cut -c1-16)
    minbase_tarball=$minbase_cache/minbase-$suite-$key.tar.gz
    mkdir -p "$minbase_cache"

    # Users share a tarball; making one takes the lock alone.
    exec 6>"$minbase_cache/minbase-$suite.lock"
    flock -s 6
    [ -f "$minbase_tarball" ] && { stamp "minimal $suite: $minbase_tarball"; return 0; }
    flock -x 6
    if [ ! -f "$minbase_tarball" ]; then
        building=$(mktemp -d "$minbase_cache/building-minbase.XXXXXX")
        remove_at_exit "$building"
        stamp "mmdebstrap --variant=minbase $suite from $mirror"
        # In namespaces of its own, so that the mounts it makes end with it
        # whatever way it ends. The release's updates are in the system from
        # the start: a testbed has none left to upgrade.
        mapfile -t lines <<<"$minbase_sources"
        unshare --mount --propagation private --pid --fork --kill-child -- \
            mmdebstrap --variant=minbase --mode=root --dpkgopt="$minbase_dpkg_config" \
            "$suite" "$building/root.tar.gz" "${lines[@]}" \
            >"$building/mmdebstrap.log" 2>&1 || { tail -n 30 "$building/mmdebstrap.log" >&2; exit 1; }
        rm -f "$minbase_cache/minbase-$suite"-*.tar.gz
        mv "$building/root.tar.gz" "$minbase_tarball"
        remove_tree "$building"
    fi
    flock -s 6
    stamp "minimal $suite: $minbase_tarball"
}
