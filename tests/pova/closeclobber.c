// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

/* Loaded into a probe with LD_PRELOAD: every close() that succeeds leaves
 * errno set, as a C library may. A caller that reads errno after a close()
 * then sees this value instead of the error it meant to look at. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>

__attribute__((visibility("default"))) int close(int fd)
{
    static int (*real_close)(int);
    if (!real_close)
        real_close = (int (*)(int))dlsym(RTLD_NEXT, "close");
    const int rc = real_close(fd);
    if (rc == 0)
        errno = EBADF;
    return rc;
}
