// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

/* Loaded into tst_utils_helper with LD_PRELOAD: the first time an entry
 * named $UBEX_MOVE_WHEN is removed, the directory $UBEX_MOVE_FROM is moved
 * to $UBEX_MOVE_TO just before, as another program may do while a removal
 * runs. The process ends with status 5 if it cannot be moved. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

__attribute__((visibility("default"))) int unlinkat(int dirfd, const char *path, int flags)
{
    static int moved;
    int (*real)(int, const char *, int) = (int (*)(int, const char *, int))dlsym(RTLD_NEXT, "unlinkat");
    const char *when = getenv("UBEX_MOVE_WHEN");
    if (!moved && when && strcmp(path, when) == 0) {
        moved = 1;
        const char *from = getenv("UBEX_MOVE_FROM");
        const char *to = getenv("UBEX_MOVE_TO");
        if (!from || !to || rename(from, to) != 0) {
            perror("moving the directory away");
            _exit(5);
        }
    }
    return real(dirfd, path, flags);
}
