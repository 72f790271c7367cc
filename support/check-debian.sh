#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Debian's own checks of the packages on one release, from the committed
# tree (docs/packaging.md, "Debian's checks", tells each step): build
# (support/build-package.sh, lintian, blhc), previous (the version to
# upgrade from), autopkgtest, piuparts, reproducible (reprotest) and
# running-tool. The installation checks run in the background beside the
# builds, from the moment the packages they need are there.
#
#   support/check-debian.sh [--suite NAME] [--previous REF] [--no-repro]
#                           [--profiles LIST] [--reuse-build] [--roots-only] [OUTDIR]
#
# --suite     the release, any from Debian 12 on, unstable (sid) included
#             (default this machine's)
# --previous  the commit whose packages are the previous version (default:
#             previous_packaging below), versioned below this tree's
# --no-repro  leaves out "reproducible"
# --profiles  build profiles for "build", e.g. pkg.varnel-ubex.alltests
# --reuse-build  checks the packages an earlier run left in OUTDIR/packages
#             instead of building them again (to repeat the later steps)
# --roots-only  makes the release's tarballs of lib/minbase.sh where they
#             are not cached yet, and ends (.ci/run does it beside its builds)
# OUTDIR      keeps the packages and the logs (default dist/check-debian-SUITE)
#
# Needs root (namespaces, chroot, piuparts) and the Debian mirror. The
# minimal systems and chroots are cached: see lib/minbase.sh. Installs
# sbuild, autopkgtest, piuparts, reprotest and the rest first
# (install-deps.sh --packaging).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$top/support/lib/common.sh"
[ "$(id -u)" -eq 0 ] || fail "needs root (namespaces, chroot, piuparts)"

suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
previous=""
repro=yes
profiles=""
reuse=no
roots_only=no
while [ $# -gt 0 ]; do
    case $1 in
        --suite) suite=${2:?--suite needs a release}; shift 2 ;;
        --previous) previous=${2:?--previous needs a commit}; shift 2 ;;
        --no-repro) repro=no; shift ;;
        --profiles) profiles=${2:?--profiles needs a list}; shift 2 ;;
        --reuse-build) reuse=yes; shift ;;
        --roots-only) roots_only=yes; shift ;;
        --help | -h) script_help; exit 0 ;;
        -*) usage_error "unknown option $1" ;;
        *) break ;;
    esac
done
[ -n "$suite" ] || fail "this machine names no release (VERSION_CODENAME); give --suite"
"$top/support/install-deps.sh" --packaging
# shellcheck source-path=SCRIPTDIR source=lib/minbase.sh
. "$top/support/lib/minbase.sh"
# Where the release's archive has no gsettings binding for Qt 6, its
# packages are built without their Qt 6 flavour (build-package.sh), and
# that flavour's tests are skipped.
qt6=yes
minbase_archive_has "$suite" libgsettings-qt6-dev || qt6=no

if [ $roots_only = yes ]; then
    minbase_tarball "$suite"
    minbase_tarball "$suite" buildd
    # The testbed of support/run-tests-testbed.sh, which CI runs too on
    # the releases other than this machine's.
    [ "$suite" = "$(. /etc/os-release && echo "${VERSION_CODENAME:-}")" ] || minbase_tarball "$suite" suite
    exit 0
fi

out=${1:-$top/dist/check-debian-$suite}
mkdir -p "$out"
out=$(cd "$out" && pwd)

