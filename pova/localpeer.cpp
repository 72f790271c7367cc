// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "localpeer.h"

#include "povalogging.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// The socket is plain POSIX under a QSocketNotifier rather than Qt's local
// socket classes: those live in Qt Network, whose dependencies (proxy
// resolution, and through it an HTTP client and two TLS stacks with Debian's
// Qt 6) would load into every start, in memory and time, for a few bytes over
// a Unix socket.

namespace pova {

namespace {

// Every frame opens with these bytes and a big-endian payload length, so a
// stray client is told apart from a later start before anything is buffered.
constexpr char FrameMagic[4] = {'P', 'O', 'V', 'A'};
constexpr int FrameHeaderBytes = 8;
// How long a later start waits between attempts while the first instance
// holds the lock but is not listening yet.
constexpr int ConnectRetryMs = 10;
// After the text's NUL byte a frame may carry fields, each "name=value"
// ending in a NUL byte. A peer that knows none of them reads the text alone,
// as every peer has always done.
constexpr char ActivationTokenField[] = "activation-token";
constexpr char StartupIdField[] = "startup-id";

// The named field's value, if the frame carries one of a launcher's form
// (see Launch::flawOf()); otherwise empty. Both sides apply the same rules.
QByteArray fieldOf(const QList<QByteArray> &fields, const char *name)
{
    const QByteArray prefix = QByteArray(name) + '=';
    for (const QByteArray &field : fields) {
        if (!field.startsWith(prefix))
            continue;
        QByteArray value = field.mid(prefix.size());
        if (const char *flaw = Launch::flawOf(value)) {
            qCWarning(lcPovaSingleApplication, "A later start's %s of %d bytes is left out: %s", name,
                      int(value.size()), flaw);
            return {};
        }
        return value;
    }
    return {};
}

Launch launchOf(const QByteArray &payload)
{
    const int textEnd = payload.indexOf('\0');
    if (textEnd < 0)
        return {};
    const QList<QByteArray> fields = payload.mid(textEnd + 1).split('\0');
    return Launch{fieldOf(fields, ActivationTokenField), fieldOf(fields, StartupIdField)};
}

// A full descriptor table would wake the listener for the same connection
// again and again; it rests this long instead.
constexpr int AcceptRestMs = 100;

bool peerIsSameUser(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
}

// Linux releases the descriptor even when close() is interrupted, so it is
// never closed twice.
void closeDescriptor(int fd)
{
    ::close(fd);
}

// -1 is the system's one word for "no descriptor"; 0 is a descriptor like
// any other (a process may start with standard input closed).
bool isOpen(int fd)
{
    return fd != -1;
}

// The two names POSIX allows for "try again later" (one value on Linux).
bool wouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

QByteArray errorText(int error)
{
    return {std::strerror(error)};
}

// The address of the socket at a path. A Unix socket's address holds a
// path of at most 107 bytes, and a runtime directory can be deeper than
// that: such a path is reached through a descriptor of its directory, as
// "/proc/self/fd/N/NAME", which names the same file and still passes
// through the directory's own permissions.
class SocketAddress
{
public:
    explicit SocketAddress(const QString &path)
    {
        m_address.sun_family = AF_UNIX;
        // Never empty: the path is the runtime directory's, with the
        // instance's name and ".socket" after it.
        const QByteArray encoded = QFile::encodeName(path);
        if (fits(encoded))
            return;
        const int slash = encoded.lastIndexOf('/');
        const QByteArray directory = slash > 0 ? encoded.left(slash) : QByteArray("/");
        m_dirFd = ::open(directory.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (!isOpen(m_dirFd)) {
            m_error = "its directory cannot be opened: " + errorText(errno);
            return;
        }
        if (!fits("/proc/self/fd/" + QByteArray::number(m_dirFd) + encoded.mid(slash)))
            m_error = "its name is too long for a socket";
    }

    ~SocketAddress()
    {
        if (isOpen(m_dirFd))
            closeDescriptor(m_dirFd);
    }

    SocketAddress(const SocketAddress &) = delete;
    SocketAddress &operator=(const SocketAddress &) = delete;

    bool isValid() const { return m_error.isEmpty(); }
    // Why there is no address, for a warning.
    const QByteArray &error() const { return m_error; }
    const sockaddr *get() const { return reinterpret_cast<const sockaddr *>(&m_address); }
    const char *path() const { return m_address.sun_path; }
    static constexpr socklen_t Size = sizeof(sockaddr_un);

private:
    bool fits(const QByteArray &path)
    {
        if (size_t(path.size()) >= sizeof m_address.sun_path)
            return false;
        std::memcpy(m_address.sun_path, path.constData(), size_t(path.size()));
        m_error.clear();
        return true;
    }

    sockaddr_un m_address{};
    int m_dirFd = -1;
    QByteArray m_error = "no address";
};

// Why the folder at @p path is no private place to meet, in a few words, or
// null when it is one: a folder (not a link to one) of this user's that no
// other user may enter or write to. With @p create a missing one is made,
// for the user alone. Checked through the folder itself, opened without
// following a link, not through a name that may point elsewhere meanwhile.
const char *flawOfFolder(const QByteArray &path, bool create)
{
    if (create && ::mkdir(path.constData(), S_IRWXU) == 0) {
        // The umask may have taken more than the others' bits.
        ::chmod(path.constData(), S_IRWXU);
    }
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (!isOpen(fd)) {
        if (errno == ENOENT)
            return "does not exist";
        return errno == ELOOP || errno == ENOTDIR ? "is no folder" : "cannot be opened";
    }
    struct stat info {};
    const bool known = ::fstat(fd, &info) == 0;
    closeDescriptor(fd);
    if (!known)
        return "cannot be opened";
    if (info.st_uid != ::geteuid())
        return "belongs to another user";
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return "is open to other users";
    return nullptr;
}

// Waits for @p events on @p fd until @p deadline; false once the time is up.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd item{fd, events, 0};
        const int rc = ::poll(&item, 1, int(qMax<qint64>(deadline.remainingTime(), 0)));
        if (rc > 0)
            return true;
        if (rc == 0 || errno != EINTR || deadline.hasExpired())
            return false;
    }
}

} // namespace

