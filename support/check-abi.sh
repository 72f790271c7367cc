#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Compares the ABI that a build's zunt library exports with the one kept in
# the tree for its SONAME (common/abi/SONAME.abi, written by libabigail's
# abidw), through abidiff, and fails on any difference: a function or
# variable gone, or one whose signature or types changed, breaks the
# programs built against the reference; one that the reference does not have
# yet breaks none, but is recorded (--update), as the Debian symbols files
# record it. debian/README.source has the rule. Only the library's own
# types count, those of the headers it installs: Qt's, and the private
# classes behind the library's pointers, change without breaking it.
#
#   check-abi.sh [--update] [BUILD_DIR]
#
# --update   writes the build's ABI as the reference instead of comparing
#            (after an addition, or for a new SONAME)
# BUILD_DIR  a build of the tree, Qt 5 or Qt 6, with debug information (the
#            tree's default build type has it); default build/ (or
#            $BUILD_DIR), as support/build.sh makes it
set -eu -o pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$top/support/lib/common.sh"

update=no
while [ $# -gt 0 ]; do
    case $1 in
        --update) update=yes; shift ;;
        -h | --help) sed -n '5,21s/^# \{0,1\}//p' "$0"; exit 0 ;;
        -*) echo "$ubex_me: unknown option $1" >&2; exit 2 ;;
        *) break ;;
    esac
done
[ $# -le 1 ] || { echo "$ubex_me: one build folder at most" >&2; exit 2; }
build=${1:-${BUILD_DIR:-$top/build}}
[ -f "$build/CMakeCache.txt" ] || fail "$build is no CMake build (support/build.sh makes one)"
command -v abidiff >/dev/null || fail "abidiff is missing: support/install-deps.sh --lint installs it"

# The library itself, not its links: libzunt.so.1.x.y, or libzunt-qt6's.
mapfile -t libs < <(find "$build" -path "$build/CMakeFiles" -prune -o -type f \
    -regextype posix-extended -regex '.*/libzunt(-qt[0-9]+)?\.so\.[0-9.]+' -print)
[ ${#libs[@]} -eq 1 ] || fail "$build has ${#libs[@]} zunt shared libraries (${libs[*]:-none}), not one"
lib=${libs[0]}
soname=$(readelf -d "$lib" | sed -n 's/.*Library soname: \[\(.*\)\]$/\1/p')
[ -n "$soname" ] || fail "$lib has no SONAME"
reference=$top/common/abi/$soname.abi

# The headers that the library installs are its interface.
work=$(mktemp -d "${TMPDIR:-/tmp}/check-abi.XXXXXX")
remove_at_exit "$work"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
headers=$(find "$work/prefix/include" -name zunt.h -path '*/zunt/zunt.h' -printf '%h\n' | head -n 1)
[ -n "$headers" ] || fail "the install of $build has no zunt/zunt.h"

if [ $update = yes ]; then
    mkdir -p "${reference%/*}"
    # Neither the build's paths nor line numbers: the reference changes
    # with the ABI only.
    abidw --no-corpus-path --no-comp-dir-path --no-show-locs \
        --headers-dir "$headers" --drop-private-types --out-file "$reference" "$lib"
    echo "check-abi: $reference written from $lib"
    exit 0
fi
[ -f "$reference" ] || fail "no reference for $soname ($reference): a new SONAME needs one, written with --update"

# The instantiations of the standard library's templates that its headers
# export from the library differ between GCC releases (the symbols files
# call them optional for that), and are no part of its interface.
printf '%s\n' '[suppress_function]' '  name_regexp = ^std::' >"$work/suppressions"
status=0
abidiff --headers-dir1 "$headers" --headers-dir2 "$headers" --suppressions "$work/suppressions" \
    --no-show-locs "$reference" "$lib" >"$work/report" || status=$?
cat "$work/report"
# abidiff's status is a bit set: 1 an error, 2 a wrong usage, 4 a change of
# the ABI, 8 one that breaks it.
[ $((status & 3)) -eq 0 ] || fail "abidiff could not compare (status $status)"
if [ $((status & 8)) -ne 0 ]; then
    fail "$soname: the ABI of the reference is broken (above); such a change needs a new SONAME"
fi
if [ "$status" -ne 0 ]; then
    fail "$soname: the ABI differs from the reference (above); an addition raises the minor version and is recorded: support/check-abi.sh --update, and the symbols file in debian/"
fi
echo "check-abi: $soname exports the ABI of $reference"
