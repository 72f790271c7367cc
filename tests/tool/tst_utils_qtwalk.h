// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_TST_UTILS_QTWALK_H
#define UBEX_TESTS_TST_UTILS_QTWALK_H

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// The removal that ubex_tool::removeDirectory must match, written as plainly
// as its description: QDir lists, QFileInfo decides, QFile removes. Unlike
// the tool's walk it follows a directory that is swapped for a link while
// it runs; the tests make no such swaps. (QDir::NoSort asks for the QDir's
// own sorting, by name ignoring case.)
inline void qtWalkRemoveDirectory(const QString &path)
{
    const QDir dir(path);
    if (!dir.exists()) {
        qWarning() << "Dir not exist.";
        return;
    }
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &name : names) {
        const QString entry = dir.absoluteFilePath(name);
        const QFileInfo info(entry);
        if (info.isDir() && !info.isSymLink())
            qtWalkRemoveDirectory(entry);
        else if (!QFile::remove(entry))
            qWarning() << "Remove file [" << entry << "] fail.";
    }
    QDir().rmdir(path);
}

#endif
