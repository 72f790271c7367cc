#!/usr/bin/env bash
# Builds the tool and the benchmark programs (Release, a build directory of
# their own) and prints the tool's start-up, memory and hand-over figures
# against bare Qt programs, all on one private X display.
#   bench/run.sh [--rounds N] [--handover-rounds N] [--settle-ms MS]
# UBEX_BENCH_BUILD_DIR chooses the build directory (default: build-bench).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${UBEX_BENCH_BUILD_DIR:-$root/build-bench}

# Tests are not needed for figures and would only lengthen the build.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DUBEX_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target varnel-ubex-tool ubex-bare-dialog ubex-bare-handover ubex-startup-bench

# support/with-xsession.sh gives the display a session bus of its own, as a
# desktop has, so no program autolaunches one that outlives the run.
out="$build/bench-results"
"$root/support/with-xsession.sh" "$build/bench/ubex-startup-bench" \
    --tool "$build/tool/varnel-ubex-tool" \
    --bare-dialog "$build/bench/ubex-bare-dialog" \
    --bare-handover "$build/bench/ubex-bare-handover" \
    --out "$out" "$@"
