// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// The version files of the system with any content: the version lookup must
// never crash or hang, whatever the files hold.
#include <system/systemversion_p.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

namespace {
QTemporaryDir *s_root = nullptr;

const char *const Files[] = {
    "/etc/varnel-version/varnel-system-version.conf",
    "/etc/os-release",
    "/usr/share/varnel-update-desktop-config/config/varnel-update-desktop-system.json",
    "/usr/share/varnel-update-desktop-config/data/varnel-update-desktop-system.json",
    "/etc/.maviinfo",
    "/etc/varnel-build",
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    s_root = new QTemporaryDir;
    if (!s_root->isValid())
        std::abort();
    for (const char *file : Files)
        QDir().mkpath(QFileInfo(s_root->path() + QLatin1String(file)).path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // Each file present with some of the input, or absent.
    for (const char *file : Files) {
        const QString path = s_root->path() + QLatin1String(file);
        if (!input.ConsumeBool()) {
            QFile::remove(path);
            continue;
        }
        const std::string content = input.ConsumeRandomLengthString(4096);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        out.write(content.data(), qint64(content.size()));
    }
    zunt::detail::getSystemVersion(s_root->path());
    return 0;
}
