#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Builds the Debian packages as the release's build daemons do, from the
# committed tree: its source package (dpkg-source), built by sbuild in a
# chroot of the release made anew for the build (unshare mode, from the
# tarball of mmdebstrap --variant=buildd that lib/minbase.sh keeps), which
# installs the build dependencies as a buildd does (the first of each set of
# alternatives) and, for a checked build, runs the release's own lintian on
# the source and binary packages. Puts the .deb files (and .ddeb) into
# OUTDIR.
#
#   support/build-package.sh [--suite NAME] [--profiles LIST] [--ref REF]
#                            [--take PATH]... [--version VERSION] [--no-checks]
#                            [--no-debug-symbols] [OUTDIR]
#
# --suite     the release to build for, any from Debian 12 on, unstable
#             (sid) included (default this machine's); a release whose
#             archive has no gsettings binding for Qt 6 (Debian 12) builds
#             with the profile pkg.varnel-ubex.noqt6 added, as a backport
#             would (debian/control)
# --profiles  build profiles (comma-separated), e.g. nocheck or
#             pkg.varnel-ubex.alltests
# --ref       the commit to build (default HEAD)
# --take      PATH (a file or folder) as HEAD has it instead of as REF has
#             it, for an older commit whose PATH no longer builds on the
#             release (the previous version's Doxygen configuration, which
#             Doxygen 1.17 refuses)
# --version   the version the packages get instead of the changelog's (its
#             top entry is rewritten), e.g. a lower one to upgrade from
# --no-checks leaves out lintian and blhc, for a build whose packages only
#             serve another check (the previous version to upgrade from):
#             the first build's packages are the ones they judge
# --no-debug-symbols  makes no debug symbol packages (noautodbgsym), for
#             the previous version, which is only installed
# OUTDIR      where the packages go (default dist/); the build's log is
#             OUTDIR/build.log
#
# Needs root (sbuild's unshare mode maps the chroot's users onto root's
# subordinate ids, which it gives root where it has none) and the Debian
# mirror. Installs sbuild, mmdebstrap, lintian and blhc first
# (install-deps.sh --packaging).
set -eu -o pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$top/support/lib/common.sh"

suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
profiles=""
ref=HEAD
take=()
version=""
checks=yes
while [ $# -gt 0 ]; do
    case $1 in
        --suite) suite=${2:?--suite needs a release}; shift 2 ;;
        --profiles) profiles=${2:?--profiles needs a list}; shift 2 ;;
        --ref) ref=${2:?--ref needs a commit}; shift 2 ;;
        --take) take+=("${2:?--take needs a path}"); shift 2 ;;
        --version) version=${2:?--version needs a version}; shift 2 ;;
        --no-checks) checks=no; shift ;;
        --no-debug-symbols)
            export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }noautodbgsym"
            shift ;;
        --help | -h) script_help; exit 0 ;;
        -*) usage_error "unknown option $1" ;;
        *) break ;;
    esac
done
out=${1:-$top/dist}
mkdir -p "$out"
out=$(cd "$out" && pwd)
[ "$(id -u)" -eq 0 ] || fail "needs root (sbuild's unshare mode)"
[ -n "$suite" ] || fail "this machine names no release (VERSION_CODENAME); give --suite"

"$top/support/install-deps.sh" --packaging
# shellcheck source-path=SCRIPTDIR source=lib/minbase.sh
. "$top/support/lib/minbase.sh"
minbase_archive_has "$suite" libgsettings-qt6-dev || profiles=${profiles:+$profiles,}pkg.varnel-ubex.noqt6
minbase_subordinate_ids
minbase_tarball "$suite" buildd

work=$(mktemp -d "${TMPDIR:-/tmp}/varnel-ubex-package.XXXXXX")
remove_at_exit "$work"
mkdir "$work/src" "$work/out"
git -C "$top" archive "$ref" | tar -x -C "$work/src"
for path in "${take[@]}"; do
    rm -rf "${work:?}/src/$path"
    git -C "$top" archive HEAD "$path" | tar -x -C "$work/src"
done
if [ -n "$version" ]; then
    sed -i "1s/([^)]*)/($version)/" "$work/src/debian/changelog"
