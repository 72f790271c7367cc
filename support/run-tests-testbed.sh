#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Runs the whole test suite on a testbed of another Debian release (or this
# one): autopkgtest runs the test "suite" of support/testbed/control on a
# testbed of autopkgtest-virt-unshare, from a cached minimal system of the
# release with the suite's packages for each Qt it has (lib/minbase.sh):
# each Qt's build, CTest run and reference documentation.
#
#   support/run-tests-testbed.sh [--release NAME] [--qt 5|6|both]
#                                [--ref REF] [--repeat "REPEAT-TESTS-ARGUMENTS"]
#
# --release  the Debian release (a code name or suite, e.g. sid; default
#            this machine's)
# --qt       which Qt builds to test (default each that the release has)
# --ref      tests a committed tree (git archive REF) instead of the working
#            tree (its tracked and untracked files, nothing that git ignores)
# --repeat   support/repeat-tests.sh with these arguments on each build
#            instead of the suite; the logs of failed rounds are left in
#            /var/tmp/varnel-ubex-testbed.*/out/artifacts
#
# Needs root (it gives root subordinate ids where it has none) and the mirror.
# Installs autopkgtest and mmdebstrap first (install-deps.sh --packaging).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$top/support/lib/common.sh"
[ "$(id -u)" -eq 0 ] || fail "needs root (autopkgtest-virt-unshare with root's subordinate ids)"

release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
qts=""
ref=""
repeat=""
while [ $# -gt 0 ]; do
    case $1 in
        --release) release=${2:?--release needs a name}; shift ;;
        --qt)
            case ${2:-} in
                5 | 6) qts=$2 ;;
                both) qts="5 6" ;;
                *) echo "$ubex_me: --qt takes 5, 6 or both" >&2; exit 2 ;;
            esac
            shift ;;
        --ref) ref=${2:?--ref needs a commit}; shift ;;
        --repeat) repeat=${2:?--repeat needs the arguments of repeat-tests.sh}; shift ;;
        --help | -h) script_help; exit 0 ;;
        *) usage_error "unknown option $1" ;;
    esac
    shift
done

"$top/support/install-deps.sh" --packaging
# shellcheck source-path=SCRIPTDIR source=lib/minbase.sh
. "$top/support/lib/minbase.sh"
[ -n "$release" ] || fail "this machine names no release (VERSION_CODENAME); give --release"
minbase_subordinate_ids
minbase_tarball "$release" suite

run=$(mktemp -d /var/tmp/varnel-ubex-testbed.XXXXXX)
# The artifacts of failed repeated rounds are what such a run is for.
[ -n "$repeat" ] || remove_at_exit "$run"
mkdir "$run/src"
if [ -n "$ref" ]; then
    git -C "$top" archive "$ref" | tar -x -C "$run/src"
else
    # The working tree as git sees it: build directories and the like are
    # ignored, files deleted in the work tree are gone.
    (cd "$top" && git ls-files -z --cached --others --exclude-standard \
        | while IFS= read -r -d '' f; do [ -e "$f" ] || [ -L "$f" ] && printf '%s\0' "$f"; done \
        | tar -c --null -T - -f -) | tar -x -C "$run/src"
fi

stamp "building and testing on $release with Qt ${qts:-of each kind the release has}"
status=0
autopkgtest --override-control "$run/src/support/testbed/control" --test-name suite --no-built-binaries \
    --setup-commands "apt-get update -qq" \
    --env "UBEX_QTS=$qts" --env "UBEX_REPEAT=$repeat" --output-dir "$run/out" \
    "$run/src/" -- unshare --release "$release" --tarball "$minbase_tarball" || status=$?
stamp "done (autopkgtest's exit status $status)"
exit $status
