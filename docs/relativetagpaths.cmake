# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Doxygen writes the absolute folder of every file into the tag file
# (<path>), so the installed tag file would differ with the folder the tree
# was built in. The folders are made relative to the top of the tree; those
# who link to this documentation through the tag file use the page and
# anchor names, never these folders.
#   cmake -DTAGFILE=FILE -DTOP=DIR -P relativetagpaths.cmake
file(READ "${TAGFILE}" tags)
string(REPLACE "<path>${TOP}/" "<path>" tags "${tags}")
file(WRITE "${TAGFILE}" "${tags}")