struct LocalPeer::Client {
    // Never reused, so a late timer or notifier finds its client gone
    // rather than another one at the same address.
    quint64 serial = 0;
    int fd = -1;
    QSocketNotifier *notifier = nullptr;
    QByteArray buffer;
    bool ended = false;
};

LocalPeer::LocalPeer(const QString &runtimeDir, const QString &id, QObject *parent)
    : QObject(parent)
{
    // For queued connections and signal spies on messageReceived().
    qRegisterMetaType<pova::Launch>();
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
    release();
}

void LocalPeer::release()
{
    while (!m_clients.isEmpty())
        drop(m_clients.first());
    if (isOpen(m_listenFd)) {
        delete m_listenNotifier;
        m_listenNotifier = nullptr;
        closeDescriptor(m_listenFd);
        m_listenFd = -1;
        // Removed while the lock is still held, so no new first instance can
        // have put its own socket there yet.
        QFile::remove(m_socketPath);
    }
    if (isOpen(m_lockFd)) {
        closeDescriptor(m_lockFd);
        m_lockFd = -1;
    }
}

QString LocalPeer::privateRuntimeDir()
{
    const QByteArray session = qgetenv("XDG_RUNTIME_DIR");
    const char *sessionFlaw = session.isEmpty() ? "is not set" : flawOfFolder(session, false);
    if (!sessionFlaw)
        return QFile::decodeName(session);

    // Where Qt makes its own fallback, then names of this toolkit's: all of
    // them in a folder that every user may write to, under names anyone can
    // guess. Another user may have made one first, to block the election or
    // to listen in our place, or left a link there to a folder of theirs:
    // each is checked as it is opened, never followed, and passed over.
    // Once made, one is ours for good: the temporary folder's sticky bit
    // lets nobody else rename or remove it.
    const uid_t uid = ::geteuid();
    const passwd *user = ::getpwuid(uid);
    const QByteArray uidText = QByteArray::number(qulonglong(uid));
    const QByteArray base = QFile::encodeName(QDir::tempPath()) + '/';
    QList<QByteArray> names{"runtime-" + (user && user->pw_name ? QByteArray(user->pw_name) : uidText)};
    for (int i = 0; i < FallbackNames; ++i)
        names.append("pova-runtime-" + uidText + (i == 0 ? QByteArray() : '-' + QByteArray::number(i)));
    const char *firstFlaw = nullptr;
    for (const QByteArray &name : std::as_const(names)) {
        const char *flaw = flawOfFolder(base + name, true);
        if (!flaw)
            return QFile::decodeName(base + name);
        if (!firstFlaw)
            firstFlaw = flaw;
    }
    // Said once, by every start, as each of them runs alone.
    const QByteArray sessionPart = session.isEmpty() ? QByteArray() : session + ' ';
    qCWarning(lcPovaSingleApplication,
              "No private folder to meet in: XDG_RUNTIME_DIR %s%s, %s%s %s, and the %d names tried after it "
              "are taken too; running without a single instance",
              sessionPart.constData(), sessionFlaw, base.constData(), names.constFirst().constData(), firstFlaw,
              int(FallbackNames));
    return {};
}

