#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Builds the library's reference documentation into build-docs/ (or
# $DOCS_BUILD_DIR): docs/html/ and docs/zunt.qch (zunt-qt6.qch for Qt 6);
# every Doxygen warning fails it. Then installs the docs alone into a scratch
# prefix and checks that they land where the documentation package wants them.
# Installs Doxygen, Qt's help generator and Qt's tag files first
# (install-deps.sh --docs, with --qt6 for Qt 6).
#   build-docs.sh [-DNAME=VALUE...]     e.g. build-docs.sh -DQT_MAJOR_VERSION=6
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$top/support/lib/common.sh"
ubex_allowed_options='-[DU]?*'
no_options "$@"
build=${DOCS_BUILD_DIR:-$top/build-docs}
deps=(--docs) qt=5 name=zunt
for argument in "$@"; do
    case $argument in -DQT_MAJOR_VERSION=6) deps+=(--qt6) qt=6 name=zunt-qt6 ;; esac
done
"$top/support/install-deps.sh" "${deps[@]}"
cmake -S "$top" -B "$build" -G Ninja -DBUILD_TESTING=OFF -DZUNT_BUILD_DOCS=ON "$@" >/dev/null
cmake --build "$build" --target docs

prefix=$(mktemp -d "${TMPDIR:-/tmp}/zunt-docs.XXXXXX")
remove_at_exit "$prefix"
cmake --install "$build" --component docs --prefix "$prefix" >/dev/null
[ -s "$prefix/share/doc/lib$name-doc/html/index.html" ] || fail "no share/doc/lib$name-doc/html/index.html installed"
[ -s "$prefix/share/qt$qt/doc/$name.qch" ] || fail "no share/qt$qt/doc/$name.qch installed"
[ -z "$(find "$prefix" -name '*.qhp')" ] || fail "the help project was installed with the pages"
echo "HTML: $build/docs/html/index.html"
echo "Qt help file: $build/docs/$name.qch"
