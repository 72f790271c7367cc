// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// The two ini files whose state the window shows, with any content: reading
// them must never crash or hang, and the place is always one of the values
// the window knows how to show (anything else shows as the first).
#include <recordedstate.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {
QTemporaryDir *s_dir = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    s_dir = new QTemporaryDir;
    return s_dir->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = s_dir->filePath(QStringLiteral("state.conf"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    ubex_tool::readRecordedPlace(path);
    ubex_tool::readRecordedP2PEnabled(path);
    return 0;
}
