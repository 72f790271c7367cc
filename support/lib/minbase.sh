# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# Sourced (after common.sh) by the package scripts: the systems that
# Debian's tools start from. One tarball of each release and kind, made by
# mmdebstrap and kept under $UBEX_CACHE_DIR (default /var/cache/varnel-ubex),
# keyed by the release, the kind, the sources and the packages:
#   minbase  the systems that the packages are installed on
#   buildd   the chroots that sbuild builds in
#   suite    minbase with every package of the whole test suite for each
#            Qt the release has, which install-deps.sh chooses inside it
#            from the release's own archive: the testbed of
#            support/run-tests-testbed.sh
# Nobody writes them; one whose key changed is replaced, the others stay.
# MIRROR overrides the Debian mirror taken from this machine's apt sources.
#
#   minbase_tarball SUITE [KIND]  finds or makes the tarball (KIND minbase by
#                                 default); sets minbase_tarball,
#                                 minbase_sources (its sources.list) and
#                                 minbase_mirror
#   minbase_make ...              makes a system of the release (below)
#   minbase_subordinate_ids       gives root the subordinate ids that
#                                 sbuild's and autopkgtest's unshare modes
#                                 map a system's users onto

: "${top:?minbase.sh needs top set to the top folder of the checkout}"

# The scripts keep their locks here too, from the start.
minbase_cache=${UBEX_CACHE_DIR:-/var/cache/varnel-ubex}
mkdir -p "$minbase_cache"
minbase_tarball=""
minbase_sources=""
minbase_mirror=""
minbase_apt_options=()
declare -A minbase_expired_said

# These systems live for one test: dpkg need not sync every file it unpacks
# (as in the chroots that Debian's build and test tools make).
minbase_dpkg_config=force-unsafe-io

minbase_tarball() {
    local suite=$1 kind=${2:-minbase} variant=minbase packages="" format=tar.gz key building lock
    local options=()
    case $kind in
        # sbuild unpacks its chroot as an unprivileged user, who can make no
        # device nodes; it mounts /dev itself.
        buildd) variant=buildd; options+=(--skip=output/mknod) ;;
        # Unpacked for every run, and over ten times the others' size:
        # uncompressed, which unpacks in a fraction of the time.
        suite)
            # The release's own archive answers install-deps.sh's questions
            # (which clang, which Qts): it runs in the new system.
            packages="install-deps.sh $(sha256sum <"$top/support/install-deps.sh")"
            options+=(--customize-hook="upload $top/support/install-deps.sh /tmp/install-deps.sh"
                      --chrooted-customize-hook="bash /tmp/install-deps.sh --all-qts --docs --no-fuzzers")
            format=tar ;;
    esac
    minbase_find_sources "$suite"
    key=$(printf 'mmdebstrap --variant=%s %s\n%s\n%s\n%s\n%s\n' "$variant" "$suite" "$minbase_sources" \
        "$minbase_dpkg_config" "${minbase_apt_options[*]}" "$packages" | sha256sum | cut -c1-16)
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
        stamp "mmdebstrap --variant=$variant $suite from $minbase_mirror"
        minbase_make "$suite" "$variant" "$building/root.$format" "${options[@]}" || exit 1
        rm -f "$minbase_cache/$kind-$suite"-*.tar*
        mv "$building/root.$format" "$minbase_tarball"
        remove_tree "$building"
    fi
    flock -s "$lock"
    stamp "$kind $suite: $minbase_tarball"
}

# minbase_find_mirror: sets minbase_mirror, this machine's Debian mirror.
minbase_find_mirror() {
    # shellcheck disable=SC2016  # apt's field, not the shell's
    minbase_mirror=${MIRROR:-$(apt-get indextargets --format '$(REPO_URI)' 'LABEL: Debian' | head -n 1)}
    minbase_mirror=${minbase_mirror%/}
    [ -n "$minbase_mirror" ] || fail "no Debian mirror in /etc/apt; set MIRROR"
}

