#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Installs with apt-get (through sudo when not root) what building, running
# and testing need on Debian 12 or later, unstable included: only what is
# missing, without Recommends.
#   install-deps.sh [--run] [--packaging] [--docs] [--lint] [--qt6 | --all-qts] [--no-fuzzers] [--list]
# Without an option: what the whole test suite needs: the compiler, CMake,
# Ninja, Qt's development files, gsettings-qt, D-Bus, Xvfb, the X11 window
# managers and Wayland compositors the tests run under, clang for the fuzzers.
# --run: only what building the tool and running it with its stand-ins
# needs (run-tool.sh, run-gallery.sh): the compiler, CMake, Ninja, Qt's
# development files, gsettings-qt, D-Bus, Qt's catalogues, a CJK font, an
# icon theme, Xvfb with openbox and a headless sway for the private
# sessions, and their screenshot tools. No other window manager, no clang.
# --packaging, --docs, --lint: also what the Debian package's build and
# checks, the reference documentation (for each Qt chosen), run-linters.sh
# and check-abi.sh need.
# --qt6: also Qt 6 and its gsettings binding (fails where the archive has no
# such binding, as Debian 12's has not); --all-qts: Qt 6 too where the
# archive has that binding, Qt 5 alone elsewhere.
# --no-fuzzers: without clang, which only the fuzzers need.
# --list: prints the chosen packages, one a line, and installs nothing.
#
# No release is named here: what differs between releases is asked of this
# machine's archive (apt-cache), so a release this script has never seen is
# served as the newest one is. It sources nothing: the testbeds run it alone
# (lib/minbase.sh).
set -eu

packaging=no docs=no lint=no qt6=no fuzzers=yes list=no run=no
while [ $# -gt 0 ]; do
    case $1 in
        --help | -h)
            # The header above, as lib/common.sh's script_help prints it.
            sed -n '/^# SPDX-License-Identifier/,/^[^#]/{/^#/p}' "$0" | sed '1d; s/^# \{0,1\}//'
            exit 0 ;;
        --run) run=yes ;;
        --packaging) packaging=yes ;;
        --docs) docs=yes ;;
        --lint) lint=yes ;;
        --qt6) qt6=yes ;;
        --all-qts) qt6=auto ;;
        --no-fuzzers) fuzzers=no ;;
        --list) list=yes ;;
        *) echo "install-deps.sh: unknown option $1 (--help lists the options)" >&2; exit 2 ;;
    esac
    shift
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
updated=no
apt_update() {
    [ $updated = no ] || return 0
    $sudo apt-get update -qq
    updated=yes
}
installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}
# in_archive PACKAGE: the archive has a version of PACKAGE to install (a
# name that other packages only provide or name, or one removed from the
# release, does not count: apt-cache show says nothing of it, and succeeds).
in_archive() {
    apt-cache show --no-all-versions "$1" 2>/dev/null | grep -q '^Package: '
}
# A fresh machine has empty lists; ask only after they are read.
[ -n "$(find /var/lib/apt/lists -maxdepth 1 -name '*_Packages*' -print -quit 2>/dev/null)" ] || apt_update

