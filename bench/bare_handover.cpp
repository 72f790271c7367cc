// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// The yardstick for a second start of the tool: a widget application that
// only connects to a local socket, writes a few bytes and ends, through the
// same system calls as the tool's own hand-over.
//   ubex-bare-handover SOCKET_PATH
#include <QApplication>

#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SOCKET_PATH\n", argv[0]);
        return 2;
    }

    // Framed as the tool frames its own message, so the listening instance
    // does the same work for either client and only the client side differs.
    static const char frame[] = {'P', 'O', 'V', 'A', 0, 0, 0, 10,
                                 'i', 's', ' ', 'r', 'u', 'n', 'n', 'i', 'n', 'g'};

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::strlen(argv[1]) >= sizeof address.sun_path)
        return 1;
    std::strcpy(address.sun_path, argv[1]);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return 1;
    const bool sent = send(fd, frame, sizeof frame, MSG_NOSIGNAL) == ssize_t(sizeof frame);
    close(fd);
    return sent ? 0 : 1;
}