# minbase_find_sources SUITE: sets minbase_mirror, this machine's Debian
# mirror (every release is on it), and minbase_sources, what a Debian
# system of SUITE has: the release and, where the mirror has them, its
# updates and its security updates (unstable has neither); and
# minbase_apt_options, what apt in such a system needs told.
minbase_find_sources() {
    local suite=$1 mirror line security="" release until
    minbase_find_mirror
    mirror=$minbase_mirror
    # Where the mirror's layout tells where they are.
    case $mirror in */debian) security=$mirror-security ;; esac
    minbase_sources=""
    minbase_apt_options=()
    for line in "$mirror $suite" "$mirror $suite-updates" ${security:+"$security $suite-security"}; do
        release=$minbase_cache/probe-release.$$
        if /usr/lib/apt/apt-helper download-file "${line% *}/dists/${line#* }/InRelease" \
            "$release" >/dev/null 2>&1; then
            minbase_sources+="${minbase_sources:+$'\n'}deb $line main"
            # A mirror frozen on a day (a snapshot of the archive) serves
            # lists whose validity ended: apt refuses them unless told.
            # Their signatures are still checked.
            until=$(sed -n 's/^Valid-Until: //p' "$release")
            if [ -n "$until" ] && [ "$(date -d "$until" +%s)" -lt "$EPOCHSECONDS" ]; then
                [ ${#minbase_apt_options[@]} -gt 0 ] || [ "${minbase_expired_said[$suite]:-}" = yes ] \
                    || stamp "the mirror's $suite lists expired on $until (a frozen mirror?); read anyway" >&2
                minbase_expired_said[$suite]=yes
                minbase_apt_options=('Acquire::Check-Valid-Until "false"')
            fi
        elif [ "${line#* }" = "$suite" ]; then
            fail "the mirror $mirror has no release $suite"
        fi
        rm -f "$release"
    done
}

# minbase_make SUITE VARIANT TARGET [MMDEBSTRAP-OPTION...]: a system of SUITE
# with its updates (minbase_sources) in TARGET, a tarball or a folder, its
# log in TARGET.log; in namespaces of its own, so that its mounts end with it.
minbase_make() {
    local suite=$1 variant=$2 target=$3 lines
    shift 3
    mapfile -t lines <<<"$minbase_sources"
    local option aptopts=()
    for option in "${minbase_apt_options[@]}"; do
        aptopts+=(--aptopt="$option")
    done
    unshare --mount --propagation private --pid --fork --kill-child -- \
        mmdebstrap --variant="$variant" --mode=root --dpkgopt="$minbase_dpkg_config" "${aptopts[@]}" "$@" \
        "$suite" "$target" "${lines[@]}" >"$target.log" 2>&1 || { tail -n 30 "$target.log" >&2; return 1; }
}

# minbase_subordinate_ids: sbuild's unshare mode and autopkgtest-virt-unshare
# map the chroot's and the testbed's users onto root's subordinate ids: root
# gets a range where it has none, after every range already given out.
minbase_subordinate_ids() {
    local file range lock
    # Another script may be doing the same.
    exec {lock}>"$minbase_cache/subordinate-ids.lock"
    flock -x "$lock"
    for file in /etc/subuid /etc/subgid; do
        touch "$file"
        if ! grep -q '^root:' "$file"; then
            range=$(awk -F: 'BEGIN { next_free = 100000 }
                             $2 + $3 > next_free { next_free = $2 + $3 }
                             END { print next_free ":65536" }' "$file")
            echo "root:$range" >>"$file"
            echo "$file: $(grep '^root:' "$file")"
        fi
    done
    exec {lock}>&-
}

# minbase_archive_has SUITE PACKAGE: the release's archive has PACKAGE, as
# apt reads it from the mirror's signed lists (read once per script and
# release, into a state of apt's own that this machine's apt never sees).
minbase_archive_has() {
    local suite=$1 package=$2 state=$minbase_cache/apt-$1 line lock status=0
    local apt=(-o "Dir::State::Lists=$state/lists" -o "Dir::Etc::SourceList=$state/sources.list"
               -o Dir::Etc::SourceParts=/nonexistent -o "Dir::Cache=$state/cache" -o Dir::State::status=/dev/null)
    # A check of the same release in another script may be reading them.
    exec {lock}>"$state.lock"
    flock -x "$lock"
    if [ "${minbase_archive_read[$suite]:-}" != yes ]; then
        minbase_find_sources "$suite"
        mkdir -p "$state/lists/partial" "$state/cache/archives/partial"
        : >"$state/sources.list"
        while IFS= read -r line; do
            echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] ${line#deb }" >>"$state/sources.list"
        done <<<"$minbase_sources"
        [ ${#minbase_apt_options[@]} -eq 0 ] || apt+=(-o Acquire::Check-Valid-Until=false)
        apt-get "${apt[@]}" -qq update || fail "could not read the $suite archive's lists"
        minbase_archive_read[$suite]=yes
    fi
    # Of a name with no version in the release apt-cache says nothing, and
    # succeeds.
    apt-cache "${apt[@]}" show --no-all-versions "$package" 2>/dev/null | grep -q '^Package: ' || status=$?
    exec {lock}>&-
    return $status
}
declare -A minbase_archive_read

# minbase_codename SUITE: prints the code name of SUITE (a code name, or a
# suite such as stable or testing) as the mirror's lists give it today.
minbase_codename() {
    local release=$minbase_cache/probe-codename.$$ name
    minbase_find_mirror
    /usr/lib/apt/apt-helper download-file "$minbase_mirror/dists/$1/InRelease" "$release" >/dev/null 2>&1 \
        || fail "the mirror $minbase_mirror has no release $1"
    name=$(sed -n 's/^Codename: //p' "$release")
    rm -f "$release"
    [ -n "$name" ] || fail "the mirror's $1 names no code name"
    echo "$name"
}
