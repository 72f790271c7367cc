#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Installs what is missing, builds and starts the gallery of the library's
# widgets (examples/gallery) on the display, or without one on a private X
# session, writing a screenshot whose path it prints (UBEX_SCREENSHOT's).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/support/install-deps.sh"
"$top/support/build.sh" >/dev/null
build="${BUILD_DIR:-$top/build}"
gallery="$build/examples/gallery/zunt-gallery"
# shellcheck source-path=SCRIPTDIR source=demo-schema.sh
. "$top/support/demo-schema.sh"
use_demo_schema "$build"
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$gallery"
fi
exec "$top/support/with-xsession.sh" "$top/support/show-headless.sh" "$gallery"
