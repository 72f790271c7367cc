#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Builds the libFuzzer targets with clang into build-fuzz/ (or
# $FUZZ_BUILD_DIR) and runs each for a bounded time, starting from its corpus
# in tests/fuzz/corpus/<name>. Any crash, leak or time-out fails the run.
# Installs clang and the rest of the suite's packages first (install-deps.sh).
#   run-fuzzers.sh [SECONDS-PER-TARGET]   (default 60)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$top/support/lib/common.sh"
no_options "$@"
[ $# -le 1 ] || usage_error "takes one number of seconds"
seconds=${1:-60}
case $seconds in '' | *[!0-9]*) usage_error "SECONDS-PER-TARGET is a whole number, not $seconds" ;; esac
build=${FUZZ_BUILD_DIR:-$top/build-fuzz}
"$top/support/install-deps.sh"
# The library static: clang links its sanitizers' runtime into programs
# alone, and the shared library, which may leave no symbol undefined
# (--no-undefined), cannot be linked with their instrumentation. The
# fuzzers reach into the library's inside, which they link whole either way.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DBUILD_TESTING=OFF -DUBEX_FUZZ=ON \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The fuzzers alone, and what they link: the rest is built and tested elsewhere.
mapfile -t targets < <(sed -n 's/^ubex_add_fuzzer(\(fuzz_[a-z0-9_]*\) .*/\1/p' "$top/tests/fuzz/CMakeLists.txt")
[ ${#targets[@]} -gt 0 ] || fail "no fuzzer in tests/fuzz/CMakeLists.txt"
cmake --build "$build" --target "${targets[@]}"

export LSAN_OPTIONS="suppressions=$top/support/sanitizers/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="fast_unwind_on_malloc=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d "${TMPDIR:-/tmp}/fuzz.XXXXXX")
remove_at_exit "$work"

# Each fuzzer is one process on one processor: as many at a time as there
# are processors, so that each gets the time it asks for. Started as
# themselves (exec), so that an early exit ends them by their ids.
fuzzers=() pids=() statuses=() cpus=$(nproc) failed=0
for fuzzer in "$build"/tests/fuzz/fuzz_*; do [ ! -f "$fuzzer" ] || [ ! -x "$fuzzer" ] || fuzzers+=("$fuzzer"); done
# reap I: waits for fuzzer I and keeps its status.
reap() { statuses[$1]=0; wait "${pids[$1]}" || statuses[$1]=$?; }
for i in "${!fuzzers[@]}"; do
    [ "$i" -lt "$cpus" ] || reap $((i - cpus))
    name=$(basename "${fuzzers[i]}")
    # New finds go to a scratch corpus; the repository's stays small.
    mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
    echo "== $name: ${seconds}s"
    (cd "$work/$name" && exec "${fuzzers[i]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$work/$name/artifacts/" -print_final_stats=1 \
        corpus "$top/tests/fuzz/corpus/${name#fuzz_}" >log 2>&1) &
    pids[i]=$!
    own_process $!
done
for i in "${!pids[@]}"; do [ -n "${statuses[i]:-}" ] || reap "$i"; done

for i in "${!fuzzers[@]}"; do
    name=$(basename "${fuzzers[i]}")
    artifacts=$(ls "$work/$name/artifacts/")
    if [ "${statuses[i]}" -eq 0 ] && [ -z "$artifacts" ]; then
        echo "== $name: $(grep -E '^stat::number_of_executed_units|^Done' "$work/$name/log" | tr '\n' ' ')"
        continue
    fi
    echo "== $name failed:"
    tail -n 60 "$work/$name/log"
    if [ -n "$artifacts" ]; then
        printf 'artifacts of %s:\n%s\n' "$name" "$artifacts"
        [ -z "${FUZZ_KEEP:-}" ] || cp "$work/$name/artifacts/"* "$FUZZ_KEEP/" || true
    fi
    failed=$((failed + 1))
done
echo "fuzzers: $((${#fuzzers[@]} - failed)) passed, $failed failed"
[ ${#fuzzers[@]} -gt 0 ] && [ "$failed" -eq 0 ]
