#!/usr/bin/env bash
# Builds the Debian packages the distribution's way (dpkg-buildpackage -b) from
# the committed tree, runs lintian on them and puts the .deb files into OUTDIR.
#
#   support/build-package.sh [--suite bookworm|trixie] [--profiles LIST] [--ref REF] [OUTDIR]
#
# --suite     the release to build on (default bookworm): Debian 12 on this
#             machine, or Debian 13 in an overlay of the cached root of
#             support/run-tests-debian13.sh (needs root and the mirror)
# --profiles  build profiles for dpkg-buildpackage -P (comma-separated), e.g.
#             pkg.varnel-ubex.noqt6 or nocheck
# --ref       the commit to build (default HEAD)
# OUTDIR      where the .deb files go (default dist/)
#
# The build runs on an export of REF in a temporary directory, so that work in
# progress in the checkout does not end up in a package and dpkg-buildpackage's
# outputs, which it writes beside the source tree, do not land next to the
# repository.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$top/support/lib/common.sh"

suite=bookworm
profiles=""
ref=HEAD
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
        -*) echo "$ubex_me: unknown option $1" >&2; exit 2 ;;
        *) break ;;
    esac
done
out=${1:-$top/dist}
mkdir -p "$out"
out=$(cd "$out" && pwd)

if [ "$suite" = bookworm ]; then
    "$top/support/install-deps.sh" --packaging --docs

    work=$(mktemp -d "${TMPDIR:-/tmp}/varnel-ubex-package.XXXXXX")
    remove_at_exit "$work"

    git -C "$top" archive --prefix=src/ "$ref" | tar -x -C "$work"
    cd "$work/src"
    dpkg-checkbuilddeps ${profiles:+"-P$profiles"}
    SECONDS=0
    dpkg-buildpackage -us -uc -b ${profiles:+"-P$profiles"}
    stamp "Debian 12: the package build took ${SECONDS}s"

    cd "$work"
    changes=$(ls ./*.changes)
    echo "== lintian $changes"
    # Errors fail the build; warnings, notes and pedantic findings are printed
    # for a person to judge, and so are the overridden ones. Debian 12's
    # lintian fails on an overridden error when it shows it, so the verdict
    # comes from the report (overridden ones are "O:").
    report=$(lintian --fail-on none --display-info --pedantic --show-overrides "$changes")
    printf '%s\n' "$report"
    ! grep -q '^E: ' <<<"$report" || fail "lintian reports errors"
    built=$work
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
    debian13_in_root_script package.sh "$profiles"
    built=$(debian13_written /packages)
fi

rm -f "$out"/*.deb
cp "$built"/*.deb "$out"/
echo "== packages in $out"
ls -l "$out"/*.deb
