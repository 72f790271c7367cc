# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# Sourced (after common.sh) by the package scripts: the systems that
# Debian's tools start from. One tarball of each release and kind, made by
# mmdebstrap and kept under $UBEX_CACHE_DIR (default /var/cache/varnel-ubex),
# keyed by the release, the kind, the sources and the packages:
#   minbase  the systems that the packages are installed on
#   buildd   the chroots that sbuild builds in
#   suite    minbase with every package of the whole test suite for both
#            Qts, the testbed of support/run-tests-debian13.sh
# Nobody writes them; one whose key changed is replaced, the others stay.
# MIRROR overrides the Debian mirror taken from this machine's apt sources.
#
#   minbase_tarball SUITE [KIND]  finds or makes the tarball (KIND minbase by
#                                 default); sets minbase_tarball,
#                                 minbase_sources (its sources.list) and
#                                 minbase_mirror
#   minbase_make ...              makes a system of the release (below)

: "${top:?minbase.sh needs top set to the top folder of the checkout}"

# The scripts keep their locks here too, from the start.
minbase_cache=${UBEX_CACHE_DIR:-/var/cache/varnel-ubex}
mkdir -p "$minbase_cache"
minbase_tarball=""
minbase_sources=""
minbase_mirror=""

# These systems live for one test: dpkg need not sync every file it unpacks
# (as in the chroots that Debian's build and test tools make).
minbase_dpkg_config=force-unsafe-io

minbase_tarball() {
    local suite=$1 kind=${2:-minbase} variant=minbase packages="" format=tar.gz mirror key building lock
    local options=()
    case $kind in
        # sbuild unpacks its chroot as an unprivileged user, who can make no
        # device nodes; it mounts /dev itself.
        buildd) variant=buildd; options+=(--skip=output/mknod) ;;
        # Unpacked for every run, and over ten times the others' size:
        # uncompressed, which unpacks in a fraction of the time.
        suite)
            packages=$("$top/support/install-deps.sh" --codename "$suite" --qt6 --docs --no-fuzzers --list)
            options+=(--include="$(tr '\n' , <<<"$packages")")
            format=tar ;;
    esac
    # This machine's Debian 12 archive, which has Debian 13 too.
    # shellcheck disable=SC2016  # apt's field, not the shell's
    mirror=${MIRROR:-$(apt-get indextargets --format '$(REPO_URI)' 'RELEASE: bookworm' | head -n 1)}
    mirror=${mirror%/}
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
    key=$(printf 'mmdebstrap --variant=%s %s\n%s\n%s\n%s\n' "$variant" "$suite" "$minbase_sources" \
        "$minbase_dpkg_config" "$packages" | sha256sum | cut -c1-16)
    minbase_tarball=$minbase_cache/$kind-$suite-$key.$format

    # Users share a tarball as long as they live; making one takes the lock
    # alone. Each kind has a lock (and descriptor) of its own.
    exec {lock}>"$minbase_cache/$kind-$suite.lock"
    flock -s "$lock"
    [ -f "$minbase_tarball" ] && { stamp "$kind $suite: $minbase_tarball"; return 0; }
    flock -x "$lock"
    if [ ! -f "$minbase_tarball" ]; then
        building=$(mktemp -d "$minbase_cache/building-$kind.XXXXXX")
        remove_at_exit "$building"
        stamp "mmdebstrap --variant=$variant $suite from $mirror"
        minbase_make "$suite" "$variant" "$building/root.$format" "${options[@]}" || exit 1
        rm -f "$minbase_cache/$kind-$suite"-*.tar*
        mv "$building/root.$format" "$minbase_tarball"
        remove_tree "$building"
    fi
    flock -s "$lock"
    stamp "$kind $suite: $minbase_tarball"
}

# minbase_make SUITE VARIANT TARGET [MMDEBSTRAP-OPTION...]: a system of SUITE
# with its updates (minbase_sources) in TARGET, a tarball or a folder, its
# log in TARGET.log; in namespaces of its own, so that its mounts end with it.
minbase_make() {
    local suite=$1 variant=$2 target=$3 lines
    shift 3
    mapfile -t lines <<<"$minbase_sources"
    unshare --mount --propagation private --pid --fork --kill-child -- \
        mmdebstrap --variant="$variant" --mode=root --dpkgopt="$minbase_dpkg_config" "$@" \
        "$suite" "$target" "${lines[@]}" >"$target.log" 2>&1 || { tail -n 30 "$target.log" >&2; return 1; }
}
