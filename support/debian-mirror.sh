# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# Sourced by the scripts that build a Debian root with mmdebstrap.
# find_mirror prints the URIs of this machine's bookworm sources, from
# one-line lists and deb822 files alike; Debian 13 comes from the same archive.
find_mirror() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -E 's/\[[^]]*\]//' "$f" | awk '$1 == "deb" && $3 == "bookworm" { print $2 }'
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk 'BEGIN { RS = ""; FS = "\n" }
             { uri = ""; deb = 0; suite = 0; off = 0
               for (i = 1; i <= NF; i++) {
                   if ($i ~ /^URIs:/)   { split($i, a, /[ \t]+/); uri = a[2] }
                   if ($i ~ /^Types:/   && $i ~ /[ \t]deb([ \t]|$)/) deb = 1
                   if ($i ~ /^Suites:/  && $i ~ /[ \t]bookworm([ \t]|$)/) suite = 1
                   if ($i ~ /^Enabled:[ \t]*no/) off = 1
               }
               if (uri != "" && deb && suite && !off) { print uri; exit } }' "$f"
    done
}
