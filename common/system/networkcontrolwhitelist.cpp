// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "networkcontrolwhitelist.h"
#include "networkcontrolwhitelist_p.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace zunt {

namespace {

// Where the security framework installs its extension library, and what it
// calls the file; versioned names ("libtolvex_extend.so.1") count too.
constexpr char LibraryRoot[] = "/lib";
constexpr char LibraryPattern[] = "libtolvex_extend.so*";
constexpr char LibraryName[] = "libtolvex_extend.so";

// The host manager's package as the framework knows it.
constexpr char PackageName[] = "hollan";

constexpr char AddSymbol[] = "tolvex_netctl_pkg_add";
constexpr char ReadNodeSymbol[] = "tolvex_netctl_pkg_read_node_with_uid";
constexpr char UpdateSymbol[] = "tolvex_netctl_pkg_update";

// The framework's node record is opaque to us apart from the whitelist
// state, a 32-bit integer at this offset; 1 means already whitelisted.
constexpr std::size_t WhitelistStateOffset = 128;
constexpr std::int32_t AlreadyWhitelisted = 1;

// The fixed arguments that the framework expects between the package name
// and the caller's value.
constexpr std::int32_t AddFlag = 1;

using PkgAddFunction = std::int32_t (*)(std::uint32_t uid, const char *package, std::int32_t flag, void *reserved1,
                                        void *reserved2, std::int32_t value);
using PkgReadNodeFunction = void *(*)(std::uint32_t uid, const char *package);
using PkgUpdateFunction = PkgAddFunction;

std::int32_t whitelistState(const void *node)
{
    // The record belongs to the framework and may be packed in any way: read
    // the field without assuming its alignment.
    std::int32_t state = 0;
    std::memcpy(&state, static_cast<const char *>(node) + WhitelistStateOffset, sizeof state);
    return state;
}

// The loaded extension library. Closed exactly once: either explicitly,
// where the log line must come after the unload, or when it goes out of
// scope.
class LoadedLibrary
{
public:
    explicit LoadedLibrary(void *handle)
        : m_handle(handle)
    {
    }
    ~LoadedLibrary() { close(); }
    LoadedLibrary(const LoadedLibrary &) = delete;
    LoadedLibrary &operator=(const LoadedLibrary &) = delete;

    template<typename Function>
    Function resolve(const char *symbol) const
    {
        return reinterpret_cast<Function>(dlsym(m_handle, symbol));
    }

    void close()
    {
        if (m_handle) {
            dlclose(m_handle);
            m_handle = nullptr;
        }
    }

private:
    void *m_handle;
};

// The extension library's absolute path: the first file matching the
// pattern in the first subdirectory of @p libraryRoot that holds one. Empty
// when there is none.
QString findLibrary(const QString &libraryRoot)
{
    // Name order ignoring case, so the plain name comes before every
    // versioned one and the choice does not depend on the file system.
    constexpr QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
    const QDir root(libraryRoot);
    const QStringList subdirectories = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, order);
    for (const QString &subdirectory : subdirectories) {
        // Without QDir::CaseSensitive the pattern ignores case; without
        // QDir::System, dangling links, FIFOs and devices stay out, so the
        // loader is never pointed at something that could block it.
        const QDir directory(root.filePath(subdirectory));
        const QFileInfoList matches = directory.entryInfoList({QLatin1String(LibraryPattern)},
                                                              QDir::Files | QDir::NoDotAndDotDot, order);
        if (!matches.isEmpty())
            return matches.first().absoluteFilePath();
    }
    return {};
}

} // namespace

namespace detail {

void addNetworkControlWhitelist(const QString &libraryRoot, int value)
{
    qDebug() << "开始执行联网控制加白";

    const QString path = findLibrary(libraryRoot);
    if (path.isEmpty()) {
        qDebug() << "找不到动态库：" << LibraryName;
        return;
    }

    void *handle = dlopen(path.toLocal8Bit().constData(), RTLD_LAZY);
    if (!handle) {
        const char *error = dlerror();
        qDebug() << "链接动态库失败：" << path << QString::fromLocal8Bit(error ? error : "");
        return;
    }
    LoadedLibrary library(handle);

    // Each symbol is looked up only once the path needs it: a library that
    // lacks the later functions still serves when the add call succeeds.
    const auto add = library.resolve<PkgAddFunction>(AddSymbol);
    if (!add) {
        qDebug() << "找不到符号:tolvex_netctl_pkg_add";
        return;
    }
    if (add(getuid(), PackageName, AddFlag, nullptr, nullptr, value) == 0) {
        qDebug() << "添加网络控制白名单成功";
        return;
    }

    const auto readNode = library.resolve<PkgReadNodeFunction>(ReadNodeSymbol);
    if (!readNode) {
        qDebug() << "找不到符号:tolvex_netctl_pkg_read_node_with_uid";
        return;
    }
    const void *node = readNode(getuid(), PackageName);
    if (!node) {
        qDebug() << "获取白名单信息失败";
        return;
    }
    if (whitelistState(node) == AlreadyWhitelisted) {
        qDebug() << "网络控制白名单中已存在该节点";
        return;
    }

    const auto update = library.resolve<PkgUpdateFunction>(UpdateSymbol);
    if (!update) {
        qDebug() << "找不到符号:tolvex_netctl_pkg_update";
        return;
    }
    if (update(getuid(), PackageName, AddFlag, nullptr, nullptr, value) == 0) {
        qDebug() << "更新白名单信息成功";
        return;
    }

    // The record lives in the library's memory: read what the failed update
    // left there before unloading it.
    const std::int32_t state = whitelistState(node);
    library.close();
    qDebug() << "添加网络控制白名单失败" << state;
}

} // namespace detail

void addNetworkControlWhitelist(int value)
{
    detail::addNetworkControlWhitelist(QLatin1String(LibraryRoot), value);
}

} // namespace zunt
