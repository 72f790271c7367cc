#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# In the Debian 13 root, with support/install-deps.sh copied to /root:
# installs the packages and checks that every name on the list is a package
# of this release and installed.
#   install.sh INSTALL-DEPS-OPTION...
set -eu
/root/install-deps.sh "$@"
for p in $(/root/install-deps.sh "$@" --list); do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -qx 'install ok installed' \
        || { echo "not installed: $p" >&2; exit 1; }
done
apt-get clean
rm -f /root/install-deps.sh
