#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Runs the whole test suite on Debian 13 from a Debian 12 machine: a minimal
# Debian 13 root (mmdebstrap), the suite's packages for Qt 5 and Qt 6 in it,
# and inside it the same build and CTest run as support/run-tests.sh, then
# the reference documentation as support/build-docs.sh makes it, once for
# each Qt.
#
#   support/run-tests-debian13.sh [--qt 5|6|both] [--ref REF] [--refresh]
#                                 [--repeat "REPEAT-TESTS-ARGUMENTS"]
#
# --qt       which Qt builds to test (default both)
# --ref      tests a committed tree (git archive REF) instead of the working
#            tree (its tracked and untracked files, nothing that git ignores)
# --refresh  builds the cached root anew even when it is current
# --repeat   instead of the suite, support/repeat-tests.sh with these
#            arguments on each build, e.g. --repeat "--times 20 --load 2 wm"
#
# Needs root (mmdebstrap, namespaces, chroot) and the Debian mirror for the
# first run. How the root is kept, and MIRROR: see support/lib/debian13.sh.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$top/support/lib/common.sh"
[ "$(id -u)" -eq 0 ] || fail "needs root (mmdebstrap, namespaces, chroot)"

qts=(5 6)
ref=""
refresh=no
repeat=()
while [ $# -gt 0 ]; do
    case $1 in
        --qt)
            case ${2:-} in
                5 | 6) qts=("$2") ;;
                both) qts=(5 6) ;;
                *) echo "$ubex_me: --qt takes 5, 6 or both" >&2; exit 2 ;;
            esac
            shift ;;
        --ref) ref=${2:?--ref needs a commit}; shift ;;
        --refresh) refresh=yes ;;
        --repeat) read -r -a repeat <<<"${2:?--repeat needs the arguments of repeat-tests.sh}"; shift ;;
        *) echo "$ubex_me: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done

"$top/support/install-deps.sh" --packaging

# shellcheck source-path=SCRIPTDIR source=lib/debian13.sh
. "$top/support/lib/debian13.sh"
debian13_root $refresh
debian13_run
src=$debian13_run_dir/src
if [ -n "$ref" ]; then
    git -C "$top" archive "$ref" | tar -x -C "$src"
else
    # The working tree as git sees it: build directories and the like are
    # ignored, files deleted in the work tree are gone.
    (cd "$top" && git ls-files -z --cached --others --exclude-standard \
        | while IFS= read -r -d '' f; do [ -e "$f" ] || [ -L "$f" ] && printf '%s\0' "$f"; done \
        | tar -c --null -T - -f -) | tar -x -C "$src"
fi

stamp "building and testing with Qt ${qts[*]}"
status=0
if [ ${#repeat[@]} -gt 0 ]; then
    debian13_in_root_script suite.sh "${qts[@]}" -- "${repeat[@]}" || status=$?
else
    debian13_in_root_script suite.sh "${qts[@]}" || status=$?
fi

stamp "done (exit status $status)"
exit $status
