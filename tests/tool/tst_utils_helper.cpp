// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// Removes a directory for tst_utils in a process of its own: as the user
// "nobody" (the suite runs as root in CI, and root passes every permission
// check, so the cases about permissions need another user), or with only a
// few descriptors left to open (the cases about deep trees).
//
//     tst_utils_helper [--as-nobody] [--spare-descriptors N] ours|qt PATH
//
// "ours" runs ubex_tool::removeDirectory, "qt" the plain Qt walk it must
// match. With --as-nobody the process takes uid and gid 65534 (real,
// effective and saved, no supplementary groups) first, and ends with status
// 3 if it cannot. With --spare-descriptors its open-file limit lets it open
// N descriptors besides those it holds when the removal starts. The log
// lines the removal wrote go to standard output as one QStringList in a
// QDataStream, each as "<level> <text>" (LogCapture::lines()).

#include <utils.h>

#include "tst_utils_qtwalk.h"

#include <logcapture.h>

#include <QDataStream>
#include <QFile>
#include <QLoggingCategory>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {
constexpr uid_t NobodyUid = 65534;
constexpr gid_t NobodyGid = 65534;

bool dropToNobody()
{
    if (setgroups(0, nullptr) != 0 || setresgid(NobodyGid, NobodyGid, NobodyGid) != 0
        || setresuid(NobodyUid, NobodyUid, NobodyUid) != 0) {
        std::perror("dropping to uid/gid 65534");
        return false;
    }
    uid_t ruid, euid, suid;
    gid_t rgid, egid, sgid;
    if (getresuid(&ruid, &euid, &suid) != 0 || getresgid(&rgid, &egid, &sgid) != 0 || ruid != NobodyUid
        || euid != NobodyUid || suid != NobodyUid || rgid != NobodyGid || egid != NobodyGid || sgid != NobodyGid
        || getgroups(0, nullptr) != 0) {
        std::fprintf(stderr, "still holds another identity\n");
        return false;
    }
    return true;
}

// An open-file limit that leaves @p spare descriptor numbers free below it:
// a new descriptor takes the lowest free number, and none at or above the
// limit. Those held already stay open wherever they are.
// The limit before leaveSpareDescriptors(), which restoreDescriptors() sets
// again: what runs after the walk may need descriptors of its own. What a
// warning needs once is had before the limit is lowered: Qt reads its
// logging rules (qtlogging.ini) as the first category registers, which
// Qt 6 leaves until the first warning, and the undefined behaviour
// sanitizer opens a pipe to check the memory of an object of a type it has
// not met yet. Either, with no descriptor left, would add a warning of its
// own or fail the check.
rlimit s_limitBefore{};

void meetWarningTypes()
{
    const QLoggingCategory category("ubex.tests.utilshelper");
    QString text;
    QDebug(&text) << "warning" << category.isWarningEnabled();
}

void restoreDescriptors()
{
    if (s_limitBefore.rlim_cur != 0)
        setrlimit(RLIMIT_NOFILE, &s_limitBefore);
}

bool leaveSpareDescriptors(int spare)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    s_limitBefore = limit;
    meetWarningTypes();
    int fd = 0;
    for (int free = 0; free < spare; ++fd) {
        if (fcntl(fd, F_GETFD) == -1)
            ++free;
    }
    limit.rlim_cur = rlim_t(fd);
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        std::perror("setting the open-file limit");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    bool asNobody = false;
    int spare = -1;
    int arg = 1;
    for (; arg < argc && std::strncmp(argv[arg], "--", 2) == 0; ++arg) {
        if (qstrcmp(argv[arg], "--as-nobody") == 0) {
            asNobody = true;
        } else if (qstrcmp(argv[arg], "--spare-descriptors") == 0 && arg + 1 < argc) {
            bool ok = false;
            spare = QByteArray(argv[++arg]).toInt(&ok);
            if (!ok || spare < 0)
                spare = -2;
        } else {
            spare = -2;
            break;
        }
    }
    if (spare == -2 || argc - arg != 2 || (qstrcmp(argv[arg], "ours") != 0 && qstrcmp(argv[arg], "qt") != 0)) {
        std::fprintf(stderr, "usage: %s [--as-nobody] [--spare-descriptors N] ours|qt PATH\n", argv[0]);
        return 2;
    }
    const bool ours = qstrcmp(argv[arg], "ours") == 0;
    if (asNobody && !dropToNobody())
        return 3;

    const QString path = QFile::decodeName(argv[arg + 1]);
    QStringList lines;
    {
        LogCapture capture;
        if (spare >= 0 && !leaveSpareDescriptors(spare))
            return 3;
        if (ours)
            ubex_tool::removeDirectory(path);
        else
            qtWalkRemoveDirectory(path);
        restoreDescriptors();
        lines = capture.lines();
    }

    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 4;
    QDataStream stream(&out);
    stream << lines;
    return stream.status() == QDataStream::Ok ? 0 : 4;
}
