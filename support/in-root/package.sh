#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# In the Debian 13 root, with the tree to package at /src: installs what the
# package build needs (its build dependencies, with the profiles, and
# lintian), builds the packages the distribution's way and runs lintian on
# them, as support/build-package.sh does on Debian 12. The packages and the
# .changes stay in /packages.
#   package.sh [--profiles LIST] [--version VERSION] [--vary] [--no-lintian] [--no-debug-symbols]
# The options are those of support/build-package.sh (--no-lintian is the
# part of its --no-checks that runs in here).
set -eu -o pipefail
profiles=""
version=""
vary=no
lint=yes
while [ $# -gt 0 ]; do
    case $1 in
        --profiles) profiles=$2; shift 2 ;;
        --version) version=$2; shift 2 ;;
        --vary) vary=yes; shift ;;
        --no-lintian) lint=no; shift ;;
        --no-debug-symbols) export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }noautodbgsym"; shift ;;
        *) echo "package.sh: unknown option $1" >&2; exit 2 ;;
    esac
done

src=/packages/src
if [ $vary = yes ]; then
    src=/packages/another/build-path/varnel-ubex-tool
fi
mkdir -p "$(dirname "$src")"
cp -a /src "$src"
cd "$src"
if [ -n "$version" ]; then
    sed -i "1s/([^)]*)/($version)/" debian/changelog
fi
echo "== Debian 13: build dependencies${profiles:+ (profiles $profiles)}"
apt-get update -qq
extra=(fakeroot)
[ $lint = yes ] && extra+=(lintian)
[ $vary = yes ] && extra+=(faketime)
# The compiler cache that build-package.sh mounts for a build without --vary.
ccache=no
[ $vary = no ] && mountpoint -q /ccache && ccache=yes
[ $ccache = yes ] && extra+=(ccache)
apt-get install -y -qq --no-install-recommends "${extra[@]}" >/dev/null
apt-get build-dep -y -qq --no-install-recommends ${profiles:+-P "$profiles"} . >/dev/null
if [ $ccache = yes ]; then
    export CCACHE_DIR=/ccache CCACHE_MAXSIZE=2G
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
    ccache --zero-stats >/dev/null
fi

# With lintian, the source package too, for lintian to judge with the
# binaries.
what=-b
[ $lint = yes ] && what=-F
build=(dpkg-buildpackage -us -uc "$what" ${profiles:+"-P$profiles"})
if [ $vary = yes ]; then
    # What the first build had, changed: the clock (a year and a month
    # ahead), the time zone, the locale and the umask.
    umask 0002
    build=(env TZ=Etc/GMT-14 LC_ALL=C faketime -f +397d "${build[@]}")
fi
echo "== Debian 13: ${build[*]}"
SECONDS=0
"${build[@]}" 2>&1 | tee /packages/build.log
echo "== Debian 13: the package build took ${SECONDS}s"
if [ $ccache = yes ]; then
    echo "== Debian 13: compiler cache of this build: $(ccache --print-stats | awk -F'\t' '
        $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hits += $2 }
        $1 == "cache_miss" { misses = $2 }
        END { printf "%d hits, %d misses", hits, misses }')"
fi
cd "$(dirname "$src")"
if [ $lint = yes ]; then
    changes=$(ls ./*.changes)
    echo "== Debian 13: lintian $changes"
    # As on Debian 12: everything printed, errors that are not overridden fail.
    report=$(lintian --fail-on none --display-info --pedantic --show-overrides "$changes")
    printf '%s\n' "$report"
    if grep -q '^E: ' <<<"$report"; then
        echo "package.sh: lintian reports errors" >&2
        exit 1
    fi
fi
mkdir -p /packages/out
cp ./*.deb /packages/out/
cp ./*.ddeb /packages/out/ 2>/dev/null || true
