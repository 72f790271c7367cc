#include "localpeer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pova {

namespace {

// Every frame opens with these bytes and a big-endian payload length, so a
// stray client is told apart from a later start before anything is buffered.
constexpr char FrameMagic[4] = {'P', 'O', 'V', 'A'};
constexpr int FrameHeaderBytes = 8;
// How long a later start waits between attempts while the first instance
// holds the lock but is not listening yet.
constexpr int ConnectRetryMs = 10;

bool peerIsSameUser(QLocalSocket *socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
}

} // namespace

LocalPeer::LocalPeer(const QString &runtimeDir, const QString &id, QObject *parent)
    : QObject(parent)
{
    // Without a runtime directory there is nowhere private to meet: run
    // alone rather than refuse to start.
    if (runtimeDir.isEmpty())
        return;
    const QDir dir(runtimeDir);
    m_lockPath = dir.filePath(id + QLatin1String(".lock"));
    m_socketPath = dir.filePath(id + QLatin1String(".socket"));
    m_client = electOrJoin();
}

LocalPeer::~LocalPeer()
{
    if (m_server) {
        m_server->close();
        // Removed while the lock is still held, so no new first instance can
        // have put its own socket there yet.
        QFile::remove(m_socketPath);
    }
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

bool LocalPeer::isClient() const
{
    return m_client;
}

bool LocalPeer::electOrJoin()
{
    const QByteArray lockPath = QFile::encodeName(m_lockPath);
    m_lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lockFd < 0)
        return false;

    int rc;
    int lockError = 0;
    do {
        rc = ::flock(m_lockFd, LOCK_EX | LOCK_NB);
        lockError = rc == 0 ? 0 : errno;
    } while (lockError == EINTR);

    if (rc != 0) {
        // The lock's own error decides: close() may leave anything in errno,
        // and reading it afterwards would let a later start take itself for
        // the first one and open a second window.
        ::close(m_lockFd);
        m_lockFd = -1;
        return lockError == EWOULDBLOCK;
    }

    listen();
    return false;
}

void LocalPeer::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Only the lock holder ever creates or removes the socket, so whatever
    // is there now was left by a holder that has died.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath)) {
        delete m_server;
        m_server = nullptr;
        return;
    }
    m_server->setMaxPendingConnections(MaxPendingConnections);
    connect(m_server, &QLocalServer::newConnection, this, &LocalPeer::acceptConnections);
}

void LocalPeer::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!peerIsSameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // At the limit the longest-connected client goes, not the newcomer:
        // a later start writes its whole message at once, so the oldest is
        // the one most likely idle, while turning the newcomer away would
        // lose a message its sender already counts as handed over.
        if (m_clients.size() >= MaxPendingConnections)
            drop(m_clients.first());
        m_clients.append(socket);
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrame(socket); });
        // A client that says nothing, or never finishes, is cut off.
        QTimer::singleShot(IdleDropMs, socket, [this, socket] { drop(socket); });
        // Qt stops reading from the kernel once this much is buffered, so an
        // endless stream costs no more than one message.
        socket->setReadBufferSize(FrameHeaderBytes + MaxMessageBytes);
        readFrame(socket);
    }
}

void LocalPeer::drop(QLocalSocket *socket)
{
    m_clients.removeOne(socket);
    // Cut off first: abort() reports the disconnection, which must not come back here.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void LocalPeer::readFrame(QLocalSocket *socket)
{
    if (socket->bytesAvailable() < FrameHeaderBytes)
        return;

    char header[FrameHeaderBytes];
    socket->peek(header, FrameHeaderBytes);
    const quint32 length = qFromBigEndian<quint32>(header + 4);
    if (memcmp(header, FrameMagic, sizeof FrameMagic) != 0 || length > quint32(MaxMessageBytes)) {
        drop(socket);
        return;
    }
    if (socket->bytesAvailable() < FrameHeaderBytes + qint64(length))
        return;

    socket->skip(FrameHeaderBytes);
    // The text ends at a NUL byte, if the frame holds one; nothing after it
    // is read.
    const QByteArray payload = socket->read(length);
    const QString message =
        QString::fromUtf8(payload.constData(), int(qstrnlen(payload.constData(), uint(payload.size()))));
    // One message per connection: whatever follows is not read.
    drop(socket);
    Q_EMIT messageReceived(message);
}

bool LocalPeer::sendMessage(const QString &message, int timeout)
{
    if (m_socketPath.isEmpty())
        return false;

    const QByteArray payload = message.toUtf8();
    if (payload.size() > MaxMessageBytes)
        return false;

    QByteArray frame(FrameMagic, sizeof FrameMagic);
    char length[4];
    qToBigEndian<quint32>(quint32(payload.size()), length);
    frame.append(length, sizeof length);
    frame.append(payload);

    const QDeadlineTimer deadline(qMax(timeout, 0));
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(int(qMax<qint64>(deadline.remainingTime(), 1))))
            break;
        // The first instance may hold the lock and still be setting up its
        // listener: try again until the time is up.
        if (deadline.hasExpired())
            return false;
        QThread::msleep(quint64(qMin<qint64>(ConnectRetryMs, deadline.remainingTime())));
        if (deadline.hasExpired())
            return false;
    }

    socket.write(frame);
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(qMax<qint64>(deadline.remainingTime(), 1))))
            return false;
    }
    socket.disconnectFromServer();
    return true;
}

} // namespace pova
