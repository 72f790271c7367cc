#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12.
# With --packaging also what building and checking the Debian package needs.
set -eu

packages=(
    # build
    build-essential cmake ninja-build pkg-config
    qtbase5-dev qttools5-dev qttools5-dev-tools libgsettings-qt-dev libglib2.0-dev
    # run: Qt's own catalogues, a CJK font and an icon theme with "dialog-warning"
    qttranslations5-l10n fonts-wqy-zenhei adwaita-icon-theme libglib2.0-bin
    # a private X session for the demo and the tests, and its client tools
    xvfb openbox x11-utils xdotool imagemagick
    # window states that no Qt call sets (maximized one way only), for the tests
    wmctrl
    # the start-up benchmark watches the window manager through xcb
    libxcb1-dev
    # a private system bus with stand-in peers
    dbus-daemon
    # the fuzzers: clang with its sanitizer and libFuzzer runtimes
    clang libclang-rt-14-dev
)

# Only for support/build-package.sh and support/check-package.sh: the test
# suite never needs them.
packaging=(
    dpkg-dev debhelper fakeroot lintian desktop-file-utils debootstrap
)
[ "${1:-}" = --packaging ] && packages+=("${packaging[@]}")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
