#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Mounts what a Debian system expects in the root ROOT and runs COMMAND in
# it, as root with a clean environment. Runs as the first process of the
# mount and PID namespaces that support/run-tests-debian13.sh makes for it.
#   in-root.sh ROOT COMMAND [ARG...]
# ROOT_LOWER, ROOT_UPPER and ROOT_WORK make the root an overlay; ROOT_SRC is
# mounted read-only at /src.
set -eu
root=$1; shift
if [ -n "${ROOT_LOWER:-}" ]; then
    mount -t overlay overlay -o "lowerdir=$ROOT_LOWER,upperdir=$ROOT_UPPER,workdir=$ROOT_WORK" "$root"
fi
mount -t proc -o nosuid,nodev,noexec proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs -o nosuid,nodev,mode=1777 tmpfs "$root/dev/shm"
mount -t tmpfs -o nosuid,nodev,mode=1777 tmpfs "$root/tmp"
mount -t tmpfs -o nosuid,nodev,mode=755 tmpfs "$root/run"
if [ -n "${ROOT_SRC:-}" ]; then
    mkdir -p "$root/src"
    mount --bind "$ROOT_SRC" "$root/src"
    mount -o remount,bind,ro "$root/src"
fi
# This shell is the namespace's init: waiting here also reaps the orphans
# that the tests leave to it, as a real init would. A command started in the
# background ignores SIGINT and SIGQUIT, and so would everything it starts:
# the suite gets every signal back at its default, as in a terminal.
chroot "$root" /usr/bin/env --default-signal -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive CMAKE_BUILD_PARALLEL_LEVEL=2 "$@" 8>&- 9>&- &
wait $!