bool LocalPeer::isClient() const
{
    return m_client;
}

bool LocalPeer::electOrJoin()
{
    const QByteArray lockPath = QFile::encodeName(m_lockPath);
    m_lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (!isOpen(m_lockFd)) {
        qCWarning(lcPovaSingleApplication, "Cannot open the lock %s: %s; running without a single instance",
                  lockPath.constData(), std::strerror(errno));
        return false;
    }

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
        closeDescriptor(m_lockFd);
        m_lockFd = -1;
        return lockError == EWOULDBLOCK;
    }

    listen();
    return false;
}

void LocalPeer::listen()
{
    // Said once here, where it fails: a later start can only tell that
    // nobody answered.
    const auto fail = [this](const QByteArray &why) {
        qCWarning(lcPovaSingleApplication, "Cannot listen on %s: %s; later starts cannot hand over",
                  QFile::encodeName(m_socketPath).constData(), why.constData());
    };
    const SocketAddress address(m_socketPath);
    if (!address.isValid()) {
        fail(address.error());
        return;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (!isOpen(fd)) {
        fail(errorText(errno));
        return;
    }
    // Only the lock holder ever creates or removes the socket, so whatever
    // is there now was left by a holder that has died.
    ::unlink(address.path());
    // The kernel's queue is as long as the system allows: a start that
    // connects has its whole frame queued there and is done, even while
    // this instance is still building its window. With a short queue the
    // starts beyond it would retry until their time ran out and lose their
    // message. What is held here once accepted is limited separately.
    //
    // Read and write for the user alone. In the moment between bind and
    // chmod the directory keeps everyone else out, and each peer's user is
    // checked on accepting it anyway.
    if (::bind(fd, address.get(), SocketAddress::Size) != 0 || ::chmod(address.path(), S_IRUSR | S_IWUSR) != 0
        || ::listen(fd, SOMAXCONN) != 0) {
        fail(errorText(errno));
        closeDescriptor(fd);
        return;
    }
    m_listenFd = fd;
    m_listenNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_listenNotifier, &QSocketNotifier::activated, this, &LocalPeer::acceptConnections);
}

void LocalPeer::acceptConnections()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (!isOpen(fd)) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                m_listenNotifier->setEnabled(false);
                QTimer::singleShot(AcceptRestMs, m_listenNotifier, [this] { m_listenNotifier->setEnabled(true); });
            }
            return;
        }
        if (!peerIsSameUser(fd)) {
            closeDescriptor(fd);
            continue;
        }
        // At the limit the longest-connected client goes, not the newcomer:
        // a later start writes its whole message at once, so the oldest is
        // the one most likely idle, while turning the newcomer away would
        // lose a message its sender already counts as handed over.
        if (m_clients.size() >= MaxPendingConnections)
            drop(m_clients.first());
        auto *client = new Client;
        client->serial = ++m_lastSerial;
        client->fd = fd;
        client->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        m_clients.append(client);
        const quint64 serial = client->serial;
        connect(client->notifier, &QSocketNotifier::activated, this, [this, serial] {
            if (Client *c = findClient(serial))
                readFrame(c);
        });
        // A client that says nothing, or never finishes, is cut off.
        QTimer::singleShot(IdleDropMs, this, [this, serial] {
            if (Client *c = findClient(serial))
                drop(c);
        });
        readFrame(client);
    }
}

LocalPeer::Client *LocalPeer::findClient(quint64 serial) const
{
    const auto found = std::find_if(m_clients.cbegin(), m_clients.cend(),
                                    [serial](const Client *c) { return c->serial == serial; });
    return found == m_clients.cend() ? nullptr : *found;
}

void LocalPeer::drop(Client *client)
{
    m_clients.removeOne(client);
    // Silenced before its descriptor closes, deleted later: it may be the
    // notifier whose signal is being delivered right now.
    client->notifier->setEnabled(false);
    client->notifier->deleteLater();
    closeDescriptor(client->fd);
    delete client;
}

