#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Builds and starts the gallery of the library's widgets (examples/gallery)
# on the X display there is, else (or with --headless) on a private X
# session, writing a screenshot to a temporary file (or UBEX_SCREENSHOT)
# whose path it prints.
#   run-gallery.sh [--headless]
# Installs first what building and running need, where it is missing
# (install-deps.sh --run, as run-tool.sh does). Builds in build/ (or
# $BUILD_DIR) the gallery only.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$top/support/lib/common.sh"
headless=no
while [ $# -gt 0 ]; do
    case $1 in
        --headless) headless=yes ;;
        --help | -h) script_help; exit 0 ;;
        *) usage_error "unknown option $1" ;;
    esac
    shift
done
"$top/support/install-deps.sh" --run
"$top/support/build.sh" --target zunt-gallery >/dev/null
build="${BUILD_DIR:-$top/build}"
gallery="$build/examples/gallery/zunt-gallery"
# shellcheck source-path=SCRIPTDIR source=lib/demo-schema.sh
. "$top/support/lib/demo-schema.sh"
use_demo_schema "$build"
if [ $headless = no ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$gallery"
fi
exec "$top/support/with-xsession.sh" "$top/support/show-headless.sh" "$gallery"
