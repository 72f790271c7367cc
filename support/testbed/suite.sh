#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# On the testbed of support/run-tests-debian13.sh, from the tree it is in:
# each Qt's build and CTest run, then its reference documentation, the next
# Qt's also after a failure; fails if any of them did. UBEX_QTS lists the
# Qts (default "5 6"); with UBEX_REPEAT (arguments of
# support/repeat-tests.sh), each build's chosen tests are repeated instead,
# and the logs of failed rounds are kept as the test's artifacts.
set -u
src=$(cd "$(dirname "$0")/../.." && pwd)
work=${AUTOPKGTEST_TMP:-/tmp}
read -r -a qts <<<"${UBEX_QTS:-5 6}"
read -r -a repeat <<<"${UBEX_REPEAT:-}"
export LANG=C.UTF-8 CMAKE_BUILD_PARALLEL_LEVEL=2
status=0
results=()
for qt in "${qts[@]}"; do
    build=$work/build-qt$qt
    args=()
    [ "$qt" = 6 ] && args=(-DQT_MAJOR_VERSION=6)
    echo "== Debian 13, Qt $qt: building in $build"
    SECONDS=0
    if ! BUILD_DIR=$build "$src/support/build.sh" "${args[@]}"; then
        results+=("Debian 13, Qt $qt: the build failed after ${SECONDS}s")
        status=1
        continue
    fi
    built=$SECONDS
    if [ ${#repeat[@]} -gt 0 ]; then
        echo "== Debian 13, Qt $qt: repeat-tests.sh ${repeat[*]}"
        SECONDS=0
        if "$src/support/repeat-tests.sh" --build "$build" "${repeat[@]}"; then
            results+=("Debian 13, Qt $qt: every repeated run passed (${SECONDS}s)")
        else
            results+=("Debian 13, Qt $qt: repeated runs failed (${SECONDS}s)")
            status=1
            [ -z "${AUTOPKGTEST_ARTIFACTS:-}" ] || cp -a /tmp/repeat-tests.* "$AUTOPKGTEST_ARTIFACTS/" 2>/dev/null
        fi
        continue
    fi
    echo "== Debian 13, Qt $qt: ctest"
    SECONDS=0
    if (cd "$build" && ctest --output-on-failure -j2); then
        results+=("Debian 13, Qt $qt: all tests passed (build ${built}s, tests ${SECONDS}s)")
    else
        results+=("Debian 13, Qt $qt: tests failed (build ${built}s, tests ${SECONDS}s)")
        status=1
    fi
    # The reference documentation with this Qt, every Doxygen warning an
    # error, as build-docs.sh makes it on Debian 12.
    echo "== Debian 13, Qt $qt: reference documentation"
    SECONDS=0
    if DOCS_BUILD_DIR=$work/docs-qt$qt "$src/support/build-docs.sh" "${args[@]}"; then
        results+=("Debian 13, Qt $qt: documentation built without a warning (${SECONDS}s)")
    else
        results+=("Debian 13, Qt $qt: documentation failed (${SECONDS}s)")
        status=1
    fi
done
printf '%s\n' "${results[@]}"
exit $status
