# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# Sourced by the run commands. Without the desktop's style schema,
# use_demo_schema BUILD_DIR compiles the stand-in into BUILD_DIR and exports
# it on the key-file backend, so that the gsettings command it prints, run in
# another terminal, changes the running program.
use_demo_schema() {
    gsettings list-schemas 2>/dev/null | grep -qx org.dreva.style && return 0
    local schemas="$1/demo-schemas"
    mkdir -p "$schemas"
    cp "$(dirname "${BASH_SOURCE[0]}")/../schemas/"*.gschema.xml "$schemas/"
    glib-compile-schemas "$schemas"
    export GSETTINGS_SCHEMA_DIR="$schemas"
    export GSETTINGS_BACKEND=${GSETTINGS_BACKEND:-keyfile}
    echo "Desktop style schema: stand-in. Change the font size with:"
    echo "  GSETTINGS_SCHEMA_DIR=$schemas GSETTINGS_BACKEND=$GSETTINGS_BACKEND gsettings set org.dreva.style system-font-size 14"
}
