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

# A desktop has a session bus. Without one, the first Qt program on the
# display would autolaunch a bus that outlives it, and that program alone
# would pay for it; a bus of this run's own is ended with the run.
session=()
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
    session=(dbus-run-session --)
fi

out="$build/bench-results"
"${session[@]}" "$root/support/with-xsession.sh" "$build/bench/ubex-startup-bench" \
    --tool "$build/tool/varnel-ubex-tool" \
    --bare-dialog "$build/bench/ubex-bare-dialog" \
    --bare-handover "$build/bench/ubex-bare-handover" \
    --out "$out" "$@"
