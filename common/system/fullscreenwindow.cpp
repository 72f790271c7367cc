// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "fullscreenwindow.h"
#include "fullscreenwindow_p.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace zunt {

namespace {

constexpr char XpropProgram[] = "xprop";
constexpr char ClientListProperty[] = "_NET_CLIENT_LIST";

// xprop prints one line per property, beginning with the property's name
// and its type in brackets; only this property tells a window's state.
constexpr char StateLinePrefix[] = "_NET_WM_STATE(";
constexpr char FullScreenState[] = "_NET_WM_STATE_FULLSCREEN";
constexpr char MaximizedVertState[] = "_NET_WM_STATE_MAXIMIZED_VERT";
constexpr char MaximizedHorzState[] = "_NET_WM_STATE_MAXIMIZED_HORZ";

struct XpropRun
{
    bool finished = false;
    QByteArray output;
};

int remainingMs(const QDeadlineTimer &deadline)
{
    return int(qBound<qint64>(0, deadline.remainingTime(), qint64(std::numeric_limits<int>::max())));
}

// One xprop child. Started with posix_spawn rather than QProcess: QProcess
// forks, and copying a GUI process's page tables costs more than the short
// xprop run itself; the caller may start dozens of them in a row.
//
// Like a QProcess without parent: the name is looked up on PATH, the
// environment is inherited, standard input is a pipe that is left open and
// never written to, standard output is read, standard error is discarded,
// and a child still running when the object goes away is killed.
class XpropProcess
{
public:
    XpropProcess() = default;
    XpropProcess(const XpropProcess &) = delete;
    XpropProcess &operator=(const XpropProcess &) = delete;

    ~XpropProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            reap(0);
        }
        closeFd(m_input);
        closeFd(m_output);
        closeFd(m_pidFd);
    }

    bool start(const QStringList &arguments)
    {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0)
            return false;
        if (::pipe2(output, O_CLOEXEC) != 0) {
            closeFd(input[0]);
            closeFd(input[1]);
            return false;
        }

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // The child starts with no signal blocked and a default SIGPIPE,
        // whatever this process has set up for itself.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaulted;
        sigemptyset(&defaulted);
        sigaddset(&defaulted, SIGPIPE);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &defaulted);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        QByteArrayList storage{QByteArray(XpropProgram)};
        for (const QString &argument : arguments)
            storage << argument.toLocal8Bit();
        std::vector<char *> argv;
        for (QByteArray &argument : storage)
            argv.push_back(argument.data());
        argv.push_back(nullptr);

        pid_t pid = 0;
        const int error = posix_spawnp(&pid, XpropProgram, &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        closeFd(input[0]);
        closeFd(output[1]);
        if (error != 0) {
            closeFd(input[1]);
            closeFd(output[0]);
            return false;
        }
        m_pid = pid;
        m_input = input[1];
        m_output = output[0];
        ::fcntl(m_output, F_SETFL, ::fcntl(m_output, F_GETFL) | O_NONBLOCK);
#ifdef SYS_pidfd_open
        m_pidFd = int(::syscall(SYS_pidfd_open, pid, 0));
#endif
        return true;
    }

    // Reads the child's output, keeping at most MaxXpropOutput bytes, until
    // it has exited or @p deadline has passed; true when it exited in time.
    bool waitForFinished(const QDeadlineTimer &deadline, QByteArray *output)
    {
        while (m_pid > 0) {
            if (reap(WNOHANG)) {
                // What the child wrote before it ended; a descendant that
                // still holds the pipe is not waited for.
                readAvailable(output);
                return true;
            }
            const int timeout = remainingMs(deadline);
            if (timeout == 0 && deadline.hasExpired())
                return false;
            pollfd watched[2] = {{m_output, POLLIN, 0}, {m_pidFd, POLLIN, 0}};
            // Without a pidfd (older kernels) the exit is noticed by looking
            // again at short intervals.
            const int ready = ::poll(watched, 2, m_pidFd >= 0 ? timeout : qMin(timeout, 10));
            if (ready < 0 && errno != EINTR)
                return false;
            if (ready > 0 && (watched[0].revents & (POLLIN | POLLHUP | POLLERR)))
                readAvailable(output);
        }
        return true;
    }

    void closeChannels()
    {
        closeFd(m_input);
        closeFd(m_output);
    }