results=()
record() {
    local name=$1 status=$2 seconds=$3
    if [ "$status" -eq 0 ]; then
        results+=("$suite $name: passed (${seconds}s)")
    else
        results+=("$suite $name: FAILED (${seconds}s)")
        printf '%s\n' "${results[@]}"
        fail "$suite $name failed"
    fi
}
# step NAME FUNCTION: runs FUNCTION now. Each step and each background one
# runs in a subshell with -e on, and not after || nor in an if: there bash
# ignores -e in the whole function, which would go on past a failing command.
step() {
    local name=$1 status start=$EPOCHSECONDS
    shift
    stamp "== $suite: $name"
    set +e
    (set -e; "$@")
    status=$?
    set -e
    record "$name" $status $((EPOCHSECONDS - start))
}
# started NAME FUNCTION: runs FUNCTION while the script goes on, with its
# output in OUTDIR/NAME.log; finished NAME waits for it. The installation
# tests wait on dpkg and the mirror more than on the processors, so they run
# beside the builds.
declare -A started_pids
started() {
    local name=$1
    shift
    stamp "== $suite: $name (in the background, log in $out/$name.log)"
    (
        # Whatever runs in the background never holds the processors.
        exec 4>&-
        start=$EPOCHSECONDS
        set +e
        (set -e; "$@") >"$out/$name.log" 2>&1
        status=$?
        echo "$status $((EPOCHSECONDS - start))" >"$out/$name.status"
    ) &
    started_pids[$name]=$!
}
# At exit, whatever way it comes, what is still running of them ends with
# everything it started: children first, so that none is left to init.
descendants() {
    local child
    # shellcheck disable=SC2013  # the file is a list of process ids
    for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do
        descendants "$child"
        echo "$child"
    done
}
end_started() {
    local pid
    for pid in "${started_pids[@]}"; do
        kill -0 "$pid" 2>/dev/null || continue
        # shellcheck disable=SC2046  # a list of process ids
        kill $(descendants "$pid") "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
at_exit end_started
finished() {
    local name=$1 status seconds
    wait "${started_pids[$name]}" || true
    read -r status seconds <"$out/$name.status" || { status=1; seconds=0; }
    stamp "== $suite: $name (ended with status $status; the end of its log:)"
    tail -n "$([ "$status" -eq 0 ] && echo 25 || echo 200)" "$out/$name.log"
    record "$name" "$status" "$seconds"
}

# The builds keep both processors busy; the other steps wait on dpkg, apt
# and their tests' sessions more than on them. Two checks that run side by
# side (.ci/run runs both releases so) take turns at the builds through this
# lock, and each one's other steps run beside the other's builds. A check
# takes it once for all its builds, so that the first one's builds all come
# before the second one's.
processors_lock=$minbase_cache/processors.lock
hold_processors() {
    exec 4>"$processors_lock"
    flock -n -x 4 || { stamp "== $suite: the builds wait for those of the other check"; flock -x 4; }
}
release_processors() { exec 4>&-; }

version=$(git -C "$top" show HEAD:debian/changelog | dpkg-parsechangelog -l- -S Version)

# committed_tree DIR: the committed tree, anew in DIR, for the steps that
# run from the source (each its own, as they run side by side).
committed_tree() {
    rm -rf "$1"
    mkdir -p "$1"
    git -C "$top" archive HEAD | tar -x -C "$1"
}

# The packages to install: the build's, without its debug symbols (Debian 12
# names them .deb too).
installable() {
    local deb
    for deb in "$1"/*.deb; do
        case $deb in *-dbgsym_*) ;; *) printf '%s\n' "$deb" ;; esac
    done
}

build() {
    "$top/support/build-package.sh" --suite "$suite" ${profiles:+--profiles "$profiles"} "$out/packages"
}

# reprotest builds the same source again, as another builder would (at
# another path, with the clock ahead, another time zone, locale, umask,
# kernel personality, environment, home and PATH, and address layout), and
# compares its packages with this build's, through diffoscope where they
# differ. Without the tests, which change no package. Its builder is a
# system of the release that mmdebstrap makes for it (reprotest's virtual
# server "chroot"), where apt installs the build dependencies as sbuild did,
# not this machine: a libc6-dev one security update behind the chroot's
# moved a header's lines, and with them the tool's debug information. It
# varies neither the user nor the host name (which would need another user
# and sudo) nor the order of files in folders (a FUSE file system).
# reprotest compares two folders whole: the first build's packages go into
# one laid out as its own builds leave theirs (with an empty source-root/).
# A failed run leaves its system in OUTDIR for a look; the next run removes it.
compare_builds() {
    local src=$out/reprotest-src root=$out/reprotest-root control=$out/reprotest-control
    local again=${profiles:+$profiles,}nocheck
    [ $qt6 = yes ] || again+=,pkg.varnel-ubex.noqt6
    remove_tree "$root"
    rm -rf "$control" "$out/reprotest"
    committed_tree "$src"
    mkdir -p "$control/source-root"
    cp "$out"/packages/*.deb "$control/"
    minbase_make "$suite" buildd "$root" --include=faketime,locales-all
    reprotest --control-build "$control" --vary=-user_group,-domain_host,-fileordering,-num_cpus \
        --store-dir "$out/reprotest" --testbed-init 'apt-get -q update' \
        --testbed-build-pre "apt-get -q -y --no-install-recommends build-dep -P$again ./" \
        --build-command "dpkg-buildpackage --no-sign -b -P$again" \
        --diffoscope-arg=--max-report-size=200000 "$src" '../*.deb' -- chroot "$root"
    remove_tree "$root"
    echo "reproducible: every package of the two builds is bit-identical"
    (cd "$control" && sha256sum -- *.deb)
}

# The packages users have: the packaging before the library's Qt 5 packages
# took their Qt's name (libzunt-dev, zunt-designer-plugin), with the static
# library, so that the upgrade crosses those renames and the library's move
# into its own package. It came before 1.0.0, whose entry it shares, and is
# versioned so (previous_packaging_version): as 1.0.0 its libzunt-dev would
# escape the renamed packages' Breaks (<< 1.0.0). A later tree cannot stand
# in for it: its own transitional packages are 1.0.0 and later. Another
# --previous is versioned as its changelog says, below this tree where it is
# not.
previous_packaging=e88e78f66ecba300b467310c0736d3bf4cccb776
previous_packaging_version=1.0.0~prev
build_previous() {
    local ref=${previous:-$previous_packaging} old_version
    git -C "$top" cat-file -e "$ref^{commit}:debian/changelog" 2>/dev/null \
        || fail "the previous version's commit $ref is not in this clone (a shallow one? git fetch --unshallow)"
    if [ -z "$previous" ]; then
        old_version=$previous_packaging_version
    else
        old_version=$(git -C "$top" show "$ref:debian/changelog" | dpkg-parsechangelog -l- -S Version)
    fi
    if dpkg --compare-versions "$old_version" ge "$version"; then
        old_version=$version~prev
    fi
    echo "previous version: $(git -C "$top" log -1 --format='%h %s' "$ref") as $old_version"
    # Its reference documentation is made with this tree's Doxygen
    # configuration: the previous one fails with Doxygen 1.17, which drops
    # the tag files of a run that writes a Qt help project (and says so).
    # The upgrade crosses the packages and their files, not the way their
    # pages were made.
    "$top/support/build-package.sh" --suite "$suite" --profiles nocheck --no-checks --no-debug-symbols \
        --ref "$ref" --version "$old_version" \
        --take docs/CMakeLists.txt --take docs/Doxyfile.in --take docs/Doxyfile-qhp.in "$out/previous"
    # An apt repository of them, for piuparts to install from.
    rm -rf "$out/previous-repo"
    mkdir "$out/previous-repo"
    installable "$out/previous" | xargs cp -t "$out/previous-repo/"
    (cd "$out/previous-repo" && dpkg-scanpackages -m . >Packages)
}

# Two testbeds side by side, each with the tests of one Qt (the tool is
# built with the newest Qt): a testbed spends most of its time in apt and
# dpkg installing its tests' dependencies, and the tests of one Qt share
# most of theirs. Where the release builds no Qt 6 flavour, the Qt 6 tests
# are not run: their packages do not exist (autopkgtest's restriction that
# skipped them as not installable is deprecated), and each test run has to
# pass.
autopkgtest_groups=("library-qt5 designer-plugin-qt5" "library-qt6 designer-plugin-qt6 tool")
run_autopkgtest() {
    local src=$out/autopkgtest-src status=0 name result expected debs i group runs=() statuses=() groups=()
    rm -rf "$out"/autopkgtest-* "$out/autopkgtest-summary"
    committed_tree "$src"
    mapfile -t debs < <(installable "$out/packages")
    expected=$(sed -n -e 's/^Features: *test-name=//p' -e 's/^Tests: *//p' "$src/debian/tests/control" | sort)
    [ "$(printf '%s\n' "${autopkgtest_groups[@]}" | tr ' ' '\n' | sort)" = "$expected" ] \
        || { echo "the autopkgtest groups are not the tests of debian/tests/control" >&2; return 1; }
    for group in "${autopkgtest_groups[@]}"; do
        [ $qt6 = yes ] || group=$(tr ' ' '\n' <<<"$group" | grep -v -- '-qt6$' | paste -s -d ' ')
        [ -z "$group" ] || groups+=("$group")
    done
    [ $qt6 = yes ] || echo "autopkgtest: the Qt 6 tests are not run, as no Qt 6 packages are built"
    expected=$(printf '%s\n' "${groups[@]}" | tr ' ' '\n' | sort)
    for i in "${!groups[@]}"; do
        local names=()
        for name in ${groups[i]}; do
            names+=(--test-name "$name")
        done
        autopkgtest --apt-upgrade --no-built-binaries "${names[@]}" --output-dir "$out/autopkgtest-$i" \
            --summary-file "$out/autopkgtest-summary-$i" \
            "${debs[@]}" "$src/" -- unshare --release "$suite" --tarball "$minbase_tarball" \
            >"$out/autopkgtest-$i.log" 2>&1 &
        runs[i]=$!
    done
    for i in "${!runs[@]}"; do
        statuses[i]=0
        wait "${runs[i]}" || statuses[i]=$?
        echo "== autopkgtest ${groups[i]} (status ${statuses[i]}):"
        tail -n 40 "$out/autopkgtest-$i.log"
        [ "${statuses[i]}" -eq 0 ] || status=1
    done
    cat "$out"/autopkgtest-summary-* >"$out/autopkgtest-summary" 2>/dev/null || true
    cat "$out/autopkgtest-summary"
    [ $status -eq 0 ] || return 1
    [ "$(cut -d' ' -f1 "$out/autopkgtest-summary" | sort)" = "$expected" ] \
        || { echo "autopkgtest did not report every test it was given" >&2; return 1; }
    while read -r name result _; do
        [ "$result" = PASS ] || { echo "$name: $result" >&2; return 1; }
    done <"$out/autopkgtest-summary"
}

# The options of every piuparts run: the release with its updates, as the
# minimal system has it; sets piuparts_options, piuparts_debs and
# piuparts_tool (the tool's package and its library's).
piuparts_setup() {
    local line
    piuparts_options=(--basetgz "$minbase_tarball" --distribution "$suite" --mirror "$minbase_mirror main")
    # Debian 13's debconf and later ones keep the folder where apt puts the
    # templates of the packages it installs; the piuparts that runs here
    # (Debian 12's) takes it for a file that a purge left behind. Where
    # there is no such folder, leaving it out changes nothing.
    piuparts_options+=(--ignore=/var/cache/debconf/tmp.ci/)
    while IFS= read -r line; do
        piuparts_options+=(--extra-repo "$line")
    done < <(tail -n +2 <<<"$minbase_sources")
    mkdir -p "$out/piuparts"
    mapfile -t piuparts_debs < <(installable "$out/packages")
    # The tool with the library package it depends on (the one its Depends
    # name), which piuparts finds in no archive.
    local tool name
    tool=$(installable "$out/packages" | grep '/varnel-ubex-tool_')
    piuparts_tool=("$tool")
    for name in $(dpkg-deb -f "$tool" Depends | grep -E -o 'libzunt-qt[0-9]+-[0-9]+' | sort -u); do
        piuparts_tool+=("$(installable "$out/packages" | grep "/${name}_")")
    done
}
# Two runs at a time, each spending most of its time in dpkg and in
# piuparts' survey of the files: every package on one system (both flavours
# side by side) installed, removed and purged; and the tool, the package
# administrators install, alone. The other packages are installed alone
# with their test dependencies by autopkgtest. They need only this build's
# packages, so they start as soon as it is there.
run_piuparts() {
    local run status=0 runs=()
    piuparts_setup
    piuparts_run install-purge 'PASS: Installation and purging test.' \
        "${piuparts_options[@]}" --no-upgrade-test "${piuparts_debs[@]}" &
    runs+=($!)
    piuparts_run tool-alone 'PASS: Installation and purging test.' \
        "${piuparts_options[@]}" --no-upgrade-test "${piuparts_tool[@]}" &
    runs+=($!)
    for run in "${runs[@]}"; do
        wait "$run" || status=1
    done
    return $status
}
# The same set installed in the previous version and upgraded, then purged,
# once the previous version's packages are there. Only this run sees their
# repository: piuparts fails a run when a process has a file open in its
# system, and would take another run's apt reading the repository there for
# its own.
run_piuparts_upgrade() {
    piuparts_setup
    piuparts_run upgrade 'PASS: Installation, upgrade and purging tests.' \
        "${piuparts_options[@]}" --extra-repo "deb [trusted=yes] file://$out/previous-repo ./" \
        --bindmount "$out/previous-repo" --no-install-purge-test "${piuparts_debs[@]}"
}
# piuparts_run NAME LINE OPTION... PACKAGE...: one run, logged in
# OUTDIR/piuparts/NAME.log, which has to pass with LINE in its log, so that a
# test it skipped (an upgrade with nothing to upgrade from) does not pass.
piuparts_run() {
    local name=$1 line=$2 log=$out/piuparts/$1.log
    shift 2
    if ! piuparts "$@" --log-file "$log" >/dev/null || ! grep -qF "PASS: All tests." "$log" \
        || ! grep -qF "$line" "$log"; then
        tail -n 60 "$log"
        echo "piuparts $name failed (no \"$line\"); log: $log" >&2
        return 1
    fi
    echo "piuparts $name: $(grep -F "$line" "$log")"
}

# The test "running-tool" of support/testbed/control, with this build's and
# the previous version's packages.
running_tool() {
    local src=$out/running-tool-src
    rm -rf "$out/running-tool"
    committed_tree "$src"
    autopkgtest --override-control "$src/support/testbed/control" --test-name running-tool --no-built-binaries \
        --setup-commands "apt-get update -qq" --output-dir "$out/running-tool" "$src/" -- unshare --release "$suite" --tarball "$minbase_tarball" \
        --bind "$out/packages" /src/packages --bind "$out/previous" /src/previous
}

rm -f "$out"/*.log "$out"/*.status
# sbuild's chroots and autopkgtest's testbeds alike need root's range.
minbase_subordinate_ids
hold_processors
if [ $reuse = no ]; then
    step build build
else
    [ -n "$(installable "$out/packages")" ] || fail "--reuse-build: no packages in $out/packages"
    results+=("$suite build: reused from $out/packages")
fi
minbase_tarball "$suite"
rm -rf "$out/piuparts"
started autopkgtest run_autopkgtest
started piuparts run_piuparts
step previous build_previous
started piuparts-upgrade run_piuparts_upgrade
started running-tool running_tool
if [ $repro = no ]; then
    results+=("$suite reproducible: left out (--no-repro)")
else
    step reproducible compare_builds
fi
release_processors
finished running-tool
finished autopkgtest
finished piuparts
finished piuparts-upgrade

printf '%s\n' "${results[@]}"
