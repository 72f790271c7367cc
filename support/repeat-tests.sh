#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Runs chosen tests of a built tree again and again, to hunt the ones that
# fail now and then. Not part of CI. Installs stress-ng for --load.
#   repeat-tests.sh [--times N] [--load N] [--jobs N] [--build DIR] REGEX
# REGEX: the tests (ctest -R); --times: rounds (20); --load: busy processes
# beside them (stress-ng --cpu N); --jobs: tests at a time (1; CI runs two).
# Prints a line a round, then each test's passes and failures; status 1 and
# the failed runs' logs in a folder it names if any failed.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$top/support/lib/common.sh"

times=20 load=0 jobs=1 build=${BUILD_DIR:-$top/build} regex=""
while [ $# -gt 0 ]; do
    case $1 in
        --times) times=${2:?--times needs a number}; shift ;;
        --load) load=${2:?--load needs a number}; shift ;;
        --jobs) jobs=${2:?--jobs needs a number}; shift ;;
        --build) build=${2:?--build needs a folder}; shift ;;
        --help | -h) script_help; exit 0 ;;
        -*) usage_error "unknown option $1" ;;
        *) regex=$1 ;;
    esac
    shift
done
[ -n "$regex" ] || usage_error "no REGEX"
[ -f "$build/CTestTestfile.cmake" ] || fail "no built tree in $build (support/build.sh makes one)"

if [ "$load" -gt 0 ]; then
    if ! command -v stress-ng >/dev/null; then
        sudo="" && [ "$(id -u)" -eq 0 ] || sudo="sudo"
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends stress-ng >/dev/null
    fi
    stress-ng --cpu "$load" --quiet >/dev/null 2>&1 &
    own_process $!
fi

logs=$(mktemp -d "${TMPDIR:-/tmp}/repeat-tests.XXXXXX") failures=0
declare -A passed failed
for ((round = 1; round <= times; round++)); do
    (cd "$build" && ctest -j"$jobs" -R "$regex" --output-junit "$logs/round-$round.xml" \
        --output-on-failure >"$logs/round-$round.log" 2>&1) || true
    # A test a line from CTest's JUnit report: its name and its status, which
    # is "run" for a test that passed and "fail" for one that did not.
    while IFS=' ' read -r name status; do
        [ -n "$name" ] || continue
        if [ "$status" != fail ]; then
            passed[$name]=$((${passed[$name]:-0} + 1))
        else
            failed[$name]=$((${failed[$name]:-0} + 1)) failures=$((failures + 1))
        fi
    done < <(sed -n 's/.*<testcase name="\([^"]*\)".*status="\([a-z]*\)".*/\1 \2/p' "$logs/round-$round.xml")
    echo "round $round of $times: $failures failed runs so far"
    grep -q 'status="fail' "$logs/round-$round.xml" || rm -f "$logs/round-$round.log"
    rm -f "$logs/round-$round.xml"
done

printf '%-45s %7s %7s\n' test passed failed
for name in $(printf '%s\n' "${!passed[@]}" "${!failed[@]}" | sort -u); do
    printf '%-45s %7d %7d\n' "$name" "${passed[$name]:-0}" "${failed[$name]:-0}"
done
[ "$failures" -eq 0 ] || { echo "$ubex_me: logs of the failed rounds in $logs" >&2; exit 1; }
rmdir "$logs" 2>/dev/null || true
