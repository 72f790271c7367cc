#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Clean-machine check of the tool's package: a minimal Debian 12 chroot gets
# nothing but `apt-get install ./varnel-ubex-tool_*.deb`, and the installed
# tool has to start there. A manual check (root, needs the Debian mirror); not
# part of the test suite.
#
#   support/check-package.sh [--no-recommends] [DIR-OR-DEB]   (default: dist/)
#
# --no-recommends installs with --no-install-recommends, to show that the
# package's Depends alone are enough for the tool to start (the font, the
# icon theme and Qt's catalogues are recommended).
# MIRROR overrides the Debian mirror taken from this machine's apt sources.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
. "$top/support/lib/common.sh"
[ "$(id -u)" -eq 0 ] || fail "needs root (mmdebstrap, chroot)"

apt_options=""
if [ "${1:-}" = --no-recommends ]; then
    apt_options=--no-install-recommends
    shift
fi
given=${1:-$top/dist}
if [ -d "$given" ]; then
    debs=("$given"/varnel-ubex-tool_*.deb)
else
    debs=("$given")
fi
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "want exactly one varnel-ubex-tool_*.deb in $given (support/build-package.sh makes it)"
fi
deb=${debs[0]}

"$top/support/install-deps.sh" --packaging

# The first bookworm source of this machine.
# shellcheck source-path=SCRIPTDIR source=debian-mirror.sh
. "$top/support/debian-mirror.sh"
mirror=${MIRROR:-$(find_mirror | head -n 1)}
[ -n "$mirror" ] || fail "no bookworm mirror in /etc/apt; set MIRROR"

root=$(mktemp -d /var/tmp/varnel-ubex-chroot.XXXXXX)
remove_at_exit "$root"
# apt in the chroot downloads as the user _apt, who has to get through.
chmod 755 "$root"
unmount_proc() {
    if mountpoint -q "$root/proc"; then
        umount "$root/proc"
    fi
}
at_exit unmount_proc

stamp "mmdebstrap --variant=minbase bookworm from $mirror"
mmdebstrap --variant=minbase --mode=root bookworm "$root" "$mirror" > "$root.mmdebstrap.log" 2>&1 || {
    tail -n 30 "$root.mmdebstrap.log" >&2; rm -f "$root.mmdebstrap.log"; exit 1; }
rm -f "$root.mmdebstrap.log"

cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/root/"
mount -t proc proc "$root/proc"

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

stamp "apt-get install -y ${apt_options:+$apt_options }./$(basename "$deb")"
in_root DEBIAN_FRONTEND=noninteractive sh -c "cd /root && apt-get update -qq && apt-get install -y $apt_options ./varnel-ubex-tool_*.deb" \
    > "$root/root/apt.log" 2>&1 || { tail -n 30 "$root/root/apt.log" >&2; exit 1; }
grep -E '^[0-9]+ upgraded, [0-9]+ newly installed' "$root/root/apt.log"

desktop=$root/usr/share/applications/varnel-ubex-tool.desktop
if ! grep -qx 'Name\[zh_CN\]=UBEX运维工具' "$desktop" || ! grep -qx 'Icon=cs-windows' "$desktop"; then
    fail "desktop entry missing or wrong"
fi
# What shlibs cannot see and the package recommends: a font with Chinese
# glyphs and the warning icon. Without the recommended packages the tool
# still has to start (below).
if [ -z "$apt_options" ]; then
    [ -n "$(in_root fc-list :lang=zh family)" ] || fail "no Chinese font"
    ls "$root"/usr/share/icons/*/*/*/dialog-warning.png > /dev/null || fail "no dialog-warning icon"
fi

stamp "starting the installed tool (offscreen)"
mkdir -m 700 "$root/root/runtime"
log=$root/root/tool.log
# env and chroot exec the tool, so this PID is the tool's own.
# Chinese messages, as for the tool's users: Qt's catalogue has to be there.
chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 LC_MESSAGES=zh_CN.UTF-8 \
    QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/root/runtime /usr/bin/varnel-ubex-tool > "$root/root/tool.out" 2> "$log" &
tool_pid=$!
own_process "$tool_pid"
# Its log line with the recorded P2P state comes once its window is up.
started=yes
wait_for --while "$tool_pid" 30 "the installed tool did not start" grep -q '上次的P2P配置：' "$log" || started=""
echo "-- the tool's standard error:"
cat "$log"
[ -n "$started" ] || exit 1
# Qt's catalogue comes with the recommended packages; without them the tool
# says once that it is missing, and starts all the same.
if [ -z "$apt_options" ] && grep -q 'translation file fail' "$log"; then
    fail "a translation catalogue is missing"
fi
end_process "$tool_pid"

stamp "the installed tool started; cleaning up"
