#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# The build without Qt's private headers: on a minimal system of the release
# (lib/minbase.sh) with the build dependencies of one Qt's flavour
# (debian/control, without the tests and the docs) less the package that has
# Qt's private headers, the committed tree has to configure with the warning
# that a later start on Wayland only asks for attention, build, and the tool
# has to show its window on an X server and hand a later start over to it
# (status 0).
#
#   support/check-no-private-headers.sh [--release NAME] [--qt 5|6] [--ref REF]
#
# --release  the Debian release, any from Debian 12 on, unstable (sid)
#            included (default this machine's)
# --qt       the Qt to build with (default 6)
# --ref      the commit to build (default HEAD)
#
# Needs root (a chroot in namespaces of its own) and the Debian mirror.
# Installs mmdebstrap and the other packaging tools first (install-deps.sh
# --packaging).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$top/support/lib/common.sh"
[ "$(id -u)" -eq 0 ] || fail "needs root (a chroot in namespaces of its own)"

release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
qt=6
ref=HEAD
while [ $# -gt 0 ]; do
    case $1 in
        --release) release=${2:?--release needs a name}; shift 2 ;;
        --qt)
            case ${2:-} in
                5 | 6) qt=$2 ;;
                *) echo "$ubex_me: --qt takes 5 or 6" >&2; exit 2 ;;
            esac
            shift 2 ;;
        --ref) ref=${2:?--ref needs a commit}; shift 2 ;;
        --help | -h) script_help; exit 0 ;;
        *) usage_error "unknown option $1" ;;
    esac
done
[ -n "$release" ] || fail "this machine names no release (VERSION_CODENAME); give --release"
"$top/support/install-deps.sh" --packaging
# shellcheck source-path=SCRIPTDIR source=lib/minbase.sh
. "$top/support/lib/minbase.sh"
# The other flavour's profile leaves its build dependencies out.
other=$((qt == 6 ? 5 : 6))
profiles=nocheck,pkg.varnel-ubex.noqt$other
minbase_tarball "$release"

root=$(mktemp -d /var/tmp/varnel-ubex-noprivate.XXXXXX)
remove_at_exit "$root"
tar -x -C "$root" -f "$minbase_tarball"
mkdir "$root/src"
git -C "$top" archive "$ref" | tar -x -C "$root/src"
cp /etc/resolv.conf "$root/etc/resolv.conf"
apt_options=""
for option in "${minbase_apt_options[@]}"; do
    value=${option#* }
    apt_options+=" -o ${option%% *}=${value//\"/}"
done

# What runs in the system: the build, then (--on-display, under xvfb-run)
# the tool.
mkdir "$root/check"
cat >"$root/check/inside.sh" <<'INSIDE'
set -eu
tool=/tmp/build/tool/varnel-ubex-tool
if [ "${1:-}" = --on-display ]; then
    "$tool" >/tmp/first.log 2>&1 &
    first=$!
    window=""
    for _ in $(seq 600); do
        window=$(xdotool search --onlyvisible --pid "$first" 2>/dev/null | head -n 1) || true
        [ -n "$window" ] && break
        kill -0 "$first" 2>/dev/null || { cat /tmp/first.log; echo "the tool ended without a window" >&2; exit 1; }
        sleep 0.1
    done
    [ -n "$window" ] || { cat /tmp/first.log; echo "the tool showed no window within 60 s" >&2; exit 1; }
    echo "the tool: window $window, $(xprop -id "$window" _NET_WM_NAME | sed 's/.* = //'), $(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')"
    status=0
    timeout 60 "$tool" >/tmp/second.log 2>&1 || status=$?
    [ $status -eq 0 ] || { cat /tmp/first.log /tmp/second.log; echo "a later start ended with status $status" >&2; exit 1; }
    kill -0 "$first" 2>/dev/null || { cat /tmp/first.log; echo "the running instance ended" >&2; exit 1; }
    echo "a later start handed over to it and ended with status 0"
    kill "$first"
    wait "$first" || true
    exit 0
fi

mount -t proc proc /proc
mount -t tmpfs tmpfs /tmp
export DEBIAN_FRONTEND=noninteractive
# shellcheck disable=SC2086  # the options are words
apt() { apt-get -q -y --no-install-recommends $APT_OPTIONS "$@" >/tmp/apt.log 2>&1 || { cat /tmp/apt.log; exit 1; }; }
apt update
echo "== the build dependencies of the Qt $QT flavour (profiles $PROFILES, no docs)"
apt build-dep --arch-only -P "$PROFILES" /src
# An X server, and what the tool's window is found with.
apt install xvfb xauth x11-utils xdotool

# The package that has the private header that the Wayland activation
# includes, however the archive splits Qt's packages.
header="*/qt$QT/QtGui/*/QtGui/qpa/qplatformnativeinterface.h"
private=$(dpkg -S "$header" 2>/dev/null | sed 's/: .*//; s/, /\n/g' | sort -u)
[ -n "$private" ] || { echo "no installed package has Qt $QT's private headers" >&2; exit 1; }
echo "== apt-get remove $private"
# shellcheck disable=SC2086  # a list of packages
apt remove $private
grep -E '^(Remv|Removing) ' /tmp/apt.log || true
! dpkg -S "$header" >/dev/null 2>&1 || { echo "Qt $QT's private headers are still there" >&2; exit 1; }

echo "== cmake -DQT_MAJOR_VERSION=$QT"
status=0
cmake -S /src -B /tmp/build -G Ninja -DQT_MAJOR_VERSION="$QT" -DBUILD_TESTING=OFF >/tmp/configure.log 2>&1 || status=$?
cat /tmp/configure.log
[ $status -eq 0 ] || { echo "the build without Qt's private headers does not configure" >&2; exit 1; }
tr -s ' \n' '  ' </tmp/configure.log | grep -qF "a later start on Wayland only asks for attention" \
    || { echo "cmake did not warn that a later start on Wayland only asks for attention" >&2; exit 1; }
! grep -q POVA_WAYLAND_CLIENT /tmp/build/build.ninja || { echo "the Wayland activation is built all the same" >&2; exit 1; }
cmake --build /tmp/build -j"$(nproc)" >/tmp/build.log 2>&1 || { tail -n 60 /tmp/build.log; exit 1; }
echo "== built $tool; on an X server:"
export HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/runtime QT_QPA_PLATFORM=xcb
mkdir -p "$HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Not exec: as the namespace's first process, xvfb-run never saw the signal
# with which Xvfb says that it is ready.
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash /check/inside.sh --on-display
INSIDE

stamp "$release, Qt $qt, without Qt's private headers, in $root"
# In namespaces of its own, so that its mounts end with it.
# shellcheck disable=SC2016  # the inner shell expands them
unshare --mount --propagation private --pid --fork --kill-child -- \
    bash -c 'mount --rbind /dev "$1/dev" && mount --rbind /sys "$1/sys" && exec chroot "$1" "${@:2}"' _ "$root" \
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 QT="$qt" PROFILES="$profiles" APT_OPTIONS="$apt_options" \
    bash /check/inside.sh
stamp "$release, Qt $qt: configured with the warning, built, and the tool ran without Qt's private headers"
