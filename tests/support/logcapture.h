// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_LOGCAPTURE_H
#define UBEX_TESTS_LOGCAPTURE_H

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <utility>

// Takes over Qt's logger while it lives and records every line with its
// level; the handler it replaced is back when it goes. One at a time: the
// logger has a single handler, so a second capture would steal the first's.
class LogCapture
{
public:
    LogCapture() { state() = State{qInstallMessageHandler(&LogCapture::handle), {}, {}}; }
    ~LogCapture() { qInstallMessageHandler(std::exchange(state(), State{}).previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // Every line so far as "<level> <text>", the level one of debug, info,
    // warning, critical, so a comparison shows level and text together.
    QStringList lines() const
    {
        QStringList result;
        for (const auto &entry : std::as_const(state().entries))
            result << levelName(entry.first) + QLatin1Char(' ') + entry.second;
        return result;
    }
    // The texts of the lines of one level.
    QStringList texts(QtMsgType type) const
    {
        QStringList result;
        for (const auto &entry : std::as_const(state().entries)) {
            if (entry.first == type)
                result << entry.second;
        }
        return result;
    }
    void clear() { state().entries.clear(); }
    // Called with each text as it is logged, for tests that put log lines in
    // order with what other parts record.
    void onLine(std::function<void(const QString &)> tap) { state().tap = std::move(tap); }

    static QString levelName(QtMsgType type)
    {
        switch (type) {
        case QtDebugMsg: return QStringLiteral("debug");
        case QtInfoMsg: return QStringLiteral("info");
        case QtWarningMsg: return QStringLiteral("warning");
        case QtCriticalMsg: return QStringLiteral("critical");
        case QtFatalMsg: return QStringLiteral("fatal");
        }
        return QStringLiteral("unknown");
    }

private:
    struct State
    {
        QtMessageHandler previous = nullptr;
        QList<QPair<QtMsgType, QString>> entries;
        std::function<void(const QString &)> tap;
    };
    static State &state()
    {
        static State s;
        return s;
    }
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        state().entries.append({type, text});
        if (state().tap)
            state().tap(text);
    }
};

#endif
