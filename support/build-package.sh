#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Builds the Debian packages the distribution's way (dpkg-buildpackage -b) from
# the committed tree, runs lintian on them and puts the .deb files into OUTDIR.
#
#   support/build-package.sh [--suite bookworm|trixie] [--profiles LIST] [--ref REF]
#                            [--version VERSION] [--vary] [--no-checks]
#                            [--no-debug-symbols] [OUTDIR]
#
# --suite     the release to build on (default bookworm): Debian 12 on this
#             machine, with the profile pkg.varnel-ubex.noqt6 added, or
#             Debian 13 in an overlay of the cached root of
#             support/run-tests-debian13.sh (needs root and the mirror)
# --profiles  build profiles for dpkg-buildpackage -P (comma-separated), e.g.
#             pkg.varnel-ubex.noqt6 or nocheck
# --ref       the commit to build (default HEAD)
# --version   the version the packages get instead of the changelog's (its
#             top entry is rewritten), e.g. a lower one to upgrade from
# --vary      builds as a second, independent builder would, to show that
#             the packages are reproducible: at another build path, with the
#             clock a year ahead (faketime), another time zone, locale and
#             umask
# --no-checks leaves out lintian and blhc, for a build whose packages only
#             serve another check (the previous version to upgrade from, the
#             second build of the reproducibility check): the first build's
#             packages are the ones they judge
# --no-debug-symbols  makes no debug symbol packages (noautodbgsym), for
#             the previous version, which is only installed
# OUTDIR      where the .deb files go (default dist/)
#
# The build runs on an export of REF in a temporary directory, so that work in
# progress in the checkout does not end up in a package and dpkg-buildpackage's
# outputs, which it writes beside the source tree, do not land next to the
# repository.
set -eu -o pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$top/support/lib/common.sh"

suite=bookworm
profiles=""
ref=HEAD
version=""
vary=no
checks=yes
dbgsym=yes
while [ $# -gt 0 ]; do
    case $1 in
        --suite)
            case ${2:-} in
                bookworm | trixie) suite=$2 ;;
                *) echo "$ubex_me: --suite takes bookworm or trixie" >&2; exit 2 ;;
            esac
            shift 2 ;;
        --profiles) profiles=${2:?--profiles needs a list}; shift 2 ;;
        --ref) ref=${2:?--ref needs a commit}; shift 2 ;;
        --version) version=${2:?--version needs a version}; shift 2 ;;
        --vary) vary=yes; shift ;;
        --no-checks) checks=no; shift ;;
        --no-debug-symbols) dbgsym=no; shift ;;
        -*) echo "$ubex_me: unknown option $1" >&2; exit 2 ;;
        *) break ;;
    esac
done
out=${1:-$top/dist}
mkdir -p "$out"
out=$(cd "$out" && pwd)

# A compiler cache of each release's package builds, which a later build of
# another commit (the previous version that check-debian.sh builds) finds
# mostly filled. A build that --vary makes never uses it: it stands for a
# second builder, who compiles everything. Where the cache cannot be made,
# the build goes on without.
ccache_dir=${UBEX_CACHE_DIR:-/var/cache/varnel-ubex}/ccache-$suite
ccache_size=2G
use_ccache() {
    if ! mkdir -p "$ccache_dir" 2>/dev/null || [ ! -w "$ccache_dir" ]; then
        echo "$ubex_me: no compiler cache ($ccache_dir cannot be written)"
        return 0
    fi
    export CCACHE_DIR=$ccache_dir CCACHE_MAXSIZE=$ccache_size
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
    ccache --zero-stats >/dev/null
    at_exit ccache_report
}
# shellcheck disable=SC2317  # called at exit, through at_exit
ccache_report() {
    echo "== compiler cache of this build: $(ccache --print-stats | awk -F'\t' '
        $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hits += $2 }
        $1 == "cache_miss" { misses = $2 }
        END { printf "%d hits, %d misses", hits, misses }')"
}

