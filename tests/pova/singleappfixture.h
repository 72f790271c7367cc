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

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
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

// Qt replaces an unusable runtime directory by a private one of its own in
// the temporary directory, checked the same way; with neither there is
// nowhere private to meet, and starting alone beats refusing to start.
// @p kind: "file", "open" (ours, open to others) or "foreign" (another
// user's, which takes root to make). Fails the running test on a fault.
inline void checkUnusableRuntimeDir(const QString &runtimeDir, const QString &kind, bool fallbackUsable)
{
    const bool foreignDirectory = kind == QLatin1String("foreign");

    auto giveAway = [](const QString &path) {
        return ::chown(QFile::encodeName(path).constData(), Nobody, Nobody) == 0;
    };

    const QDir base(runtimeDir);
    const QString unusable = base.filePath(QStringLiteral("unusable"));
    if (foreignDirectory) {
        QVERIFY(QDir().mkdir(unusable));
        QVERIFY2(giveAway(unusable), "needs root to hand a directory to another user");
    } else if (kind == QLatin1String("open")) {
        QVERIFY(QDir().mkdir(unusable));
        QCOMPARE(::chmod(QFile::encodeName(unusable).constData(), 0755), 0);
    } else {
        QFile file(unusable);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Where Qt looks for its fallback, kept inside this test's own directory.
    const QString tmp = base.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkdir(tmp));
    if (!fallbackUsable) {
        const QString fallback = QDir(tmp).filePath(QStringLiteral("runtime-")
                                                    + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name));
        QVERIFY(QDir().mkdir(fallback));
        QVERIFY(giveAway(fallback));
    }

    Probe first(unusable);
    Probe second(unusable);
    first.setEnvironment(QStringLiteral("TMPDIR"), tmp);
    second.setEnvironment(QStringLiteral("TMPDIR"), tmp);
    QVERIFY(startFirst(first));

    second.start();
    if (fallbackUsable) {
        QVERIFY2(second.waitForFinished(), second.diagnostics().constData());
        QVERIFY2(second.has(QStringLiteral("handover ok")), second.diagnostics().constData());
        QVERIFY(QTest::qWaitFor([&] { return !first.messages().isEmpty(); }));
    } else {
        QVERIFY2(second.waitForValue(QStringLiteral("ready")), second.diagnostics().constData());
        QVERIFY(first.isRunning());
    }

    if (kind != QLatin1String("file"))
        QVERIFY(QDir(unusable).isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot));
    else
        QCOMPARE(QFileInfo(unusable).size(), 0);
}

} // namespace povatest

#endif
