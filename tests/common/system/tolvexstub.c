// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

/*
 * A stand-in for the security framework's extension library, loaded by the
 * whitelist tests through the real dynamic loader.
 *
 * Behaviour, read at each call from the environment:
 *   TOLVEX_STUB_ADD_RESULT          what the add call returns (default 0)
 *   TOLVEX_STUB_NODE_STATE          the record's whitelist state; unset or
 *                                   empty: the read call returns null
 *   TOLVEX_STUB_UPDATE_RESULT       what the update call returns (default 0)
 *   TOLVEX_STUB_STATE_AFTER_UPDATE  the state the update call leaves behind
 * Every load, call (with its arguments) and unload is appended as one line
 * to the file named by TOLVEX_STUB_RECORD.
 *
 * Built once with all three functions and once without each of them
 * (TOLVEX_STUB_WITHOUT_ADD, _READ, _UPDATE); and once with an update call
 * that calls a function no library defines (TOLVEX_STUB_UNBOUND_UPDATE), as
 * a library built against a newer framework than the one installed does:
 * it serves as long as it is bound lazily and the update is not called.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

/* The framework's node record: the whitelist state at byte offset 128,
 * surrounded by bytes that make a read at any other offset stand out. */
struct node
{
    unsigned char head[128];
    int32_t whitelist_state;
    unsigned char tail[60];
};
static struct node s_node;

static void record(const char *format, ...)
{
    const char *path = getenv("TOLVEX_STUB_RECORD");
    if (!path || !*path)
        return;
    FILE *file = fopen(path, "a");
    if (!file)
        return;
    va_list args;
    va_start(args, format);
    vfprintf(file, format, args);
    va_end(args);
    fputc('\n', file);
    fclose(file);
}

static int env_int(const char *name, int fallback)
{
    const char *text = getenv(name);
    return text && *text ? atoi(text) : fallback;
}

static const char *pointer_text(const void *pointer)
{
    return pointer ? "pointer" : "null";
}

__attribute__((constructor)) static void stub_loaded(void)
{
    memset(s_node.head, 0x5a, sizeof s_node.head);
    memset(s_node.tail, 0xa5, sizeof s_node.tail);
    Dl_info info;
    record("load %s", dladdr((void *)&s_node, &info) && info.dli_fname ? info.dli_fname : "?");
}

__attribute__((destructor)) static void stub_unloaded(void)
{
    /* Poison the record so a read after the unload could not pass unseen
     * even if the pages stayed mapped. */
    s_node.whitelist_state = -12345;
    record("unload");
}

#ifndef TOLVEX_STUB_WITHOUT_ADD
EXPORT int32_t tolvex_netctl_pkg_add(uint32_t uid, const char *package, int32_t flag, void *reserved1,
                                     void *reserved2, int32_t value)
{
    record("add %u %s %d %s %s %d", uid, package ? package : "(null)", flag, pointer_text(reserved1),
           pointer_text(reserved2), value);
    return env_int("TOLVEX_STUB_ADD_RESULT", 0);
}
#endif

#ifndef TOLVEX_STUB_WITHOUT_READ
EXPORT void *tolvex_netctl_pkg_read_node_with_uid(uint32_t uid, const char *package)
{
    record("read %u %s", uid, package ? package : "(null)");
    const char *state = getenv("TOLVEX_STUB_NODE_STATE");
    if (!state || !*state)
        return NULL;
    s_node.whitelist_state = atoi(state);
    return &s_node;
}
#endif

#ifdef TOLVEX_STUB_UNBOUND_UPDATE
void tolvex_stub_defined_nowhere(void);
#endif

#ifndef TOLVEX_STUB_WITHOUT_UPDATE
EXPORT int32_t tolvex_netctl_pkg_update(uint32_t uid, const char *package, int32_t flag, void *reserved1,
                                        void *reserved2, int32_t value)
{
    record("update %u %s %d %s %s %d", uid, package ? package : "(null)", flag, pointer_text(reserved1),
           pointer_text(reserved2), value);
#ifdef TOLVEX_STUB_UNBOUND_UPDATE
    tolvex_stub_defined_nowhere();
#endif
    const char *after = getenv("TOLVEX_STUB_STATE_AFTER_UPDATE");
    if (after && *after)
        s_node.whitelist_state = atoi(after);
    return env_int("TOLVEX_STUB_UPDATE_RESULT", 0);
}
#endif
