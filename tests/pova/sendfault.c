// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

/* Loaded into a probe with LD_PRELOAD: send() fails the way
 * POVA_SEND_FAULT says, which no real listener can be made to cause at a
 * chosen moment (a hand-over fits in the socket's buffer, so a listener
 * that hangs up is seen only by chance):
 *   "interrupted"  the first send() fails with EINTR, the rest go through;
 *   "broken"       every send() fails with EPIPE, as after a hang-up. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/types.h>

__attribute__((visibility("default"))) ssize_t send(int fd, const void *data, size_t size, int flags)
{
    static ssize_t (*real_send)(int, const void *, size_t, int);
    static int calls;
    if (!real_send)
        real_send = (ssize_t(*)(int, const void *, size_t, int))dlsym(RTLD_NEXT, "send");
    const char *fault = getenv("POVA_SEND_FAULT");
    ++calls;
    if (fault && strcmp(fault, "broken") == 0) {
        errno = EPIPE;
        return -1;
    }
    if (fault && strcmp(fault, "interrupted") == 0 && calls == 1) {
        errno = EINTR;
        return -1;
    }
    return real_send(fd, data, size, flags);
}
