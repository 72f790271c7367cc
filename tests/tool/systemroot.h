// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_SYSTEMROOT_H
#define UBEX_TESTS_SYSTEMROOT_H

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// Where the tool finds what the host manager has recorded. Spelled out here
// rather than taken from the tool's constants: a test that starts the built
// tool with its files at these paths fails when the tool looks elsewhere.
namespace toolwindow {

inline const QString PlaceConf = QStringLiteral("/usr/share/hollan/toolnook/varnel-ubex-tool/ubex-tool.conf");
inline const QString P2PConf = QStringLiteral("/etc/hollan/3rdparty.conf");

// A stand-in root holding the two ini files the window reads.
class SystemRoot
{
public:
    QString path() const { return m_dir.path(); }

    QString file(const QString &absolute) const { return m_dir.path() + absolute; }

    void write(const QString &absolute, const QByteArray &content) const
    {
        QDir().mkpath(QFileInfo(file(absolute)).path());
        QFile f(file(absolute));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(content), qint64(content.size()));
    }

    // Both files as the host manager writes them.
    void record(int place, bool p2p) const
    {
        write(PlaceConf, "[Change Place]\nstate=" + QByteArray::number(place) + '\n');
        write(P2PConf, QByteArray("[P2PControl]\nEnable=") + (p2p ? "true" : "false") + '\n');
    }

    // Every file below the root with its size and modification time, to show
    // that building the window writes nothing.
    QStringList snapshot() const
    {
        QStringList entries;
        QDirIterator it(path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            entries << info.filePath() + QLatin1Char(' ') + QString::number(info.size()) + QLatin1Char(' ')
                    + QString::number(info.lastModified().toMSecsSinceEpoch());
        }
        entries.sort();
        return entries;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace toolwindow

#endif
