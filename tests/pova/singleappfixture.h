// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_SINGLEAPPFIXTURE_H
#define UBEX_TESTS_SINGLEAPPFIXTURE_H

// What the single-instance tests share: the rendezvous protocol's frame
// header for clients that speak it badly on purpose, what a file is,
// starting the probe as a first or a later instance, and the unusable
// runtime directory cases, some of which take root.

#include "probeprocess.h"

#include <preload.h>

#include <localpeer.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QtEndian>

#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace povatest {

inline constexpr int LaterStartTimeoutMs = 5000;

// The user (and group) that plays another user, where a test runs as root.
inline constexpr uid_t Nobody = 65534;

// The frame header of the rendezvous protocol (see localpeer.cpp), for
// clients that speak it badly on purpose.
inline QByteArray frameHeader(quint32 length)
{
    char size[4];
    qToBigEndian<quint32>(length, size);
    return QByteArray("POVA") + QByteArray(size, 4);
}

inline bool isSocketFile(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

inline bool processExists(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0;
}

inline mode_t modeOf(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return mode_t(-1);
    return info.st_mode & 07777;
}

// Loads LIBRARY into PROBE ahead of everything else; a sanitized probe is
// told to accept a library loaded before its runtime.
inline void preload(Probe &probe, const QString &library)
{
    const QProcessEnvironment env = testsupport::preloadEnvironment(library);
    for (const QString &name : env.keys())
        probe.setEnvironment(name, env.value(name));
}

// Helpers report why they failed and return false, so that the caller's
// QVERIFY ends the test there: nothing may go on to signal a process that
// never started.
inline bool startFirst(Probe &probe)
{
    probe.start();
    if (probe.waitForValue(QStringLiteral("ready")) && probe.pid() > 0)
        return true;
    qWarning("not a first instance: %s", probe.diagnostics().constData());
    return false;
}

// Runs a later start to its end; it must have handed over and exited 0.
inline bool startLater(Probe &probe, const QString &message)
{
    probe.start({QStringLiteral("--message"), message});
    const bool finished = probe.waitForFinished(LaterStartTimeoutMs + 5000);
    if (finished && probe.has(QStringLiteral("handover ok")) && probe.process().exitStatus() == QProcess::NormalExit
        && probe.process().exitCode() == 0 && probe.value(QStringLiteral("ready")).isNull())
        return true;
    qWarning("no clean hand-over (finished: %d, exit code %d): %s", int(finished), probe.process().exitCode(),
             probe.diagnostics().constData());
    return false;
}

inline QString socketPath(const QString &runtimeDir, const Probe &first)
{
    return QDir(runtimeDir).filePath(first.value(QStringLiteral("id")) + QLatin1String(".socket"));
}

// The names a start tries in the temporary folder when XDG_RUNTIME_DIR is
// unset or unusable, in order: Qt's own fallback first, then the toolkit's.
inline QStringList fallbackNames()
{
    const QString uid = QString::number(::geteuid());
    QStringList names{QStringLiteral("runtime-") + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name)};
    for (int i = 0; i < pova::LocalPeer::FallbackNames; ++i)
        names << QStringLiteral("pova-runtime-") + uid + (i == 0 ? QString() : QStringLiteral("-%1").arg(i));
    return names;
}

// Leaves at @p path what another user may have put there first: @p how is
// "foreign" (their folder, which takes root to make), "open" (a folder that
// anyone may write to) or "link" (a link to a private folder, @p target,
// that the test made). True when done.
inline bool squat(const QString &path, const QString &how, const QString &target)
{
    const QByteArray name = QFile::encodeName(path);
    if (how == QLatin1String("foreign"))
        return ::mkdir(name.constData(), 0700) == 0 && ::chown(name.constData(), Nobody, Nobody) == 0;
    if (how == QLatin1String("open"))
        return ::mkdir(name.constData(), 0700) == 0 && ::chmod(name.constData(), 01777) == 0;
    if (how == QLatin1String("link"))
        return ::mkdir(QFile::encodeName(target).constData(), 0700) == 0
            && ::symlink(QFile::encodeName(target).constData(), name.constData()) == 0;
    return false;
}