if [ "$suite" = bookworm ]; then
    # Debian 12 builds as a backport would: without the Qt 6 flavour, for
    # which it has no gsettings-qt (debian/control).
    profiles=${profiles:+$profiles,}pkg.varnel-ubex.noqt6
    "$top/support/install-deps.sh" --packaging --docs
    [ $dbgsym = yes ] || export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }noautodbgsym"

    if [ $vary = yes ]; then
        work=$(mktemp -d "${TMPDIR:-/tmp}/varnel-ubex-package.XXXXXX")
        src=$work/another/build-path/varnel-ubex-tool
    else
        # Always the same path, for the compiler cache: the path is in every
        # compile command. One build at a time has it.
        work=/var/tmp/varnel-ubex-package-$(id -u)
        mkdir -p "$work.lock.d"
        exec 7>"$work.lock.d/lock"
        flock -x 7
        remove_tree "$work"
        mkdir "$work"
        src=$work/src
        use_ccache
    fi
    remove_at_exit "$work"
    mkdir -p "$src"
    git -C "$top" archive "$ref" | tar -x -C "$src"
    cd "$src"
    if [ -n "$version" ]; then
        sed -i "1s/([^)]*)/($version)/" debian/changelog
    fi
    dpkg-checkbuilddeps ${profiles:+"-P$profiles"}
    # A checked build makes the source package too, so that lintian judges
    # it with the binaries; the others need the binaries alone.
    what=-b
    [ $checks = yes ] && what=-F
    build=(dpkg-buildpackage -us -uc "$what" ${profiles:+"-P$profiles"})
    if [ $vary = yes ]; then
        # What the first build had, changed: the clock (a year and a month
        # ahead), the time zone, the locale and the umask.
        umask 0002
        build=(env TZ=Etc/GMT-14 LC_ALL=C faketime -f +397d "${build[@]}")
    fi
    echo "== ${build[*]}"
    SECONDS=0
    "${build[@]}" 2>&1 | tee "$work/build.log"
    stamp "Debian 12: the package build took ${SECONDS}s"
    build_log=$work/build.log

    cd "$(dirname "$src")"
    if [ $checks = yes ]; then
        changes=$(ls ./*.changes)
        echo "== lintian $changes"
        # Errors fail the build; warnings, notes and pedantic findings are printed
        # for a person to judge, and so are the overridden ones. Debian 12's
        # lintian fails on an overridden error when it shows it, so the verdict
        # comes from the report (overridden ones are "O:").
        report=$(lintian --fail-on none --display-info --pedantic --show-overrides "$changes")
        printf '%s\n' "$report"
        ! grep -q '^E: ' <<<"$report" || fail "lintian reports errors"
    fi
    built=$(dirname "$src")
else
    [ "$(id -u)" -eq 0 ] || fail "--suite trixie needs root (namespaces, chroot)"
    "$top/support/install-deps.sh" --packaging
    # shellcheck source-path=SCRIPTDIR source=lib/debian13.sh
    . "$top/support/lib/debian13.sh"
    debian13_root no
    debian13_run
    git -C "$top" archive "$ref" | tar -x -C "$debian13_run_dir/src"
    # The build dependencies and lintian go into the run's overlay, never the
    # cached root.
    options=()
    [ -n "$profiles" ] && options+=(--profiles "$profiles")
    [ -n "$version" ] && options+=(--version "$version")
    [ $checks = no ] && options+=(--no-lintian)
    [ $dbgsym = no ] && options+=(--no-debug-symbols)
    if [ $vary = yes ]; then
        options+=(--vary)
    elif mkdir -p "$ccache_dir"; then
        # Seen at /ccache in the root; the build there takes it from there.
        export ROOT_CCACHE=$ccache_dir
    fi
    debian13_in_root_script package.sh "${options[@]}"
    built=$(debian13_written /packages/out)
    build_log=$(debian13_written /packages/build.log)
fi

# Every compile and link command of the log with the release's hardening
# flags (hardening=+all), as Debian's build log checker sees them.
if [ $checks = yes ]; then
    echo "== blhc --all --debian"
    blhc --all --debian "$build_log" || fail "blhc: build flags missing in the log (above)"
    echo "blhc: every compile and link command has its flags"
fi

# The debug symbols too: they are packages of the build, and reproducible
# like the others.
rm -f "$out"/*.deb "$out"/*.ddeb
cp "$built"/*.deb "$out"/
cp "$built"/*.ddeb "$out"/ 2>/dev/null || true
echo "== packages in $out"
ls -l "$out"/*.deb
ls -l "$out"/*.ddeb 2>/dev/null || true
