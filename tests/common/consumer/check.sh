#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Builds a consumer against the installed library, runs it and checks what it
# prints: against a fresh prefix that a build is installed into, or against
# the library that the system's packages installed (the packages' own test).
#   check.sh BUILD_DIR PACKAGE [COMPILER_FLAGS [DESIGNER_PLUGIN]]
#   check.sh --installed PACKAGE
# PACKAGE is the CMake package the build installs: zunt, or zunt-qt6.
# DESIGNER_PLUGIN is where the Designer plugin installs, relative to the
# prefix; empty when the build has none.
set -eu
if [ "$1" = --installed ]; then
    build=""
    package_name=$2
    flags=""
    designer_plugin=""
else
    build=$1
    package_name=$2
    flags=${3:-}
    designer_plugin=${4:-}
fi
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../../../support/lib/common.sh
. "$here/../../../support/lib/common.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/zunt-consumer.XXXXXX")
remove_at_exit "$work"

if [ -n "$build" ]; then
    prefix=$work/prefix
    cmake --install "$build" --prefix "$prefix" >/dev/null
else
    prefix=/usr
fi
# The Qt 6 build installs beside the Qt 5 one, under names of its own.
case $package_name in
    zunt) headers=include/zunt ;;
    *) headers=include/$package_name/zunt ;;
esac
[ -f "$prefix/$headers/zunt.h" ] || { echo "no $headers/zunt.h installed" >&2; exit 1; }
# A shared library by default, a static archive when the build chose one.
library=$(find "$prefix" -name "lib$package_name.so" -o -name "lib$package_name.a" | head -n 1)
[ -n "$library" ] || { echo "no lib$package_name.so or lib$package_name.a installed" >&2; exit 1; }
libdir=$(dirname "$library")
static=""
case $library in
    *.a) static=--static ;;
esac
if [ -n "$designer_plugin" ] && [ ! -f "$prefix/$designer_plugin" ]; then
    echo "no Designer plugin at $designer_plugin" >&2
    exit 1
fi
# The package asks its users for what they need and no more: Qt's bus module
# is the tool's business, not the library's.
mapfile -t package < <(find "$prefix" -path "*/cmake/$package_name/*.cmake")
[ ${#package[@]} -gt 0 ] || { echo "no CMake package installed" >&2; exit 1; }
if grep -l 'DBus' "${package[@]}"; then
    echo "the installed package asks for Qt DBus" >&2
    exit 1
fi
# The installed plugin shares the program's library only when that is shared.
designer_dir=""
if [ -n "$designer_plugin" ] && [ -z "$static" ]; then
    designer_dir=$(dirname "$prefix/$designer_plugin")
fi
cmake -S "$here" -B "$work/build" -G Ninja ${build:+-DCMAKE_PREFIX_PATH="$prefix"} -DZUNT_PACKAGE="$package_name" \
    -DZUNT_FORM_DIR="$here/../../designer/form" -DZUNT_DESIGNER_DIR="$designer_dir" \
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
expect 'form Total 42 files #ff0000 20 0.5 12 12 2 #ff0000 #0000ff'
expect 'watcher 1'
expect 'points 0'
if [ -n "$designer_dir" ]; then
    expect 'loaded Total 42 files'
fi

# The same library for programs built without CMake: the pkg-config file
# alone gives the compiler and the link what they need, the shared library
# without --static, as its settings backend is its own business.
pc=$(find "$prefix" -path "*/pkgconfig/$package_name.pc")
[ -n "$pc" ] || { echo "no pkgconfig/$package_name.pc installed" >&2; exit 1; }
# shellcheck disable=SC2086 # empty or one word
pc_flags=$(PKG_CONFIG_PATH="$(dirname "$pc")" pkg-config --cflags --libs $static "$package_name")
# shellcheck disable=SC2086 # the flags are words
c++ -std=c++17 $flags "$here/pkgconfig/main.cpp" -o "$work/pkgconfig-consumer" $pc_flags
# A prefix of its own is not where the loader looks.
output=$(QT_QPA_PLATFORM=offscreen LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" "$work/pkgconfig-consumer")
echo "$output"
expect 'pkg-config label <html><head/><body><p><span style="color:#ff0000;">1</span> <span style="color:#0000ff;">2</p></body></html>'
expect 'pkg-config watcher 1'
echo "consumer: ok"
