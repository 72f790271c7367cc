#!/usr/bin/env bash
# Installs the build into a fresh prefix, builds a consumer against that
# prefix alone, runs it and checks what it prints.
#   check.sh BUILD_DIR [COMPILER_FLAGS]
set -eu
build=$1
flags=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zunt-consumer.XXXXXX")
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake -S "$here" -B "$work/build" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$work/build" >/dev/null
output=$(QT_QPA_PLATFORM=offscreen "$work/build/zunt_consumer")
echo "$output"

expect() {
    grep -qxF -- "$1" <<<"$output" || { echo "missing line: $1" >&2; exit 1; }
}
expect 'label zunt::ZuntLabel <html><head/><body><p>a<span style="color:#ff0000;">1</span>b</p></body></html>'
expect 'panel zunt::RadiusWidget'
expect 'score 3 112x16'
expect 'watcher 1'
expect 'points 0'
echo "consumer: ok"
