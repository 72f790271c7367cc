#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Builds the tool and the benchmark programs (Release, a build directory of
# their own) and prints the tool's start-up, memory and hand-over figures
# against bare Qt programs, on a private X display and, in the same rounds,
# on a private headless Wayland session.
#   bench/run.sh [--qt 5|6] [--x11-only] [--rounds N] [--handover-rounds N]
#                [--settle-ms MS]
# --qt chooses the Qt to build against (default 5); --x11-only leaves the
# Wayland session out. UBEX_BENCH_BUILD_DIR chooses the build directory
# (default: build-bench, build-bench-qt6 for Qt 6).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
qt=5
if [ "${1:-}" = --qt ]; then
    case ${2:-} in
        5 | 6) qt=$2 ;;
        *) echo "run.sh: --qt takes 5 or 6" >&2; exit 2 ;;
    esac
    shift 2
fi
wayland=yes
if [ "${1:-}" = --x11-only ]; then
    wayland=no
    shift
fi
default_build=$root/build-bench
[ "$qt" = 6 ] && default_build=$root/build-bench-qt6
build=${UBEX_BENCH_BUILD_DIR:-$default_build}

# Tests are not needed for figures and would only lengthen the build.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DUBEX_BUILD_BENCHMARKS=ON -DQT_MAJOR_VERSION="$qt" >/dev/null
cmake --build "$build" --target varnel-ubex-tool ubex-bare-dialog ubex-bare-handover ubex-startup-bench

# support/with-xsession.sh gives the display a session bus of its own, as a
# desktop has, so no program autolaunches one that outlives the run. The
# Wayland session runs inside it and hands its own bus on; it passes no X
# display along, so the harness is told the X display by name.
out="$build/bench-results"
harness=("$build/bench/ubex-startup-bench"
    --tool "$build/tool/varnel-ubex-tool"
    --bare-dialog "$build/bench/ubex-bare-dialog"
    --bare-handover "$build/bench/ubex-bare-handover"
    --out "$out")
if [ $wayland = yes ]; then
    # shellcheck disable=SC2016 # expanded by the inner shell, on the X display
    "$root/support/with-xsession.sh" bash -c 'exec "$1" "${@:2}" --x-display "$DISPLAY"' _ \
        "$root/support/with-wayland-session.sh" "${harness[@]}" --wayland "$@"
else
    "$root/support/with-xsession.sh" "${harness[@]}" "$@"
fi
