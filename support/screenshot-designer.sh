#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# The screenshot of Qt Designer in docs/using-zunt.md, on a private X session, with the
# built plugin (through QT_PLUGIN_PATH), the test form open, the widget box
# filtered to the "zunt" group and the colour label's properties shown.
#   screenshot-designer.sh [BUILD_DIR] [PNG]   ($BUILD_DIR or build/, docs/images/designer.png)
# Needs Designer (qttools5-dev-tools, qt6-tools-dev-tools), xdotool, imagemagick;
# installs nothing (install-deps.sh does).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$top/support/lib/common.sh"
# --inside is its own second run, inside the X session.
[ "${1:-}" = --inside ] || no_options "$@"

# Sets window once Designer shows its main window.
designer_shown() {
    window=$(xdotool search --onlyvisible --pid "$designer_pid" --name '^Qt Designer' 2>/dev/null | head -n1 || true)
    [ -n "$window" ]
}

if [ "${1:-}" = --inside ]; then
    build=$2 shot=$3 designer=$4
    # A fresh home each time for Designer's settings (window layout, recent
    # files): the picture is always the same, and nobody's own are touched.
    home=$(mktemp -d "${TMPDIR:-/tmp}/designer-home.XXXXXX")
    remove_at_exit "$home"
    QT_PLUGIN_PATH="$build/plugins" HOME="$home" XDG_CONFIG_HOME="$home/.config" \
        "$designer" "$top/tests/designer/form/zuntform.ui" >"$home/designer.log" 2>&1 &
    designer_pid=$!
    own_process "$designer_pid"
    wait_for --while "$designer_pid" --log "$home/designer.log" 10 "Designer's window did not appear" designer_shown
    xdotool windowsize --sync "$window" 1280 780 windowmove --sync "$window" 0 0
    sleep 1 # the docks settle after the first show
    # Places in Designer's default layout at 1280 x 780: the widget box filter
    # (top left), the label in the object inspector (top right), then the end
    # of its property list.
    xdotool mousemove --sync 128 116 click 1 type --delay 50 zunt
    xdotool mousemove --sync 826 181 click 1
    xdotool mousemove --sync 840 440 click 1 key End
    sleep 0.5
    import -window root "$shot"
    echo "screenshot: $shot"
    exit 0
fi

build=${1:-${BUILD_DIR:-$top/build}}
shot=${2:-$top/docs/images/designer.png}
[ -f "$build/CMakeCache.txt" ] || fail "no build in $build"
major=$(sed -n 's/^QT_MAJOR_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
designer=${DESIGNER:-/usr/lib/qt${major:-5}/bin/designer}
[ -x "$designer" ] || fail "no Designer at $designer (qttools5-dev-tools / qt6-tools-dev-tools)"
[ -n "$(find "$build/plugins/designer" -name '*.so' 2>/dev/null)" ] ||
    fail "no Designer plugin in $build/plugins/designer: build the target zunt_designer"
mkdir -p "$(dirname "$shot")"
shot=$(cd "$(dirname "$shot")" && pwd)/$(basename "$shot")
exec "$top/support/with-xsession.sh" "$0" --inside "$build" "$shot" "$designer"