# What building the tool and running it with its stand-ins needs.
packages=(
    # build; configuring the build also finds what the test programs are
    # built from (Qt Test, the schema compiler, KDE's Wayland protocols), as
    # the run commands share the suite's build/, though they build no test
    build-essential cmake ninja-build pkg-config
    qtbase5-dev qttools5-dev qttools5-dev-tools libgsettings-qt-dev qtbase5-private-dev libglib2.0-dev
    # xcb, through which the toolkit completes a launcher's startup
    # notification; window activation on Wayland (the protocol and its code
    # generator)
    libxcb1-dev libwayland-dev libwayland-bin wayland-protocols plasma-wayland-protocols
    # run: Qt's own catalogues, a CJK font and an icon theme with "dialog-warning"
    qttranslations5-l10n qtwayland5 fonts-wqy-zenhei adwaita-icon-theme libglib2.0-bin
    # a private system bus with the stand-in peers, and dbus-send, which
    # drives KWin's scripting in the tests
    dbus-daemon dbus-bin
    # where there is no display: a private X session (Xvfb, openbox) or a
    # private headless sway with its input, and what finds the window and
    # takes its screenshot
    xvfb openbox x11-utils xdotool imagemagick sway wayvnc grim python3
)
if [ $run = no ]; then
    # wmctrl for the window states that no Qt call sets (maximized one way
    # only); the window managers of Debian's desktops, for the hand-over
    # tests; the activation tests under headless KWin (with its fake input
    # protocol, which presses keys on its seat) and Mutter; Weston has no
    # activation; X11 clients under the compositors that have no X11 mode of
    # their own
    packages+=(wmctrl mutter xfwm4 kwin-wayland weston xwayland)
    # KWin's X11 window manager, where the archive still has it.
    in_archive kwin-x11 && packages+=(kwin-x11)
    # The activation tests under labwc, where the archive has it. Not wayfire:
    # its row runs where it is installed and runs headless, which Debian 13's
    # wayfire does not do without a DRM device ("Failed to get DRM file
    # descriptor"), and which nothing can ask of it before it is installed.
    in_archive labwc && packages+=(labwc)
    # The X11 hand-over tests under the window managers of smaller desktops and
    # of none, where the archive has them; Muffin reads the schemas of
    # Cinnamon's settings daemon as it starts, and ends without them.
    in_archive metacity && packages+=(metacity)
    in_archive muffin && in_archive cinnamon-settings-daemon && packages+=(muffin cinnamon-settings-daemon)
    in_archive icewm && packages+=(icewm)
    in_archive twm && packages+=(twm)
    in_archive matchbox-window-manager && packages+=(matchbox-window-manager)
    # The fuzzers: clang with the sanitizer and libFuzzer runtimes of the
    # clang that the archive's "clang" stands for.
    if [ $fuzzers = yes ]; then
        clang=$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n 1)
        [ -n "$clang" ] || { echo "install-deps.sh: the archive's clang names no clang-N" >&2; exit 1; }
        packages+=(clang "libclang-rt-$clang-dev")
    fi
fi
if [ $qt6 = auto ]; then
    qt6=no
    in_archive libgsettings-qt6-dev && qt6=yes
fi
if [ $qt6 = yes ]; then
    in_archive libgsettings-qt6-dev \
        || { echo "install-deps.sh: this archive has no gsettings binding for Qt 6 (libgsettings-qt6-dev)" >&2; exit 1; }
    # lrelease and lupdate come in qt6-l10n-tools, the platform plugins
    # other than xcb in qt6-qpa-plugins (xcb is in libqt6gui6 itself).
    packages+=(qt6-base-dev qt6-base-private-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
               libgsettings-qt6-dev qt6-qpa-plugins qt6-translations-l10n qt6-wayland)
fi
# the reference documentation: Doxygen, Qt's help generator and Qt's tag
# files; Qt 6's help generator is in its documentation tools
[ $docs = yes ] && packages+=(doxygen qhelpgenerator-qt5 qtbase5-doc-dev)
[ $docs = yes ] && [ $qt6 = yes ] && packages+=(qt6-documentation-tools qt6-base-doc-dev)
# the linters: clazy and clang-tidy read the build's compile_commands.json;
# check-abi.sh compares the library's ABI with its reference (libabigail)
[ $lint = yes ] && packages+=(clazy clang-tidy shellcheck reuse abigail-tools)
# Only build-package.sh, check-debian.sh and run-tests-testbed.sh need these:
# mmdebstrap makes their minimal systems, chroots and testbeds, sbuild
# builds, reprotest (faketime, diffoscope) rebuilds to compare, autopkgtest
# and piuparts test the installed packages, blhc checks the build logs' flags.
[ $packaging = yes ] && packages+=(dpkg-dev debhelper fakeroot lintian desktop-file-utils mmdebstrap sbuild blhc
                                   reprotest faketime diffoscope-minimal autopkgtest uidmap piuparts)
[ $list = no ] || { printf '%s\n' "${packages[@]}"; exit 0; }

missing=()
for p in "${packages[@]}"; do
    installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
apt_update
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
