// The yardstick for a second start of the tool: a widget application that
// only connects to a local socket, writes a few bytes and ends.
//   ubex-bare-handover SOCKET_PATH
#include <QApplication>
#include <QByteArray>
#include <QLocalSocket>

#include <cstdio>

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

    QLocalSocket socket;
    socket.connectToServer(QString::fromLocal8Bit(argv[1]));
    if (!socket.waitForConnected(5000))
        return 1;
    socket.write(QByteArray(frame, sizeof frame));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(5000))
            return 1;
    }
    socket.disconnectFromServer();
    return 0;
}
