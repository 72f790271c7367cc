// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// Removes a directory for tst_utils as the user "nobody": the suite runs as
// root in CI, and root passes every permission check, so the cases about
// permissions need another user.
//
//     tst_utils_helper ours|qt PATH
//
// "ours" runs ubex_tool::removeDirectory, "qt" the plain Qt walk it must
// match. The process takes uid and gid 65534 (real, effective and saved, no
// supplementary groups) first, and ends with status 3 if it cannot. The log
// lines the removal wrote go to standard output as one QStringList in a
// QDataStream, each as "<level> <text>" (LogCapture::lines()).

#include <utils.h>

#include "tst_utils_qtwalk.h"

#include <logcapture.h>

#include <QDataStream>
#include <QFile>

#include <cstdio>
#include <grp.h>
#include <unistd.h>

namespace {
constexpr uid_t NobodyUid = 65534;
constexpr gid_t NobodyGid = 65534;
} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || (qstrcmp(argv[1], "ours") != 0 && qstrcmp(argv[1], "qt") != 0)) {
        std::fprintf(stderr, "usage: %s ours|qt PATH\n", argv[0]);
        return 2;
    }
    if (setgroups(0, nullptr) != 0 || setresgid(NobodyGid, NobodyGid, NobodyGid) != 0
        || setresuid(NobodyUid, NobodyUid, NobodyUid) != 0) {
        std::perror("dropping to uid/gid 65534");
        return 3;
    }
    uid_t ruid, euid, suid;
    gid_t rgid, egid, sgid;
    if (getresuid(&ruid, &euid, &suid) != 0 || getresgid(&rgid, &egid, &sgid) != 0 || ruid != NobodyUid
        || euid != NobodyUid || suid != NobodyUid || rgid != NobodyGid || egid != NobodyGid || sgid != NobodyGid
        || getgroups(0, nullptr) != 0) {
        std::fprintf(stderr, "still holds another identity\n");
        return 3;
    }

    const QString path = QFile::decodeName(argv[2]);
    QStringList lines;
    {
        LogCapture capture;
        if (qstrcmp(argv[1], "ours") == 0)
            ubex_tool::removeDirectory(path);
        else
            qtWalkRemoveDirectory(path);
        lines = capture.lines();
    }

    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 4;
    QDataStream stream(&out);
    stream << lines;
    return stream.status() == QDataStream::Ok ? 0 : 4;
}
