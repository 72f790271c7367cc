#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Installs what the whole suite needs where it is missing
# (install-deps.sh without options: Qt's development files, Xvfb, the
# window managers and compositors the tests run under, clang), builds into
# build/ (or $BUILD_DIR) and runs every test with CTest, as many at a time
# as there are processors. As a normal user, the tests labelled needs-root
# fail: ctest -LE needs-root in the build leaves them out.
#   run-tests.sh
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$top/support/lib/common.sh"
no_options "$@"
"$top/support/install-deps.sh"
"$top/support/build.sh"
cd "${BUILD_DIR:-$top/build}"
ctest --output-on-failure -j"$(nproc)"