void LocalPeer::readFrame(Client *client)
{
    // Never more than one whole frame is buffered, so an endless stream
    // costs no more than one message.
    constexpr int Limit = FrameHeaderBytes + MaxMessageBytes;
    char chunk[4096];
    while (!client->ended && client->buffer.size() < Limit) {
        const ssize_t n = ::read(client->fd, chunk, size_t(std::min<int>(Limit - client->buffer.size(), sizeof chunk)));
        if (n > 0) {
            client->buffer.append(chunk, int(n));
        } else if (n == 0) {
            client->ended = true;
        } else if (wouldBlock(errno)) {
            break;
        } else if (errno != EINTR) {
            drop(client);
            return;
        }
    }

    const QByteArray &buffer = client->buffer;
    if (buffer.size() < FrameHeaderBytes) {
        if (client->ended)
            drop(client);
        return;
    }
    const auto length = qFromBigEndian<quint32>(buffer.constData() + 4);
    if (std::memcmp(buffer.constData(), FrameMagic, sizeof FrameMagic) != 0 || length > quint32(MaxMessageBytes)) {
        drop(client);
        return;
    }
    if (buffer.size() < FrameHeaderBytes + int(length)) {
        if (client->ended)
            drop(client);
        return;
    }

    // The text ends at a NUL byte, if the frame holds one; after it only
    // the fields above are read.
    const char *payload = buffer.constData() + FrameHeaderBytes;
    const QString message = QString::fromUtf8(payload, int(qstrnlen(payload, length)));
    const Launch launch = launchOf(QByteArray(payload, int(length)));
    // One message per connection: whatever follows is not read.
    drop(client);
    Q_EMIT messageReceived(message, launch);
}

bool LocalPeer::sendMessage(const QString &message, int timeout, const Launch &launch)
{
    const auto fail = [this](const QByteArray &why) {
        qCWarning(lcPovaSingleApplication, "Cannot hand over to the running instance at %s: %s",
                  QFile::encodeName(m_socketPath).constData(), why.constData());
        return false;
    };
    if (m_socketPath.isEmpty())
        return fail("no runtime directory");

    // The fields go only with the text's NUL byte before them, so a message
    // without any is the bare text that every peer has always sent. A field
    // the running instance would refuse is left out here, where it can be
    // said, and never costs the frame its text.
    QByteArray payload = message.toUtf8();
    QByteArray fields;
    const auto addField = [&fields](const char *name, const QByteArray &value) {
        if (value.isEmpty())
            return;
        if (const char *flaw = Launch::flawOf(value)) {
            qCWarning(lcPovaSingleApplication, "The %s of %d bytes is left out of the hand-over: %s", name,
                      int(value.size()), flaw);
            return;
        }
        fields += name + QByteArray("=") + value + '\0';
    };
    addField(ActivationTokenField, launch.activationToken);
    addField(StartupIdField, launch.startupId);
    if (!fields.isEmpty())
        payload += '\0' + fields;
    if (payload.size() > MaxMessageBytes)
        return fail("the message is longer than " + QByteArray::number(MaxMessageBytes) + " bytes");

    QByteArray frame(FrameMagic, sizeof FrameMagic);
    char length[4];
    qToBigEndian<quint32>(quint32(payload.size()), length);
    frame.append(length, sizeof length);
    frame.append(payload);

    const SocketAddress address(m_socketPath);
    if (!address.isValid())
        return fail(address.error());

    const QDeadlineTimer deadline(qMax(timeout, 0));
    int fd = -1;
    for (;;) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (!isOpen(fd))
            return fail(errorText(errno));
        // A Unix socket connects at once or not at all: EAGAIN is a full
        // backlog, ENOENT and ECONNREFUSED a first instance that holds the
        // lock but is still setting up its listener. All are tried again
        // until the time is up.
        int rc;
        do {
            rc = ::connect(fd, address.get(), SocketAddress::Size);
        } while (rc != 0 && errno == EINTR);
        if (rc == 0)
            break;
        const int error = errno;
        closeDescriptor(fd);
        if (error != EAGAIN && error != ENOENT && error != ECONNREFUSED)
            return fail(errorText(error));
        // Once more after the last pause, which ends with the time.
        if (deadline.hasExpired()) {
            return fail("nobody answered within " + QByteArray::number(timeout) + " ms (" + errorText(error)
                        + ")");
        }
        ::usleep(useconds_t(qMin<qint64>(ConnectRetryMs, deadline.remainingTime())) * 1000);
    }

    const char *data = frame.constData();
    qsizetype left = frame.size();
    while (left > 0) {
        // No SIGPIPE should the listener go away halfway.
        const ssize_t n = ::send(fd, data, size_t(left), MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            left -= n;
        } else if (n < 0
                   && (errno == EINTR || (wouldBlock(errno) && waitFor(fd, POLLOUT, deadline)))) {
            // Interrupted, or the queue was full and made room in time.
            continue;
        } else {
            // (send() returns 0 only for nothing to send: errno is its word.)
            const QByteArray why = wouldBlock(errno) ? QByteArray("the message was not taken within the time")
                                                     : errorText(errno);
            closeDescriptor(fd);
            return fail(why);
        }
    }
    closeDescriptor(fd);
    return true;
}

} // namespace pova
