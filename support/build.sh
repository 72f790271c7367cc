#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Configures and builds into build/ (or $BUILD_DIR).
#   build.sh [CMAKE-ARGUMENT...]     e.g. build.sh -DQT_MAJOR_VERSION=6
# The arguments go to the configure step; CMAKE_BUILD_PARALLEL_LEVEL limits
# the build's jobs as usual.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -G Ninja -DBUILD_TESTING=ON "$@" >/dev/null
cmake --build "$build"
