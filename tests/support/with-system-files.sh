#!/bin/sh
# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Runs a program with a test's own files at fixed system paths, without
# touching the machine's:
#
#   with-system-files.sh ROOT PROGRAM [ARGUMENT...]
#
# ROOT mirrors the file system (ROOT/etc/..., ROOT/usr/share/...). Each of
# /etc and /usr/share that ROOT has a folder for is seen by the program as a
# read-only overlay of ROOT's folder over the real one, in a mount namespace
# of its own, so the program finds the test's files at the very paths it has
# compiled in, and everything else where it always is. The namespace ends
# with the program; nothing outside it sees the overlays.
#
# Needs root (or a kernel that lets a user namespace mount overlays). When
# the namespace cannot be made the program does not run, and this says why
# on standard error and exits 125, so a test that needs the files fails
# rather than reading the machine's.
set -eu

if [ "${UBEX_IN_SYSTEM_FILES_NS:-}" != 1 ]; then
    [ $# -ge 2 ] || { echo "with-system-files.sh: usage: ROOT PROGRAM [ARGUMENT...]" >&2; exit 2; }
    export UBEX_IN_SYSTEM_FILES_NS=1
    # unshare execs this script again in the new namespace: one process all
    # along, so the caller's process id is the program's in the end.
    # In a chroot whose / is not a mount point (the testbed of
    # autopkgtest-virt-unshare) no propagation can be set on it, and the
    # namespace keeps the one it has. That is taken only where nothing in
    # sight is shared, so that no overlay reaches another namespace.
    propagation=private
    if ! mountpoint -q /; then
        if grep -q ' shared:' /proc/self/mountinfo; then
            echo "with-system-files.sh: / is not a mount point and mounts are shared" >&2
            exit 125
        fi
        propagation=unchanged
    fi
    if [ "$(id -u)" -eq 0 ]; then
        exec unshare --mount --propagation $propagation -- "$0" "$@"
    fi
    exec unshare --map-root-user --mount --propagation $propagation -- "$0" "$@"
fi
unset UBEX_IN_SYSTEM_FILES_NS

root=$1
shift
for dir in /etc /usr/share; do
    [ -d "$root$dir" ] || continue
    # Two lower layers and no upper one: read-only, as the program must
    # find it.
    if ! mount -t overlay overlay -o "ro,lowerdir=$root$dir:$dir" "$dir"; then
        echo "with-system-files.sh: cannot lay $root$dir over $dir" >&2
        exit 125
    fi
done
exec "$@"
