#!/usr/bin/env bash
# In the Debian 13 root, with the tree to package at /src: installs what the
# package build needs (its build dependencies, with PROFILES, and lintian),
# builds the packages the distribution's way and runs lintian on them, as
# support/build-package.sh does on Debian 12. The packages and the .changes
# stay in /packages.
#   package.sh [PROFILES]      PROFILES: build profiles, comma-separated
set -eu
profiles=${1:-}
mkdir /packages
cp -a /src /packages/src
cd /packages/src
echo "== Debian 13: build dependencies${profiles:+ (profiles $profiles)}"
apt-get update -qq
apt-get install -y -qq --no-install-recommends lintian fakeroot >/dev/null
apt-get build-dep -y -qq --no-install-recommends ${profiles:+-P "$profiles"} . >/dev/null
echo "== Debian 13: dpkg-buildpackage -us -uc -b${profiles:+ -P$profiles}"
SECONDS=0
dpkg-buildpackage -us -uc -b ${profiles:+"-P$profiles"}
echo "== Debian 13: the package build took ${SECONDS}s"
cd /packages
changes=$(ls ./*.changes)
echo "== Debian 13: lintian $changes"
# As on Debian 12: everything printed, errors that are not overridden fail.
report=$(lintian --fail-on none --display-info --pedantic --show-overrides "$changes")
printf '%s\n' "$report"
if grep -q '^E: ' <<<"$report"; then
    echo "package.sh: lintian reports errors" >&2
    exit 1
fi
