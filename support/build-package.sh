#!/usr/bin/env bash
# Builds the Debian packages the distribution's way (dpkg-buildpackage -b) from
# the committed tree, runs lintian on them and puts the .deb files into OUTDIR.
#
#   support/build-package.sh [--ref REF] [OUTDIR]     (default: HEAD, dist/)
#
# The build runs on an export of REF in a temporary directory, so that work in
# progress in the checkout does not end up in a package and dpkg-buildpackage's
# outputs, which it writes beside the source tree, do not land next to the
# repository.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$top/support/lib/common.sh"

ref=HEAD
if [ "${1:-}" = --ref ]; then
    ref=$2
    shift 2
fi
out=${1:-$top/dist}
mkdir -p "$out"
out=$(cd "$out" && pwd)

"$top/support/install-deps.sh" --packaging --docs

work=$(mktemp -d "${TMPDIR:-/tmp}/varnel-ubex-package.XXXXXX")
remove_at_exit "$work"

git -C "$top" archive --prefix=src/ "$ref" | tar -x -C "$work"
cd "$work/src"
dpkg-checkbuilddeps
dpkg-buildpackage -us -uc -b

cd "$work"
changes=$(ls ./*.changes)
echo "== lintian $changes"
# Errors fail the build; warnings and notes are printed for a person to judge.
lintian --fail-on error --info --display-info "$changes"

rm -f "$out"/*.deb
cp ./*.deb "$out"/
echo "== packages in $out"
ls -l "$out"/*.deb