inline bool isEmptyFolder(const QString &path)
{
    return QDir(path).isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Without a usable runtime directory a start meets the others in a folder
// of the user's own in the temporary folder; none that another user made
// first, or could enter, or that a link leads to, is ever used.
// @p kind: what XDG_RUNTIME_DIR is: "unset", "file", "open" (ours, open to
// others), "loop" (a path through a link that leads to itself) or "foreign"
// (another user's, which takes root to make).
// @p taken: how many of fallbackNames() were taken first, in order, as
// @p how says (see squat()); with all of them taken there is nowhere to
// meet, every start runs alone, and each says why in one line. Fails the
// running test on a fault.
inline void checkUnusableRuntimeDir(const QString &runtimeDir, const QString &kind, const QString &how, int taken)
{
    const QDir base(runtimeDir);
    const QString loop = base.filePath(QStringLiteral("loop"));
    const QString unusable = kind == QLatin1String("loop") ? QDir(loop).filePath(QStringLiteral("unusable"))
                                                           : base.filePath(QStringLiteral("unusable"));
    if (kind == QLatin1String("loop")) {
        QVERIFY(QFile::link(loop, loop));
    } else if (kind == QLatin1String("foreign")) {
        QVERIFY(QDir().mkdir(unusable));
        QVERIFY2(::chown(QFile::encodeName(unusable).constData(), Nobody, Nobody) == 0,
                 "needs root to hand a directory to another user");
    } else if (kind == QLatin1String("open")) {
        QVERIFY(QDir().mkdir(unusable));
        QCOMPARE(::chmod(QFile::encodeName(unusable).constData(), 0755), 0);
    } else if (kind == QLatin1String("file")) {
        QFile file(unusable);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        QCOMPARE(kind, QStringLiteral("unset"));
    }
    // Where a start looks for its fallback, kept inside this test's own directory.
    const QString tmp = base.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkdir(tmp));
    const QStringList names = fallbackNames();
    QVERIFY(taken <= names.size());
    for (int i = 0; i < taken; ++i) {
        const QString target = base.filePath(QStringLiteral("link-target-%1").arg(i));
        QVERIFY2(squat(QDir(tmp).filePath(names.at(i)), how, target), qPrintable(names.at(i)));
    }

    Probe first(unusable);
    Probe second(unusable);
    for (Probe *probe : {&first, &second}) {
        probe->setEnvironment(QStringLiteral("TMPDIR"), tmp);
        if (kind == QLatin1String("unset"))
            probe->unsetEnvironment(QStringLiteral("XDG_RUNTIME_DIR"));
    }
    QVERIFY(startFirst(first));

    const QByteArray nowhere = "No private folder to meet in: XDG_RUNTIME_DIR ";
    second.start();
    if (taken < names.size()) {
        QVERIFY2(second.waitForFinished(), second.diagnostics().constData());
        QVERIFY2(second.has(QStringLiteral("handover ok")), second.diagnostics().constData());
        QVERIFY(QTest::qWaitFor([&] { return !first.messages().isEmpty(); }));
        // They met in the first name left, for the user alone.
        const QString met = QDir(tmp).filePath(names.at(taken));
        QVERIFY2(QFileInfo::exists(QDir(met).filePath(first.value(QStringLiteral("id")) + QLatin1String(".lock"))),
                 qPrintable(met));
        QCOMPARE(modeOf(met), mode_t(0700));
        QVERIFY2(!first.otherText().contains(nowhere), first.otherText().constData());
    } else {
        QVERIFY2(second.waitForValue(QStringLiteral("ready")), second.diagnostics().constData());
        QVERIFY(first.isRunning());
        // Each says why, in one line.
        for (Probe *probe : {&first, &second}) {
            QVERIFY(probe->sync());
            QCOMPARE(probe->otherText().count(nowhere), 1);
        }
        // Why the session's folder would not do, and why the first fallback would not.
        const QByteArray runtimeWhy = kind == QLatin1String("unset") ? QByteArray("is not set")
            : kind == QLatin1String("foreign")                        ? QByteArray("belongs to another user")
            : kind == QLatin1String("open")                           ? QByteArray("is open to other users")
                                                                      : QByteArray("is no folder");
        const QByteArray runtimeSaid = kind == QLatin1String("unset")
            ? QByteArray(nowhere + runtimeWhy)
            : QByteArray(nowhere + QFile::encodeName(unusable) + ' ' + runtimeWhy);
        QVERIFY2(first.otherText().contains(runtimeSaid), first.otherText().constData());
        const QByteArray why = how == QLatin1String("foreign") ? QByteArray("belongs to another user")
            : how == QLatin1String("open")                     ? QByteArray("is open to other users")
                                                               : QByteArray("is no folder");
        const QByteArray said = QFile::encodeName(QDir(tmp).filePath(names.constFirst())) + ' ' + why;
        QVERIFY2(first.otherText().contains(said),
                 first.otherText().constData());
    }

    // Nothing was left where another user could reach it.
    if (kind == QLatin1String("file"))
        QCOMPARE(QFileInfo(unusable).size(), 0);
    else if (kind == QLatin1String("loop"))
        QCOMPARE(QFileInfo(loop).symLinkTarget(), loop);
    else if (kind != QLatin1String("unset"))
        QVERIFY(isEmptyFolder(unusable));
    for (int i = 0; i < taken; ++i) {
        const QString target = base.filePath(QStringLiteral("link-target-%1").arg(i));
        QVERIFY2(isEmptyFolder(how == QLatin1String("link") ? target : QDir(tmp).filePath(names.at(i))),
                 qPrintable(names.at(i)));
    }
}

} // namespace povatest

#endif