private:
    static void closeFd(int &fd)
    {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }

    // True once the child has been reaped (or is nobody's to reap).
    bool reap(int options)
    {
        int status = 0;
        pid_t result;
        do {
            result = ::waitpid(m_pid, &status, options);
        } while (result < 0 && errno == EINTR);
        if (result == 0)
            return false;
        m_pid = -1;
        return true;
    }

    // Reads what the pipe holds now, a bounded amount at a time so that a
    // flood cannot keep the deadline from being looked at.
    void readAvailable(QByteArray *output)
    {
        char buffer[65536];
        for (int chunk = 0; m_output >= 0 && chunk < 16; ++chunk) {
            const ssize_t size = ::read(m_output, buffer, sizeof buffer);
            if (size < 0 && errno == EINTR)
                continue;
            if (size == 0)
                closeFd(m_output);
            if (size <= 0)
                return;
            const qint64 room = qint64(detail::MaxXpropOutput) - output->size();
            if (room > 0)
                output->append(buffer, int(qMin<qint64>(room, size)));
        }
    }

    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    int m_pidFd = -1;
};

XpropRun runXprop(const QStringList &arguments)
{
    XpropRun run;
    XpropProcess process;
    const QDeadlineTimer deadline(detail::XpropTimeoutMs);
    if (!process.start(arguments) || !process.waitForFinished(deadline, &run.output)) {
        run.output.clear();
        return run;
    }
    process.closeChannels();
    run.finished = true;
    return run;
}

} // namespace

namespace detail {

// xprop's answer as text, up to its first NUL byte: a NUL never belongs in
// what xprop prints, and whatever a window smuggles in after one is not read.
static QString textBeforeNul(const QByteArray &output)
{
    return QString::fromUtf8(output.constData(), int(qstrnlen(output.constData(), uint(output.size()))));
}

// The line of xprop's output that holds the window's _NET_WM_STATE, or an
// empty text. Titles, classes and other text properties may contain the
// state names too; xprop escapes line breaks inside values, so they cannot
// begin a line of their own.
static QString windowStateLine(const QString &output)
{
    const QLatin1String prefix(StateLinePrefix);
    qsizetype start = 0;
    while (start < output.size()) {
        // Qt 5 takes the start as an int, which holds it: Qt 5's strings are
        // never longer than an int counts.
        qsizetype end = output.indexOf(QLatin1Char('\n'), start); // NOLINT(bugprone-narrowing-conversions)
        if (end < 0)
            end = output.size();
        const QStringView line = QStringView(output).mid(start, end - start);
        if (line.startsWith(prefix))
            return line.toString();
        start = end + 1;
    }
    return {};
}

static bool showsFullScreen(const QString &stateLine)
{
    if (stateLine.contains(QLatin1String(FullScreenState)))
        return true;
    return stateLine.contains(QLatin1String(MaximizedVertState))
        && stateLine.contains(QLatin1String(MaximizedHorzState));
}

ClientList parseClientList(const QByteArray &output)
{
    ClientList result;
    const QString list = textBeforeNul(output).trimmed();
    const int hash = list.indexOf(QLatin1Char('#'));
    if (hash < 0) {
        result.status = ClientList::NoHash;
        return result;
    }
    if (hash + 1 >= list.size()) {
        result.status = ClientList::NothingAfterHash;
        return result;
    }
    // The list is taken as the window manager gave it: an empty part is
    // asked about like any other id, and xprop turns it down at once.
    const QStringList parts = list.mid(hash + 1).trimmed().split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QString &part : parts)
        result.windows << part.trimmed();
    return result;
}

bool windowShowsFullScreen(const QByteArray &output)
{
    return showsFullScreen(windowStateLine(textBeforeNul(output)));
}

} // namespace detail

bool hasFullScreenWindow()
{
    const XpropRun clientList = runXprop({QStringLiteral("-root"), QLatin1String(ClientListProperty)});
    if (!clientList.finished) {
        qWarning() << "obtain full screen exec xprop -root failed or timed out";
        return false;
    }

    const detail::ClientList list = detail::parseClientList(clientList.output);
    if (list.status == detail::ClientList::NoHash) {
        qCritical() << "obtain full screen xprop -root output result not found '#'";
        return false;
    }
    if (list.status == detail::ClientList::NothingAfterHash) {
        qWarning() << "obtain full screen xprop -root output result no characters after '#'";
        return false;
    }

    for (const QString &window : list.windows) {
        const XpropRun properties = runXprop({QStringLiteral("-id"), window});
        if (!properties.finished) {
            qWarning() << "obtain full screen exec xprop -id failed or timed out, id: " << window;
            continue;
        }
        if (detail::windowShowsFullScreen(properties.output))
            return true;
    }
    return false;
}

} // namespace zunt
