#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Installs what building, running and testing need on Debian 12 or 13.
#   install-deps.sh [--packaging] [--docs] [--lint] [--qt6] [--no-fuzzers] [--codename NAME] [--list]
# --packaging, --docs, --lint: also what the Debian package's build and checks,
# the reference documentation (for each Qt chosen) and run-linters.sh need;
# --qt6: also Qt 6 and its gsettings binding (Debian 13 only: Debian 12 has no
# gsettings-qt for Qt 6); --no-fuzzers: without clang, which only they need;
# --codename: choose for that release, not this machine's (useful with
# --list); --list: print the chosen packages, one a line, and install nothing.
set -eu

packaging=no docs=no lint=no qt6=no fuzzers=yes list=no codename=""
while [ $# -gt 0 ]; do
    case $1 in
        --packaging) packaging=yes ;;
        --docs) docs=yes ;;
        --lint) lint=yes ;;
        --qt6) qt6=yes ;;
        --no-fuzzers) fuzzers=no ;;
        --codename) codename=${2:?--codename needs a name}; shift ;;
        --list) list=yes ;;
        *) echo "install-deps.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
[ -n "$codename" ] || codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")

case $codename in
    bookworm) fuzzer_packages=(clang libclang-rt-14-dev) qt6_packages=() qt6_docs_packages=() ;;
    trixie)
        fuzzer_packages=(clang libclang-rt-19-dev)
        # lrelease and lupdate come in qt6-l10n-tools, the platform plugins
        # other than xcb in qt6-qpa-plugins (xcb is in libqt6gui6 itself).
        qt6_packages=(qt6-base-dev qt6-base-private-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
                      libgsettings-qt6-dev qt6-qpa-plugins qt6-translations-l10n qt6-wayland)
        # Qt 6's help generator is in its documentation tools.
        qt6_docs_packages=(qt6-documentation-tools qt6-base-doc-dev)
        ;;
    *) echo "install-deps.sh: no package list for Debian '$codename' (bookworm and trixie have one)" >&2; exit 1 ;;
esac
[ $qt6 = no ] || [ ${#qt6_packages[@]} -gt 0 ] || { echo "install-deps.sh: no Qt 6 build on $codename" >&2; exit 1; }

packages=(
    # build
    build-essential cmake ninja-build pkg-config
    qtbase5-dev qttools5-dev qttools5-dev-tools libgsettings-qt-dev qtbase5-private-dev libglib2.0-dev
    # run: Qt's own catalogues, a CJK font and an icon theme with "dialog-warning"
    qttranslations5-l10n qtwayland5 fonts-wqy-zenhei adwaita-icon-theme libglib2.0-bin
    # a private X session for the demo and the tests, and its client tools;
    # wmctrl for the window states that no Qt call sets (maximized one way
    # only); the window managers of Debian's desktops, for the hand-over tests
    xvfb openbox x11-utils xdotool imagemagick wmctrl kwin-x11 mutter xfwm4
    # xcb, through which the toolkit completes a launcher's startup notification
    # and the start-up benchmark watches the window manager; a private system
    # bus with stand-in peers, and dbus-send, which drives KWin's scripting
    libxcb1-dev dbus-daemon dbus-bin
    # window activation on Wayland (the protocol and its code generator), and
    # a private headless compositor with pointer input and screenshots for the tests
    libwayland-dev libwayland-bin wayland-protocols sway wayvnc grim
    # the activation tests under headless KWin (with its fake input protocol,
    # which presses keys on its seat) and Mutter; Weston has no activation
    kwin-wayland mutter plasma-wayland-protocols weston
)
# the fuzzers: clang with its sanitizer and libFuzzer runtimes
[ $fuzzers = yes ] && packages+=("${fuzzer_packages[@]}")
[ $qt6 = yes ] && packages+=("${qt6_packages[@]}")
# the reference documentation: Doxygen, Qt's help generator and Qt's tag files
[ $docs = yes ] && packages+=(doxygen qhelpgenerator-qt5 qtbase5-doc-dev)
[ $docs = yes ] && [ $qt6 = yes ] && packages+=("${qt6_docs_packages[@]}")
# the linters: clazy and clang-tidy read the build's compile_commands.json
[ $lint = yes ] && packages+=(clazy clang-tidy shellcheck reuse)
# Only build-package.sh, check-debian.sh and run-tests-debian13.sh need these:
# mmdebstrap makes their minimal systems, chroots and roots, sbuild builds,
# reprotest (faketime, diffoscope) rebuilds here to compare, autopkgtest and
# piuparts test the installed packages, blhc checks the build logs' flags.
[ $packaging = yes ] && packages+=(dpkg-dev debhelper fakeroot lintian desktop-file-utils mmdebstrap sbuild blhc
                                   reprotest faketime diffoscope-minimal autopkgtest uidmap piuparts)
[ $list = no ] || { printf '%s\n' "${packages[@]}"; exit 0; }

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
