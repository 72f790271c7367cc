// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_XTOOLS_H
#define UBEX_TESTS_XTOOLS_H

// What the X server and its window manager say about windows, asked with
// the standard X utilities, so that a test sees what a pager or task bar
// would see rather than what Qt believes.

#include "timelimit.h"

#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSize>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

namespace xtools {

/** Runs an X utility to its end and returns its standard output. */
inline QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    // Text properties come back as UTF-8 whatever the caller's locale.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    tool.setProcessEnvironment(env);
    if (!testsupport::runWithTimeLimit(tool, program, arguments))
        return QString();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

inline QList<quint64> windowIds(const QString &xpropOutput)
{
    QList<quint64> ids;
    const int hash = xpropOutput.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return ids;
    static const QRegularExpression hex(QStringLiteral("0x([0-9a-fA-F]+)"));
    auto it = hex.globalMatch(xpropOutput.mid(hash));
    while (it.hasNext())
        ids.append(it.next().captured(1).toULongLong(nullptr, 16));
    return ids;
}

/** The items of a list property as xprop prints it ("NAME(TYPE) = a, b"); none where it is not set. */
inline QStringList listedItems(const QString &xpropOutput)
{
    const int equals = xpropOutput.indexOf(QLatin1Char('='));
    if (equals < 0)
        return {};
    QStringList items = xpropOutput.mid(equals + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString &item : items)
        item = item.trimmed();
    return items;
}

/** The root window's _NET_ACTIVE_WINDOW, 0 when there is none. */
inline quint64 activeWindow()
{
    return windowIds(runTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")}))
        .value(0, 0);
}

/** The hints the window manager says it supports (_NET_SUPPORTED), by name. */
inline QStringList supportedHints()
{
    return listedItems(
        runTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTED")}));
}

/**
 * The managed window that holds the X server's input focus (the client
 * window, not its frame); 0 when none does. What the user types into under
 * a window manager that announces no _NET_ACTIVE_WINDOW.
 */
inline quint64 inputFocus()
{
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed().toULongLong();
}

/** Whether the ICCCM urgency hint is set in a window's WM_HINTS. */
inline bool isUrgent(quint64 window)
{
    return runTool(QStringLiteral("xprop"),
                   {QStringLiteral("-id"), QString::number(window), QStringLiteral("WM_HINTS")})
        .contains(QLatin1String("urgency hint bit is set"));
}

/** Managed windows from bottom to top, as the window manager stacks them. */
inline QList<quint64> stacking()
{
    return windowIds(
        runTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
}

/** The ICCCM WM_STATE of a window: "Normal", "Iconic", "Withdrawn", or empty. */
inline QString wmState(quint64 window)
{
    static const QRegularExpression state(QStringLiteral("window state: (\\w+)"));
    return state
        .match(runTool(QStringLiteral("xprop"),
                       {QStringLiteral("-id"), QString::number(window), QStringLiteral("WM_STATE")}))
        .captured(1);
}

/** Whether a window and every window above it are mapped, as a window the user can see and click is. */
inline bool isViewable(quint64 window)
{
    return runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)})
        .contains(QLatin1String("Map State: IsViewable"));
}

/** The raw bytes of an 8-bit text property, whatever its encoding. */
inline QByteArray textProperty(quint64 window, const QString &property)
{
    const QString output = runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window),
                                                             QStringLiteral("-f"), property, QStringLiteral("8x"),
                                                             property});
    const int equals = output.indexOf(QLatin1Char('='));
    if (equals < 0)
        return QByteArray();
    QByteArray bytes;
    static const QRegularExpression hex(QStringLiteral("0x([0-9a-fA-F]+)"));
    auto it = hex.globalMatch(output.mid(equals));
    while (it.hasNext())
        bytes.append(char(it.next().captured(1).toUInt(nullptr, 16)));
    return bytes;
}

/** Where a window is on the screen, as the X server has it right now. */
inline QPoint windowPosition(quint64 window)
{
    const QString output = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    static const QRegularExpression x(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)"));
    static const QRegularExpression y(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)"));
    const QRegularExpressionMatch mx = x.match(output);
    const QRegularExpressionMatch my = y.match(output);
    if (!mx.hasMatch() || !my.hasMatch())
        return QPoint(-1, -1);
    return QPoint(mx.captured(1).toInt(), my.captured(1).toInt());
}

/** A window's size on the screen, in the X server's pixels. */
inline QSize windowSize(quint64 window)
{
    const QString output = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    static const QRegularExpression width(QStringLiteral("\\bWidth:\\s+(\\d+)"));
    static const QRegularExpression height(QStringLiteral("\\bHeight:\\s+(\\d+)"));
    const QRegularExpressionMatch mw = width.match(output);
    const QRegularExpressionMatch mh = height.match(output);
    if (!mw.hasMatch() || !mh.hasMatch())
        return QSize();
    return QSize(mw.captured(1).toInt(), mh.captured(1).toInt());
}

/** The visible top-level window a process has mapped (by its _NET_WM_PID), 0 when none. */
inline quint64 windowOfProcess(qint64 pid)
{
    const QString ids = runTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                            QStringLiteral("--pid"), QString::number(pid)});
    return ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0).toULongLong();
}

/** Waits up to @p timeoutMs for windowOfProcess(@p pid); 0 when none came. */
inline quint64 waitForWindowOfProcess(qint64 pid, int timeoutMs = 10000)
{
    quint64 window = 0;
    return QTest::qWaitFor([&] { return (window = windowOfProcess(pid)) != 0; }, timeoutMs) ? window : 0;
}

/** The atoms in a window's _NET_WM_STATE. */
inline QStringList netWmState(quint64 window)
{
    return listedItems(runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window),
                                                         QStringLiteral("_NET_WM_STATE")}));
}

inline QString missingTool(const QStringList &programs)
{
    for (const QString &program : programs) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            return program;
    }
    return QString();
}

} // namespace xtools

#endif
