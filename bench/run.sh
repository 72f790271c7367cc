#!/usr/bin/env bash
# Builds the tool and the benchmark programs (Release, a build directory of
# their own) and prints the tool's start-up, memory and hand-over figures
# against bare Qt programs, all on one private X display.
#   bench/run.sh [--qt 5|6] [--rounds N] [--handover-rounds N] [--settle-ms MS]
# --qt chooses the Qt to build against (default 5). UBEX_BENCH_BUILD_DIR
# chooses the build directory (default: build-bench, build-bench-qt6 for Qt 6).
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
default_build=$root/build-bench
[ "$qt" = 6 ] && default_build=$root/build-bench-qt6
build=${UBEX_BENCH_BUILD_DIR:-$default_build}

# Tests are not needed for figures and would only lengthen the build.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DUBEX_BUILD_BENCHMARKS=ON -DQT_MAJOR_VERSION="$qt" >/dev/null
cmake --build "$build" --target varnel-ubex-tool ubex-bare-dialog ubex-bare-handover ubex-startup-bench

# support/with-xsession.sh gives the display a session bus of its own, as a
# desktop has, so no program autolaunches one that outlives the run.
out="$build/bench-results"
"$root/support/with-xsession.sh" "$build/bench/ubex-startup-bench" \
    --tool "$build/tool/varnel-ubex-tool" \
    --bare-dialog "$build/bench/ubex-bare-dialog" \
    --bare-handover "$build/bench/ubex-bare-handover" \
    --out "$out" "$@"
