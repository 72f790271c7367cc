#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# The run command of the README as CI meets it, with no terminal and no display,
# plain and --headless-wayland: each must end with status 0 after printing
# the path of a screenshot that is a real PNG. Installs what run-tool.sh
# installs.
#   check-run-tool.sh
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$top/support/lib/common.sh"
no_options "$@"
workdir=$(mktemp -d "${TMPDIR:-/tmp}/check-run-tool.XXXXXX")
remove_at_exit "$workdir"

for mode in x11 wayland; do
    shot="$workdir/tool-$mode.png" args=() status=0
    [ $mode = x11 ] || args=(--headless-wayland)
    run="run-tool.sh${args[*]:+ ${args[*]}}"
    env -u DISPLAY -u WAYLAND_DISPLAY UBEX_SCREENSHOT="$shot" "$top/support/run-tool.sh" "${args[@]}" \
        </dev/null >"$workdir/out" 2>"$workdir/err" || status=$?
    [ "$status" -eq 0 ] || { echo "$run ended with status $status" >&2; cat "$workdir/out" "$workdir/err" >&2; exit 1; }
    grep -qxF "screenshot: $shot" "$workdir/out" || { echo "no screenshot path printed ($mode)" >&2; cat "$workdir/out" >&2; exit 1; }
    [ "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the screenshot is not a PNG ($mode)"
    echo "$run: status 0, screenshot written"
done