fi
(cd "$work/src" && dpkg-source -b . >/dev/null)
dsc=("$work"/*.dsc)

# sbuild's settings are these and its command line, no one's ~/.sbuildrc.
# The build runs as the chroot's own unprivileged user, as on a buildd, not
# as the caller: root in a user namespace can neither set a file immutable
# nor be kept out of a folder, which a test needs of root or of a user.
export SBUILD_CONFIG=$work/sbuildrc
echo "\$build_user = 'sbuild';" >"$SBUILD_CONFIG"
# The release is the chroot's; the distribution that the .changes names
# stays the changelog's, as in an upload.
distribution=$(dpkg-parsechangelog -l "$work/src/debian/changelog" -S Distribution)
build=(sbuild --chroot-mode=unshare --chroot="$minbase_tarball" --dist="$distribution" --arch-all
       --jobs="$(nproc)" --build-dir="$work/out" --no-run-piuparts --no-run-autopkgtest --verbose)
[ -n "$profiles" ] && build+=(--profiles="$profiles")
if [ $checks = yes ]; then
    # The source package too, so that lintian judges it with the binaries.
    # Its verdict is this script's: whatever it reports but the overrides,
    # each with its reason in the package, fails the build (Debian 12's
    # lintian fails on an overridden error when it shows it, hence
    # --fail-on=none and the check below).
    # Where the releases' lintians disagree, the package is made for the
    # oldest release, and the tags that newer lintians give it for that are
    # suppressed here (an override would be unused, and so reported, where
    # the tag is not given, and one of a tag that a lintian does not know
    # yet is an error there):
    #  - newer-standards-version: the package follows the newest policy,
    #    which an older lintian does not know yet;
    #  - package-uses-old-debhelper-compat-version: compat 13, the newest
    #    that Debian 12's debhelper has (debian/control);
    #  - redundant-priority-optional-field, redundant-rules-requires-root-no-field:
    #    the defaults of newer dpkgs, which Debian 12's dpkg needs written
    #    (debian/control);
    #  - package-does-not-install-examples: examples/ is the widget gallery,
    #    a program of this CMake tree that the tests build and take
    #    screenshots of; it builds only inside the tree (its targets are the
    #    tree's), so no package installs it. Debian 12's lintian says so,
    #    newer ones call an override for it unused.
    # lintian stops at a tag it does not know, so the release's own lintian
    # is asked which of them it knows, in the chroot, where sbuild runs it.
    suppressed=(newer-standards-version package-uses-old-debhelper-compat-version
                redundant-priority-optional-field redundant-rules-requires-root-no-field
                package-does-not-install-examples)
    # shellcheck disable=SC2016  # the chroot's shell expands these
    lintian_sh='known=""; for tag in '"${suppressed[*]}"'; do
                    lintian-explain-tags "$tag" >/dev/null 2>&1 && known=$known${known:+,}$tag
                done
                exec lintian --fail-on=none --display-info --pedantic --show-overrides \
                    ${known:+--suppress-tags=$known} "$@"'
    # (sbuild runs $lintian with its options and the files to check.)
    printf '%s\n' "\$lintian = 'sh';" "\$lintian_opts = ['-c', q~$lintian_sh~, 'lintian'];" >>"$SBUILD_CONFIG"
    build+=(--source --run-lintian)
else
    build+=(--no-run-lintian)
fi
echo "1;" >>"$SBUILD_CONFIG"
echo "== ${build[*]} ${dsc[0]##*/}"
SECONDS=0
status=0
"${build[@]}" "${dsc[0]}" >"$work/sbuild.out" 2>&1 || status=$?
# (sbuild's log, through the link that it makes beside it.)
log=("$work"/out/*_amd64.build)
[ -e "${log[0]}" ] || { cat "$work/sbuild.out"; fail "sbuild wrote no build log"; }
cp -L "${log[0]}" "$out/build.log"
cat "$out/build.log"
stamp "${suite}: sbuild took ${SECONDS}s (status $status)"
[ $status -eq 0 ] || fail "the package build failed"

if [ $checks = yes ]; then
    # (Without sbuild's own last line, "I: Lintian run was successful.")
    report=$(sed -n '/^Running lintian\.\.\./,/Lintian run /p' "$out/build.log" | grep -v '^I: Lintian run ')
    [ -n "$report" ] || fail "lintian did not run"
    ! grep -q '^[EWIPX]: ' <<<"$report" || fail "lintian reports what no override explains (above)"
    # Every compile and link command of the log with the release's
    # hardening flags (hardening=+all), as Debian's build log checker sees
    # them.
    echo "== blhc --all --debian"
    blhc --all --debian "$out/build.log" || fail "blhc: build flags missing in the log (above)"
    echo "blhc: every compile and link command has its flags"
fi

rm -f "$out"/*.deb "$out"/*.ddeb
cp "$work"/out/*.deb "$out"/
cp "$work"/out/*.ddeb "$out"/ 2>/dev/null || true
echo "== packages in $out"
ls -l "$out"/*.deb
ls -l "$out"/*.ddeb 2>/dev/null || true
