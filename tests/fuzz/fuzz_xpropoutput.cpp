// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// What xprop answers, as any program on the display can shape it (window
// titles, classes, a broken window manager): reading the client list and a
// window's state must never crash, and only a _NET_WM_STATE line may ever
// make a window count as full-screen.
#include <system/fullscreenwindow_p.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray output(reinterpret_cast<const char *>(data), int(size));

    const zunt::detail::ClientList list = zunt::detail::parseClientList(output);
    if (list.status != zunt::detail::ClientList::Ok && !list.windows.isEmpty())
        std::abort();
    if (list.windows.size() > output.count(',') + 1)
        std::abort();

    if (zunt::detail::windowShowsFullScreen(output)) {
        // Up to the first NUL, as the reader sees the text.
        const QByteArray text = output.left(output.indexOf('\0') < 0 ? output.size() : output.indexOf('\0'));
        if (!text.startsWith("_NET_WM_STATE(") && !text.contains("\n_NET_WM_STATE("))
            std::abort();
    }
    return 0;
}
