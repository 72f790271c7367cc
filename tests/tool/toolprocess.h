// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_TOOLPROCESS_H
#define UBEX_TESTS_TOOLPROCESS_H

#include "systemroot.h"

#include <lineprocess.h>
#include <processidle.h>
#include <runtimedir.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

#include <langinfo.h>
#include <locale.h>
#include <memory>

// The lines the tool writes, as "<level> <text>" (the shape LogCapture gives
// in-process), so that a comparison sees level and text together.
namespace toollog {

inline const QString HandOver = QStringLiteral("info varnel ubex tool is already running");
inline const QString QtCatalogueFail = QStringLiteral("critical Load Qt translation file fail.");
inline const QString SdkCatalogueFail = QStringLiteral("critical Load sdk translation file fail");
// The window's two lines for the state every ToolRun records at the tool's
// fixed paths unless a test records another: a place and a P2P state other
// than those of a missing or unreadable file, so a tool that reads its
// records anywhere else shows in them.
inline constexpr int DefaultPlace = 2;
inline constexpr bool DefaultP2P = true;
inline QString placeLine(int place)
{
    return QStringLiteral("debug 上次的场所配置： ") + QString::number(place);
}
inline QString p2pLine(bool enabled)
{
    return QStringLiteral("debug 上次的P2P配置： ") + (enabled ? QStringLiteral("true") : QStringLiteral("false"));
}
inline const QString RecordedPlace = placeLine(DefaultPlace);
inline const QString RecordedP2P = p2pLine(DefaultP2P);

// What the offscreen platform says each time the running instance brings
// its window to the front for a hand-over.
inline const QString Raised = QStringLiteral("warning This plugin does not support raise()");

// The locale a ToolRun starts the tool in unless told otherwise.
inline const QString ToolLocale = QStringLiteral("zh_CN.UTF-8");

// What Qt says as the application object is made, in @p locale (LC_ALL).
// Qt 5 says nothing. Qt 6 wants a UTF-8 locale: in one that is not, or in
// one this machine does not have (then C), it switches LC_CTYPE to the
// UTF-8 form of it and warns, in four lines.
inline QStringList qtStartLines(const QString &locale = ToolLocale)
{
#if QT_VERSION_MAJOR >= 6
    QByteArray name = locale.toLocal8Bit();
    locale_t found = newlocale(LC_ALL_MASK, name.constData(), locale_t(nullptr));
    const QByteArray codeset = found ? QByteArray(nl_langinfo_l(CODESET, found)) : QByteArray("ANSI_X3.4-1968");
    if (found)
        freelocale(found);
    else
        name = "C";
    if (codeset.compare("UTF-8", Qt::CaseInsensitive) == 0 || codeset.compare("utf8", Qt::CaseInsensitive) == 0)
        return {};
    // The same name without encoding and variant, in UTF-8, else C's.
    QByteArray utf8 = name.left(name.indexOf('.') < 0 ? name.size() : name.indexOf('.'));
    utf8 = utf8.left(utf8.indexOf('@') < 0 ? utf8.size() : utf8.indexOf('@')) + ".UTF-8";
    for (const QByteArray &candidate : {utf8, QByteArray("C.UTF-8"), QByteArray("C.utf8")}) {
        if (locale_t usable = newlocale(LC_CTYPE_MASK, candidate.constData(), locale_t(nullptr))) {
            freelocale(usable);
            utf8 = candidate;
            break;
        }
    }
    return {QStringLiteral("warning Detected locale \"%1\" with character encoding \"%2\", which is not UTF-8.")
                .arg(QString::fromLocal8Bit(name), QString::fromLatin1(codeset)),
            QStringLiteral("Qt depends on a UTF-8 locale, and has switched to \"%1\" instead.")
                .arg(QString::fromLocal8Bit(utf8)),
            QStringLiteral("If this causes problems, reconfigure your locale. See the locale(1) manual"),
            QStringLiteral("for more information.")};
#else
    Q_UNUSED(locale)
    return {};
#endif
}

// Every line of a window's start-up after the catalogues.
inline QStringList windowLines()
{
    return QStringList{RecordedPlace, RecordedP2P};
}

} // namespace toollog

// Runs the built tool as its own process, with a private runtime directory
// so that instances of one test meet only each other, in the tool's own
// Chinese locale unless @p extra says otherwise. The tool reads its records
// at its own fixed paths, where a mount namespace of its own shows it the
// files of system() (tests/support/with-system-files.sh); the machine's
// folders are never written.
class ToolRun : public testsupport::LineProcess
{
public:
    explicit ToolRun(const testsupport::RuntimeDir &runtimeDir, const QProcessEnvironment &extra = {})
        : LineProcess(QProcess::StandardError)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.qPath());
        env.insert(QStringLiteral("LC_ALL"), toollog::ToolLocale);
        env.insert(QStringLiteral("LANG"), toollog::ToolLocale);
        // The tool's own debug lines, not those of Qt's categories.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("default.debug=true"));
        env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{type} %{message}"));
        for (const QString &key : extra.keys())
            env.insert(key, extra.value(key));
        process().setProcessEnvironment(env);
        m_system.record(toollog::DefaultPlace, toollog::DefaultP2P);
    }

    // Leaves @p name out of the tool's environment; before start().
    void unsetEnvironment(const QString &name)
    {
        QProcessEnvironment env = process().processEnvironment();
        env.remove(name);
        process().setProcessEnvironment(env);
    }

    // What the tool finds at its fixed paths once started; written before start().
    const toolwindow::SystemRoot &system() const { return m_system; }

    // @p arguments go to the tool, as a user's would (Qt's own options).
    void start(const QStringList &arguments = {})
    {
        process().start(QStringLiteral(UBEX_WITH_SYSTEM_FILES),
                        QStringList{m_system.path(), QStringLiteral(UBEX_TOOL_PATH)} + arguments);
    }

    // Everything the process has logged so far.
    QString log() const { return text(); }

    // Waits for a whole logged line that contains @p part.
    bool waitForLine(const QString &part, int timeout = 10000)
    {
        return waitForLineWhere([&](const QString &line) { return line.contains(part); }, timeout);
    }

    // The window is built once its last start-up line is out; whether that
    // line is right is the caller's comparison.
    bool waitForWindow(int timeout = 10000) { return waitForLine(QStringLiteral("上次的P2P配置："), timeout); }

    // Whether the tool has been through every event queued so far.
    bool isIdle() { return process().state() == QProcess::Running && testsupport::isIdleInPoll(pid()); }

private:
    toolwindow::SystemRoot m_system;
};

#endif
