#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# In the Debian 13 root, with the tree to test at /src: each Qt's build and
# CTest run, the next one also after a failure; fails if any of them did.
# With "--" and arguments of support/repeat-tests.sh after the Qts, each
# build's chosen tests are repeated instead of the suite and documentation.
#   suite.sh QT-MAJOR... [-- REPEAT-TESTS-ARGUMENT...]
status=0
results=()
qts=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    qts+=("$1")
    shift
done
repeat=()
if [ $# -gt 0 ]; then
    shift
    repeat=("$@")
fi
for qt in "${qts[@]}"; do
    build=/build-qt$qt
    args=()
    [ "$qt" = 6 ] && args=(-DQT_MAJOR_VERSION=6)
    echo "== Debian 13, Qt $qt: building in $build"
    SECONDS=0
    if ! BUILD_DIR=$build /src/support/build.sh "${args[@]}"; then
        results+=("Debian 13, Qt $qt: the build failed after ${SECONDS}s")
        status=1
        continue
    fi
    built=$SECONDS
    if [ ${#repeat[@]} -gt 0 ]; then
        echo "== Debian 13, Qt $qt: repeat-tests.sh ${repeat[*]}"
        SECONDS=0
        if /src/support/repeat-tests.sh --build "$build" "${repeat[@]}"; then
            results+=("Debian 13, Qt $qt: every repeated run passed (${SECONDS}s)")
        else
            results+=("Debian 13, Qt $qt: repeated runs failed (${SECONDS}s)")
            status=1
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
    if DOCS_BUILD_DIR=/docs-qt$qt /src/support/build-docs.sh "${args[@]}"; then
        results+=("Debian 13, Qt $qt: documentation built without a warning (${SECONDS}s)")
    else
        results+=("Debian 13, Qt $qt: documentation failed (${SECONDS}s)")
        status=1
    fi
done
printf '%s\n' "${results[@]}"
exit $status
