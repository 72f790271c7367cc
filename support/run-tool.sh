#!/usr/bin/env bash
# Installs what is missing, builds, and starts the tool. With a display it
# simply shows the window; without one it starts a private X session, shows
# the tool there and writes a screenshot whose path it prints.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/support/install-deps.sh"
"$top/support/build.sh" >/dev/null
tool="${BUILD_DIR:-$top/build}/tool/varnel-ubex-tool"

# Without a desktop session Qt looks for icons in hicolor only; say which
# desktop this is, as a session would, so its icon theme is used.
export XDG_CURRENT_DESKTOP=${XDG_CURRENT_DESKTOP:-GNOME}

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$tool"
fi

exec "$top/support/with-xsession.sh" "$top/support/show-headless.sh" "$tool"
