#!/usr/bin/env bash
# Installs what is missing, builds, and starts the gallery of the library's
# widgets (examples/gallery). With a display it simply shows the window;
# without one it starts a private X session, shows the gallery there and
# writes a screenshot whose path it prints (UBEX_SCREENSHOT chooses it).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/support/install-deps.sh"
"$top/support/build.sh" >/dev/null
build="${BUILD_DIR:-$top/build}"
gallery="$build/examples/gallery/zunt-gallery"

# Without the desktop's own style schema, the stand-in one on the key-file
# backend, so that the font size can be changed live from another terminal.
if ! gsettings list-schemas 2>/dev/null | grep -qx org.dreva.style; then
    schemas="$build/demo-schemas"
    mkdir -p "$schemas"
    cp "$top/support/schemas/"*.gschema.xml "$schemas/"
    glib-compile-schemas "$schemas"
    export GSETTINGS_SCHEMA_DIR="$schemas"
    export GSETTINGS_BACKEND=${GSETTINGS_BACKEND:-keyfile}
    echo "Desktop style schema: stand-in. Change the font size with:"
    echo "  GSETTINGS_SCHEMA_DIR=$schemas GSETTINGS_BACKEND=$GSETTINGS_BACKEND gsettings set org.dreva.style system-font-size 14"
fi

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$gallery"
fi
exec "$top/support/with-xsession.sh" "$top/support/show-headless.sh" "$gallery"
