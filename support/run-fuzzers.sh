#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Builds the libFuzzer targets with clang into build-fuzz/ (or
# $FUZZ_BUILD_DIR) and runs each for a bounded time, starting from its corpus
# in tests/fuzz/corpus/<name>. Any crash, leak or time-out fails the run.
#   run-fuzzers.sh [SECONDS-PER-TARGET]   (default 60)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$top/support/lib/common.sh"
seconds=${1:-60}
build=${FUZZ_BUILD_DIR:-$top/build-fuzz}
"$top/support/install-deps.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DBUILD_TESTING=OFF -DUBEX_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"

export LSAN_OPTIONS="suppressions=$top/support/sanitizers/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="fast_unwind_on_malloc=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d "${TMPDIR:-/tmp}/fuzz.XXXXXX")
remove_at_exit "$work"
failed=0
ran=0
for fuzzer in "$build"/tests/fuzz/fuzz_*; do
    if [ ! -f "$fuzzer" ] || [ ! -x "$fuzzer" ]; then
        continue
    fi
    name=$(basename "$fuzzer")
    seeds="$top/tests/fuzz/corpus/${name#fuzz_}"
    # New finds go to a scratch corpus; the repository's stays small.
    mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
    echo "== $name: ${seconds}s"
    if ! (cd "$work/$name" && "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$work/$name/artifacts/" -print_final_stats=1 \
            corpus "$seeds" >log 2>&1); then
        tail -n 60 "$work/$name/log"
        failed=$((failed + 1))
    else
        grep -E '^stat::number_of_executed_units|^Done' "$work/$name/log" || true
    fi
    if ls "$work/$name/artifacts/"* >/dev/null 2>&1; then
        echo "artifacts of $name:"; ls "$work/$name/artifacts/"
        if [ -n "${FUZZ_KEEP:-}" ]; then
            cp "$work/$name/artifacts/"* "$FUZZ_KEEP/" || true
        fi
        failed=$((failed + 1))
    fi
    ran=$((ran + 1))
done
echo "fuzzers: $((ran - failed)) passed, $failed failed"
[ "$ran" -gt 0 ] && [ "$failed" -eq 0 ]
