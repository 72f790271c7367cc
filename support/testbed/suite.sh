#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# On the testbed of support/run-tests-testbed.sh, from the tree it is in:
# each Qt's build and CTest run, then its reference documentation, the next
# Qt's also after a failure; fails if any of them did. UBEX_QTS lists the
# Qts (default: 5, and 6 where the testbed has Qt 6's gsettings binding);
# with UBEX_REPEAT (arguments of
# support/repeat-tests.sh), each build's chosen tests are repeated instead,
# and the logs of failed rounds are kept as the test's artifacts.
set -u
src=$(cd "$(dirname "$0")/../.." && pwd)
work=${AUTOPKGTEST_TMP:-/tmp}
qts=(5)
dpkg-query -W -f='${Status}' libgsettings-qt6-dev 2>/dev/null | grep -q 'install ok installed' && qts+=(6)
[ -z "${UBEX_QTS:-}" ] || read -r -a qts <<<"$UBEX_QTS"
# shellcheck disable=SC1091  # the testbed's own
release=$(. /etc/os-release && echo "${PRETTY_NAME:-Debian}")
read -r -a repeat <<<"${UBEX_REPEAT:-}"
export LANG=C.UTF-8 CMAKE_BUILD_PARALLEL_LEVEL=2
status=0
results=()
for qt in "${qts[@]}"; do
    build=$work/build-qt$qt
    args=()
    [ "$qt" = 6 ] && args=(-DQT_MAJOR_VERSION=6)
    echo "== $release, Qt $qt: building in $build"
    SECONDS=0
    if ! BUILD_DIR=$build "$src/support/build.sh" "${args[@]}"; then
        results+=("$release, Qt $qt: the build failed after ${SECONDS}s")
        status=1
        continue
    fi
    built=$SECONDS
    if [ ${#repeat[@]} -gt 0 ]; then
        echo "== $release, Qt $qt: repeat-tests.sh ${repeat[*]}"
        SECONDS=0
        if "$src/support/repeat-tests.sh" --build "$build" "${repeat[@]}"; then
            results+=("$release, Qt $qt: every repeated run passed (${SECONDS}s)")
        else
            results+=("$release, Qt $qt: repeated runs failed (${SECONDS}s)")
            status=1
            [ -z "${AUTOPKGTEST_ARTIFACTS:-}" ] || cp -a /tmp/repeat-tests.* "$AUTOPKGTEST_ARTIFACTS/" 2>/dev/null
        fi
        continue
    fi
    echo "== $release, Qt $qt: ctest"
    SECONDS=0
    if (cd "$build" && ctest --output-on-failure -j2); then
        results+=("$release, Qt $qt: all tests passed (build ${built}s, tests ${SECONDS}s)")
    else
        results+=("$release, Qt $qt: tests failed (build ${built}s, tests ${SECONDS}s)")
        status=1
    fi
    # The reference documentation with this Qt, every Doxygen warning an
    # error, as build-docs.sh makes it everywhere.
    echo "== $release, Qt $qt: reference documentation"
    SECONDS=0
    if DOCS_BUILD_DIR=$work/docs-qt$qt "$src/support/build-docs.sh" "${args[@]}"; then
        results+=("$release, Qt $qt: documentation built without a warning (${SECONDS}s)")
    else
        results+=("$release, Qt $qt: documentation failed (${SECONDS}s)")
        status=1
    fi
done
printf '%s\n' "${results[@]}"
exit $status
