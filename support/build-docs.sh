#!/usr/bin/env bash
# Builds the library's reference documentation into build-docs/ (or
# $DOCS_BUILD_DIR): HTML in docs/html/ and the Qt help file docs/zunt.qch
# (docs/zunt-qt6.qch for Qt 6). Every Doxygen warning, such as an
# undocumented public member or a reference that leads nowhere, fails it.
#   build-docs.sh [CMAKE-ARGUMENT...]     e.g. build-docs.sh -DQT_MAJOR_VERSION=6
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${DOCS_BUILD_DIR:-$top/build-docs}
deps=(--docs)
for argument in "$@"; do
    case $argument in -DQT_MAJOR_VERSION=6) deps+=(--qt6) ;; esac
done
"$top/support/install-deps.sh" "${deps[@]}"
cmake -S "$top" -B "$build" -G Ninja -DBUILD_TESTING=OFF "$@" >/dev/null
cmake --build "$build" --target docs
qch=$(find "$build/docs" -maxdepth 1 -name '*.qch')
[ -s "$build/docs/html/index.html" ] && [ -n "$qch" ] || { echo "build-docs.sh: no HTML or no Qt help file" >&2; exit 1; }
echo "HTML: $build/docs/html/index.html"
echo "Qt help file: $qch"
