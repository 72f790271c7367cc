#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# The README's run command as CI meets it: no terminal and no display, and
# its headless Wayland form. Each must end with status 0 after printing the
# path of a screenshot that is a real PNG.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$top/support/lib/common.sh"
workdir=$(mktemp -d "${TMPDIR:-/tmp}/check-run-tool.XXXXXX")
remove_at_exit "$workdir"

# Once as it comes, once in a headless Wayland session.
for mode in x11 wayland; do
    shot="$workdir/tool-$mode.png"
    args=()
    [ $mode = wayland ] && args=(--headless-wayland)
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY UBEX_SCREENSHOT="$shot" "$top/support/run-tool.sh" "${args[@]}" \
        </dev/null >"$workdir/out" 2>"$workdir/err" || status=$?
    if [ "$status" -ne 0 ]; then
        echo "run-tool.sh${args[*]:+ ${args[*]}} ended with status $status" >&2
        cat "$workdir/out" "$workdir/err" >&2
        exit 1
    fi
    grep -qxF "screenshot: $shot" "$workdir/out" || { echo "no screenshot path printed ($mode)" >&2; cat "$workdir/out" >&2; exit 1; }
    [ "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] \
        || { echo "the screenshot is not a PNG ($mode)" >&2; exit 1; }
    echo "run-tool.sh${args[*]:+ ${args[*]}}: status 0, screenshot written"
done
