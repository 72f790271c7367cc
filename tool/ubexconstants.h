// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TOOL_UBEXCONSTANTS_H
#define UBEX_TOOL_UBEXCONSTANTS_H

// The fixed names this tool shares with the system around it.
namespace ubex_tool {

// The tool's own record of the place, written by the host manager.
inline constexpr char PlaceConfPath[] = "/usr/share/hollan/toolnook/varnel-ubex-tool/ubex-tool.conf";
inline constexpr char PlaceGroup[] = "Change Place";
inline constexpr char PlaceKey[] = "state";

// The host manager's record of the P2P download switch.
inline constexpr char P2PConfPath[] = "/etc/hollan/3rdparty.conf";
inline constexpr char P2PGroup[] = "P2PControl";
inline constexpr char P2PKey[] = "Enable";

// Both files are a few lines long; anything far larger is not one of them,
// and parsing it would hold up the window.
inline constexpr qint64 MaxConfBytes = qint64{1024} * 1024;

// The message a later start hands to the running instance, and how long it tries.
inline constexpr char HandOverMessage[] = "is running";
inline constexpr int HandOverTimeoutMs = 5000;

// How long the process may take to end once its work is done (its window
// closed, or its message handed over) before it ends without the rest of
// Qt's teardown.
inline constexpr int TeardownLimitMs = 3000;

// The host manager's service on the system bus.
inline constexpr char HollanService[] = "com.hollan";
inline constexpr char ToolBoxPath[] = "/com/Hollan/ToolBox";
inline constexpr char ToolBoxInterface[] = "com.Hollan.ToolBox";
inline constexpr char ChangePlaceMethod[] = "ChangePlace";
inline constexpr char ToolPath[] = "/tool";
inline constexpr char ToolInterface[] = "tool.tool";
inline constexpr char ChangeConfMethod[] = "change3rdpartyConf";

// The software-properties service, which switches the P2P download source.
inline constexpr char PropertiesService[] = "com.varnel.software.properties";
inline constexpr char PropertiesPath[] = "/com/varnel/software/properties";
inline constexpr char PropertiesInterface[] = "com.varnel.software.properties.interface";
inline constexpr char SetP2PSourceMethod[] = "setP2pSource";

inline constexpr int WindowWidth = 380;
inline constexpr int WindowHeight = 200;

} // namespace ubex_tool

#endif
