#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Configures (with the tests, BUILD_TESTING=ON) and builds into build/ (or
# $BUILD_DIR), with Ninja. Installs nothing (install-deps.sh does).
#   build.sh [--target TARGET]... [-DNAME=VALUE...]     e.g. build.sh -DQT_MAJOR_VERSION=6
# --target: builds TARGET alone (and what it needs), not everything.
# -D arguments go to the configure step; CMAKE_BUILD_PARALLEL_LEVEL limits
# the build's jobs as usual.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$top/support/lib/common.sh"
build=${BUILD_DIR:-$top/build}
targets=() configure=()
while [ $# -gt 0 ]; do
    case $1 in
        --target) targets+=(--target "${2:?--target needs a name}"); shift ;;
        --help | -h) script_help; exit 0 ;;
        -D?* | -U?*) configure+=("$1") ;;
        *) usage_error "unknown argument $1" ;;
    esac
    shift
done
cmake -S "$top" -B "$build" -G Ninja -DBUILD_TESTING=ON "${configure[@]}" >/dev/null
cmake --build "$build" "${targets[@]}"
