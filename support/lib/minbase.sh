# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# Sourced (after common.sh) by support/check-debian.sh and
# support/build-package.sh: the systems that Debian's tools start from. One
# tarball of each release and kind, made by mmdebstrap and kept under
# $UBEX_CACHE_DIR (default /var/cache/varnel-ubex), keyed by the release, the
# kind and the sources: --variant=minbase for the systems that the packages
# are installed on (piuparts, autopkgtest), --variant=buildd for the chroots
# that sbuild builds in. Nobody writes them; one whose key changed is
# replaced, the others stay.
# MIRROR overrides the Debian mirror taken from this machine's apt sources.
#
#   minbase_tarball SUITE [VARIANT]  finds or makes the tarball (VARIANT
#                              minbase by default); sets minbase_tarball,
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
    local suite=$1 variant=${2:-minbase} mirror key building lines lock options=()
    # sbuild unpacks its chroot as an unprivileged user, who can make no
    # device nodes; it mounts /dev itself.
    [ "$variant" = buildd ] && options+=(--skip=output/mknod)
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
    key=$(printf 'mmdebstrap --variant=%s %s\n%s\n%s\n' "$variant" "$suite" "$minbase_sources" \
        "$minbase_dpkg_config" | sha256sum | cut -c1-16)
    minbase_tarball=$minbase_cache/$variant-$suite-$key.tar.gz
    mkdir -p "$minbase_cache"

    # Users share a tarball as long as they live; making one takes the lock
    # alone. Each kind has a lock (and descriptor) of its own.
    exec {lock}>"$minbase_cache/$variant-$suite.lock"
    flock -s "$lock"
    [ -f "$minbase_tarball" ] && { stamp "$variant $suite: $minbase_tarball"; return 0; }
    flock -x "$lock"
    if [ ! -f "$minbase_tarball" ]; then
        building=$(mktemp -d "$minbase_cache/building-$variant.XXXXXX")
        remove_at_exit "$building"
        stamp "mmdebstrap --variant=$variant $suite from $mirror"
        # In namespaces of its own, so that the mounts it makes end with it
        # whatever way it ends. The release's updates are in the system from
        # the start: a testbed has none left to upgrade.
        mapfile -t lines <<<"$minbase_sources"
        unshare --mount --propagation private --pid --fork --kill-child -- \
            mmdebstrap --variant="$variant" --mode=root --dpkgopt="$minbase_dpkg_config" "${options[@]}" \
            "$suite" "$building/root.tar.gz" "${lines[@]}" \
            >"$building/mmdebstrap.log" 2>&1 || { tail -n 30 "$building/mmdebstrap.log" >&2; exit 1; }
        rm -f "$minbase_cache/$variant-$suite"-*.tar.gz
        mv "$building/root.tar.gz" "$minbase_tarball"
        remove_tree "$building"
    fi
    flock -s "$lock"
    stamp "$variant $suite: $minbase_tarball"
}
