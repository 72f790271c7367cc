// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef ZUNT_NETWORKCONTROLWHITELIST_H
#define ZUNT_NETWORKCONTROLWHITELIST_H

/**
 * \file networkcontrolwhitelist.h
 * Registration of the host manager with the security framework's network
 * control, so that the framework lets it reach the network.
 */

#include <zunt/zunt_export.h>

namespace zunt {

/**
 * Enters the host manager's package "hollan" for the current user into the
 * security framework's network-control whitelist, through the framework's
 * extension library found one level below /lib.
 *
 * The library is the first file whose name matches
 * <tt>libtolvex_extend.so*</tt>, ignoring case, in the first subdirectory of
 * /lib that holds one; subdirectories and files are taken in name order
 * ignoring case, so the plain name comes before versioned ones such as
 * <tt>libtolvex_extend.so.1</tt>. Hidden subdirectories, files directly in
 * /lib or deeper down, directories, FIFOs, devices and dangling links are
 * not considered; links to a subdirectory or to a file are followed.
 *
 * The framework's functions are looked up one at a time, only when they are
 * needed, so a library that has the add function alone serves as long as
 * adding succeeds:
 * -# \c tolvex_netctl_pkg_add with the user's id, the package name, \p value
 *    and the framework's fixed arguments; 0 means the package was added;
 * -# otherwise \c tolvex_netctl_pkg_read_node_with_uid for the package's
 *    record; its whitelist state 1 means the package is already there;
 * -# otherwise \c tolvex_netctl_pkg_update with the same arguments as the
 *    add call; 0 means the record was updated.
 *
 * The outcome is only written to the debug log, two lines per call: first
 * <tt>开始执行联网控制加白</tt>, then exactly one of these:
 *
 * | outcome | second line |
 * |---|---|
 * | no library found | <tt>找不到动态库： libtolvex_extend.so</tt> |
 * | the file does not load (not a library, cut off, missing dependencies) | <tt>链接动态库失败：</tt>, the path and the loader's error |
 * | no add function | <tt>找不到符号:tolvex_netctl_pkg_add</tt> |
 * | added | <tt>添加网络控制白名单成功</tt> |
 * | no read function | <tt>找不到符号:tolvex_netctl_pkg_read_node_with_uid</tt> |
 * | no record | <tt>获取白名单信息失败</tt> |
 * | already whitelisted | <tt>网络控制白名单中已存在该节点</tt> |
 * | no update function | <tt>找不到符号:tolvex_netctl_pkg_update</tt> |
 * | updated | <tt>更新白名单信息成功</tt> |
 * | update failed | <tt>添加网络控制白名单失败</tt> and the record's whitelist state after the update |
 *
 * The call always returns normally and keeps nothing loaded: the library is
 * unloaded again before it returns, whatever the outcome.
 *
 * It blocks for as long as loading the library and the framework's calls
 * take, with no time limit of its own. It needs no application object; the
 * framework's functions make no promise about threads, so do not call it
 * from two threads at once.
 *
 * \param value passed unchanged to the framework's add and update calls
 */
ZUNT_EXPORT void addNetworkControlWhitelist(int value);

} // namespace zunt

#endif
