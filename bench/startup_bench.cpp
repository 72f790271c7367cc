// Start-up, memory and hand-over figures of the tool against bare Qt
// programs, on an X display (a window manager must be running there) and,
// with --wayland, on a sway session as well, in the same rounds. It prints
// figures and judges none of them.
//
//   ubex-startup-bench --tool PATH --bare-dialog PATH --bare-handover PATH
//                      [--x-display NAME] [--wayland]
//                      [--rounds N] [--handover-rounds N] [--settle-ms MS]
//                      [--out DIR]
//
// The X display is --x-display, or else $DISPLAY; the Wayland session is
// the one $WAYLAND_DISPLAY and $SWAYSOCK name.
//
// On X a window "is up" when the window manager maps the frame it put the
// program's window in: the harness selects SubstructureNotify on the root
// window and is woken by the server's MapNotify, so the figure has no
// polling granularity. The program is matched to the frame through the
// ReparentNotify that precedes it and the client's _NET_WM_PID.
//
// On Wayland a window is up when the compositor maps it, which it does when
// the surface's first frame is committed: sway's IPC sends a window event
// "new" at that moment, and names the client's process in it.

#include "benchutil.h"

#include <residentmemory.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::Clock;
using bench::die;
using bench::msBetween;
using bench::RuntimeDir;
using bench::Stats;
using bench::stats;
using testsupport::residentKiB;

struct Options {
    std::string tool;
    std::string bareDialog;
    std::string bareHandover;
    std::string xDisplay;
    bool wayland = false;
    int rounds = 20;
    int handoverRounds = 30;
    int settleMs = 500;
    std::string out = ".";
};

// --------------------------------------------------------------- watches

// Where the harness learns that a program's window is up: a connection to
// the display server or compositor that reports it.
class Watch
{
public:
    virtual ~Watch() = default;

    // When the window of the awaited program was up.
    using Mapped = std::optional<Clock::time_point>;

    // Handles every event that arrives until @p until; stops early once a
    // window of @p pid is up (pid 0: never early) or once @p alsoFd (e.g. a
    // pidfd) becomes readable, returning true then.
    bool pump(Clock::time_point until, pid_t pid, Mapped *mapped, int alsoFd = -1)
    {
        for (;;) {
            readEvents(pid, mapped);
            if (mapped && pid > 0 && *mapped)
                return false;
            const Clock::time_point now = Clock::now();
            if (now >= until)
                return false;
            pollfd pfd[2] = {{fd(), POLLIN, 0}, {alsoFd, POLLIN, 0}};
            const int waitMs = int(std::ceil(msBetween(now, until)));
            const int rc = poll(pfd, alsoFd >= 0 ? 2 : 1, std::max(waitMs, 1));
            if (rc < 0 && errno != EINTR)
                die("poll failed");
            if (alsoFd >= 0 && (pfd[1].revents & POLLIN))
                return true;
        }
    }

    void drain() { pump(Clock::now(), 0, nullptr); }

protected:
    virtual int fd() const = 0;
    // Reads whatever has arrived, without waiting; dies if the connection is lost.
    virtual void readEvents(pid_t pid, Mapped *mapped) = 0;
};

class XWatch : public Watch
{
public:
    explicit XWatch(const std::string &display)
    {
        m_conn = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(m_conn))
            die("cannot connect to the X display " + display);
        // Children must not inherit the harness's connection.
        const int fd = xcb_get_file_descriptor(m_conn);
        fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);

        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
        m_netWmPid = atom("_NET_WM_PID");

        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_void_cookie_t ck = xcb_change_window_attributes_checked(m_conn, m_root, XCB_CW_EVENT_MASK, &mask);
        if (xcb_generic_error_t *err = xcb_request_check(m_conn, ck)) {
            std::free(err);
            die("cannot watch the root window");
        }
    }

    ~XWatch() override { xcb_disconnect(m_conn); }

protected:
    int fd() const override { return xcb_get_file_descriptor(m_conn); }

    void readEvents(pid_t pid, Mapped *mapped) override
    {
        while (xcb_generic_event_t *ev = xcb_poll_for_event(m_conn)) {
            const Clock::time_point at = Clock::now();
            handle(ev, at, pid, mapped);
            std::free(ev);
        }
        if (xcb_connection_has_error(m_conn))
            die("lost the X connection");
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *r =
            xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, uint16_t(std::strlen(name)), name), nullptr);
        if (!r)
            die(std::string("cannot intern ") + name);
        const xcb_atom_t a = r->atom;
        std::free(r);
        return a;
    }

    pid_t windowPid(xcb_window_t w)
    {
        xcb_get_property_reply_t *r = xcb_get_property_reply(
            m_conn, xcb_get_property(m_conn, 0, w, m_netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        pid_t pid = 0;
        if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
            pid = pid_t(*static_cast<uint32_t *>(xcb_get_property_value(r)));
        std::free(r);
        return pid;
    }

    void handle(xcb_generic_event_t *ev, Clock::time_point at, pid_t pid, Mapped *mapped)
    {
        switch (ev->response_type & 0x7f) {
        case XCB_REPARENT_NOTIFY: {
            auto *e = reinterpret_cast<xcb_reparent_notify_event_t *>(ev);
            if (e->parent != m_root)
                m_frameClient[e->parent] = e->window;
            break;
        }
        case XCB_MAP_NOTIFY: {
            auto *e = reinterpret_cast<xcb_map_notify_event_t *>(ev);
            if (e->event != m_root || e->override_redirect || !mapped || pid <= 0 || *mapped)
                break;
            const auto it = m_frameClient.find(e->window);
            // A window manager that does not reparent maps the client itself.
            const xcb_window_t client = it != m_frameClient.end() ? it->second : e->window;
            if (windowPid(client) == pid)
                *mapped = at;
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            auto *e = reinterpret_cast<xcb_destroy_notify_event_t *>(ev);
            m_frameClient.erase(e->window);
            break;
        }
        default:
            break;
        }
    }

    xcb_connection_t *m_conn = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_netWmPid = 0;
    std::map<xcb_window_t, xcb_window_t> m_frameClient;
};

// sway's IPC: each message is "i3-ipc", the payload's length and the
// message type, both 32 bits in the host's order, then a JSON payload.
class SwayWatch : public Watch
{
public:
    explicit SwayWatch(const std::string &socketPath)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path)
            die("no usable sway IPC socket in $SWAYSOCK");
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
        m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0 || connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
            die("cannot connect to sway at " + socketPath);

        const std::string subscribe = R"(["window"])";
        std::string message = Magic;
        const uint32_t header[2] = {uint32_t(subscribe.size()), Subscribe};
        message.append(reinterpret_cast<const char *>(header), sizeof header);
        message += subscribe;
        if (write(m_fd, message.data(), message.size()) != ssize_t(message.size()))
            die("cannot subscribe to sway's window events");
        // The reply comes before any event.
        while (!m_reply) {
            char chunk[4096];
            const ssize_t n = read(m_fd, chunk, sizeof chunk);
            if (n <= 0)
                die("sway did not answer the subscription");
            m_buffer.append(chunk, size_t(n));
            parse(0, nullptr);
        }
        if (m_reply->find("true") == std::string::npos)
            die("sway refused the subscription: " + *m_reply);
        fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    }

    ~SwayWatch() override { close(m_fd); }

protected:
    int fd() const override { return m_fd; }

    void readEvents(pid_t pid, Mapped *mapped) override
    {
        for (;;) {
            char chunk[16384];
            const ssize_t n = read(m_fd, chunk, sizeof chunk);
            if (n > 0) {
                m_buffer.append(chunk, size_t(n));
                continue;
            }
            if (n == 0)
                die("lost the sway IPC connection");
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            die("reading sway's IPC failed");
        }
        parse(pid, mapped);
    }

private:
    static constexpr const char *Magic = "i3-ipc";
    static constexpr size_t MagicBytes = 6;
    static constexpr size_t HeaderBytes = MagicBytes + 8;
    static constexpr uint32_t Subscribe = 2;
    static constexpr uint32_t WindowEvent = 0x80000003;

    // The value of the first "key" in @p json as raw text: a quoted string
    // without its quotes, or a number. sway's JSON puts a container's own
    // fields before those of the containers inside it.
    static std::string field(const std::string &json, const char *key)
    {
        const std::string quoted = std::string("\"") + key + "\"";
        size_t at = json.find(quoted);
        if (at == std::string::npos)
            return {};
        at = json.find_first_not_of(" \t\n:", at + quoted.size());
        if (at == std::string::npos)
            return {};
        if (json[at] == '"') {
            const size_t end = json.find('"', at + 1);
            return end == std::string::npos ? std::string() : json.substr(at + 1, end - at - 1);
        }
        const size_t end = json.find_first_not_of("-0123456789", at);
        return json.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }

    void parse(pid_t pid, Mapped *mapped)
    {
        const Clock::time_point at = Clock::now();
        while (m_buffer.size() >= HeaderBytes) {
            if (m_buffer.compare(0, MagicBytes, Magic) != 0)
                die("sway's IPC sent something that is not a message");
            uint32_t header[2];
            std::memcpy(header, m_buffer.data() + MagicBytes, sizeof header);
            if (m_buffer.size() < HeaderBytes + header[0])
                return;
            const std::string payload = m_buffer.substr(HeaderBytes, header[0]);
            m_buffer.erase(0, HeaderBytes + header[0]);
            if (header[1] == Subscribe) {
                m_reply = payload;
            } else if (header[1] == WindowEvent && mapped && pid > 0 && !*mapped && field(payload, "change") == "new"
                       && std::atol(field(payload, "pid").c_str()) == pid) {
                *mapped = at;
            }
        }
    }

    int m_fd = -1;
    std::string m_buffer;
    std::optional<std::string> m_reply;
};

// ---------------------------------------------------------- process side

// The socket the tool listens on for later starts, or "" before it does.
std::string socketFile(const RuntimeDir &dir)
{
    std::string found;
    if (DIR *d = opendir(dir.path().c_str())) {
        while (dirent *e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 7 && name.compare(name.size() - 7, 7, ".socket") == 0)
                found = dir.path() + "/" + name;
        }
        closedir(d);
    }
    return found;
}

enum class Platform { X11, Wayland };

// What chooses a program's display and its GL: the harness sets these
// itself, and whatever the caller had set goes.
const char *const DisplayVariables[] = {
    "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_XCB_GL_INTEGRATION", "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION",
    "QT_WAYLAND_DISABLE_WINDOWDECORATION"};

struct Displays {
    std::string x11;
    std::string wayland;
};

// Every program gets the same environment: the caller's, with the runtime
// directory replaced, the display of @p platform and no GL integration
// chosen, i.e. Qt's defaults; or, for a floor, with GL turned off. On X
// that is how the tool turns it off for itself; on Wayland Qt has no quiet
// way from outside, and naming no integration costs a warning line.
std::vector<std::string> childEnvironment(const RuntimeDir &dir, const Displays &displays, Platform platform,
                                          bool glOff = false)
{
    std::vector<std::string> replaced(std::begin(DisplayVariables), std::end(DisplayVariables));
    replaced.emplace_back("XDG_RUNTIME_DIR");
    std::vector<std::string> env = bench::environment(replaced);
    env.push_back("XDG_RUNTIME_DIR=" + dir.path());
    if (platform == Platform::X11) {
        env.push_back("DISPLAY=" + displays.x11);
        env.push_back("QT_QPA_PLATFORM=xcb");
        if (glOff)
            env.push_back("QT_XCB_GL_INTEGRATION=none");
    } else {
        env.push_back("WAYLAND_DISPLAY=" + displays.wayland);
        env.push_back("QT_QPA_PLATFORM=wayland");
        if (glOff)
            env.push_back("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none");
    }
    return env;
}

pid_t spawn(const std::vector<std::string> &argv, const std::vector<std::string> &env, int logFd)
{
    const pid_t pid = bench::spawn(argv, env, logFd, logFd);
    if (pid < 0)
        die("cannot start " + argv[0] + ": " + std::strerror(errno));
    return pid;
}

bool stillRunning(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

// Ends a process this harness started, by its id, and reaps it.
void endProcess(pid_t pid)
{
    if (kill(pid, SIGTERM) != 0)
        return;
    const Clock::time_point until = Clock::now() + std::chrono::seconds(3);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return;
        }
        usleep(2000);
    }
}

// ---------------------------------------------------------------- figures

void printRow(const char *label, const Stats &s)
{
    std::printf("  %-22s %9.1f %9.1f %8.1f %9.1f %9.1f %4zu\n", label, s.median, s.mean, s.sd, s.min, s.max, s.n);
}

void printRatio(const char *label, const Stats &a, const Stats &b, const char *target)
{
    std::printf("  %-22s %9.2f %9.2f   (target %s)\n", label, b.median > 0 ? a.median / b.median : 0,
                b.mean > 0 ? a.mean / b.mean : 0, target);
}

// ------------------------------------------------------------------ runs

struct StartRun {
    bool ok = false;
    double mappedMs = 0;
    double rssKiB = 0;
};

struct Shown {
    pid_t pid = 0;
    double mappedMs = -1; // negative: it did not show, or ended while settling
};

// Starts @p program, waits for its window to be mapped and then for
// @p settleMs more, so that it has finished its first paint and settled.
Shown startAndSettle(Watch &x, const std::string &program, const std::vector<std::string> &env, int settleMs,
                     int logFd)
{
    Shown shown;
    x.drain();
    const Clock::time_point t0 = Clock::now();
    shown.pid = spawn({program}, env, logFd);
    // Wakes the harness at once should the program end before it shows.
    const int pidfd = int(syscall(SYS_pidfd_open, shown.pid, 0));
    Watch::Mapped mapped;
    x.pump(t0 + std::chrono::seconds(20), shown.pid, &mapped, pidfd);
    if (pidfd >= 0)
        close(pidfd);
    if (!mapped || !stillRunning(shown.pid))
        return shown;
    x.pump(Clock::now() + std::chrono::milliseconds(settleMs), 0, nullptr);
    if (stillRunning(shown.pid))
        shown.mappedMs = msBetween(t0, *mapped);
    return shown;
}

StartRun measureStart(Watch &x, const Options &o, const Displays &displays, const std::string &program,
                      Platform platform, bool glOff, int logFd)
{
    StartRun run;
    RuntimeDir dir;
    const Shown shown = startAndSettle(x, program, childEnvironment(dir, displays, platform, glOff), o.settleMs, logFd);
    if (shown.mappedMs >= 0) {
        run.mappedMs = shown.mappedMs;
        run.rssKiB = residentKiB(shown.pid);
        run.ok = true;
    }
    endProcess(shown.pid);
    // Let the window manager or compositor forget the window before the next start.
    x.pump(Clock::now() + std::chrono::milliseconds(150), 0, nullptr);
    return run;
}

// Runs a program that is expected to end by itself; its duration in ms, or
// a negative value if it failed. A pidfd wakes the harness the moment the
// child ends, while X events keep being read so the server never waits on it.
double measureShortRun(Watch &x, const std::vector<std::string> &argv, const std::vector<std::string> &env, int logFd)
{
    x.drain();
    const Clock::time_point t0 = Clock::now();
    const pid_t pid = spawn(argv, env, logFd);
    const int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0)
        die("pidfd_open failed");
    const bool ended = x.pump(t0 + std::chrono::seconds(20), 0, nullptr, pidfd);
    const Clock::time_point t1 = Clock::now();
    close(pidfd);
    if (!ended) {
        endProcess(pid);
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return msBetween(t0, t1);
}

Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                die("missing value after " + a);
            return argv[++i];
        };
        if (a == "--tool")
            o.tool = value();
        else if (a == "--bare-dialog")
            o.bareDialog = value();
        else if (a == "--bare-handover")
            o.bareHandover = value();
        else if (a == "--x-display")
            o.xDisplay = value();
        else if (a == "--wayland")
            o.wayland = true;
        else if (a == "--rounds")
            o.rounds = std::atoi(value().c_str());
        else if (a == "--handover-rounds")
            o.handoverRounds = std::atoi(value().c_str());
        else if (a == "--settle-ms")
            o.settleMs = std::atoi(value().c_str());
        else if (a == "--out")
            o.out = value();
        else
            die("unknown argument " + a);
    }
    if (o.tool.empty() || o.bareDialog.empty() || o.bareHandover.empty())
        die("--tool, --bare-dialog and --bare-handover are required");
    if (o.xDisplay.empty()) {
        const char *display = std::getenv("DISPLAY");
        if (!display || !*display)
            die("no X display: pass --x-display or set DISPLAY");
        o.xDisplay = display;
    }
    for (const std::string *p : {&o.tool, &o.bareDialog, &o.bareHandover}) {
        if (access(p->c_str(), X_OK) != 0)
            die(*p + " is not executable");
    }
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    const Options o = parse(argc, argv);
    mkdir(o.out.c_str(), 0755);
    const int logFd = open((o.out + "/children.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (logFd < 0)
        die("cannot write " + o.out + "/children.log");
    FILE *csv = std::fopen((o.out + "/runs.csv").c_str(), "w");
    if (!csv)
        die("cannot write " + o.out + "/runs.csv");
    std::fprintf(csv, "phase,platform,program,round,ms,rss_kib\n");

    XWatch x(o.xDisplay);
    Displays displays{o.xDisplay, {}};
    std::unique_ptr<SwayWatch> sway;
    if (o.wayland) {
        const char *wayland = std::getenv("WAYLAND_DISPLAY");
        const char *swaysock = std::getenv("SWAYSOCK");
        if (!wayland || !*wayland || !swaysock || !*swaysock)
            die("--wayland needs WAYLAND_DISPLAY and SWAYSOCK of a running sway");
        displays.wayland = wayland;
        sway = std::make_unique<SwayWatch>(swaysock);
    }
    for (const char *name : DisplayVariables) {
        if (std::getenv(name) && std::strcmp(name, "DISPLAY") != 0 && std::strcmp(name, "WAYLAND_DISPLAY") != 0)
            std::printf("note: %s is left out of the programs' environment\n", name);
    }
    std::printf("X display %s%s%s, %d start-up rounds, %d hand-over rounds, settle %d ms\n", o.xDisplay.c_str(),
                o.wayland ? ", Wayland display " : "", displays.wayland.c_str(), o.rounds, o.handoverRounds,
                o.settleMs);

    // ---- start-up and memory
    // The floor is the bare dialog with GL off: the least that Qt needs to
    // show these widgets. The bare dialog with Qt's defaults shows what a
    // plain program of this kind costs.
    struct Program {
        const char *label;
        std::string path;
        Platform platform;
        bool glOff;
        std::vector<double> ms, rss;
        int failures = 0;
    };
    Program tool{"tool", o.tool, Platform::X11, false, {}, {}, 0};
    Program bare{"bare dialog", o.bareDialog, Platform::X11, false, {}, {}, 0};
    Program floor{"bare dialog, GL off", o.bareDialog, Platform::X11, true, {}, {}, 0};
    Program wlTool{"tool", o.tool, Platform::Wayland, false, {}, {}, 0};
    Program wlBare{"bare dialog", o.bareDialog, Platform::Wayland, false, {}, {}, 0};
    Program wlFloor{"bare dialog, GL off", o.bareDialog, Platform::Wayland, true, {}, {}, 0};
    std::vector<Program *> programs{&tool, &bare, &floor};
    if (o.wayland)
        programs.insert(programs.end(), {&wlTool, &wlBare, &wlFloor});

    auto watchOf = [&](const Program *p) -> Watch & {
        return p->platform == Platform::X11 ? static_cast<Watch &>(x) : static_cast<Watch &>(*sway);
    };
    auto platformName = [](const Program *p) { return p->platform == Platform::X11 ? "x11" : "wayland"; };
    auto measure = [&](Program *p) {
        // Whatever the other side sent meanwhile is read first, so no
        // server ever waits on the harness.
        x.drain();
        if (sway)
            sway->drain();
        return measureStart(watchOf(p), o, displays, p->path, p->platform, p->glOff, logFd);
    };

    // One untimed start of each fills the page cache and font caches alike.
    for (Program *p : programs)
        measure(p);

    // Ratios within a round: a slow spell of the machine hits all runs of a
    // round alike, so their median is steadier than the ratio of medians.
    std::map<std::pair<Program *, Program *>, std::vector<double>> pairs;
    const std::vector<std::pair<Program *, Program *>> paired{
        {&tool, &floor}, {&tool, &bare}, {&wlTool, &tool}, {&wlFloor, &floor}, {&wlTool, &wlFloor}};
    const size_t count = programs.size();
    for (int r = 0; r < o.rounds; ++r) {
        std::map<Program *, double> roundMs;
        // Rotating who goes first cancels any effect of the previous run.
        for (size_t k = 0; k < count; ++k) {
            Program *p = programs[(size_t(r) + k) % count];
            const StartRun run = measure(p);
            if (!run.ok) {
                ++p->failures;
                std::fprintf(stderr, "round %d: %s on %s did not come up\n", r, p->label, platformName(p));
                continue;
            }
            p->ms.push_back(run.mappedMs);
            roundMs[p] = run.mappedMs;
            p->rss.push_back(run.rssKiB / 1024);
            std::fprintf(csv, "startup,%s,%s,%d,%.3f,%.0f\n", platformName(p), p->label, r, run.mappedMs,
                         run.rssKiB);
            std::fflush(csv);
        }
        for (const auto &pair : paired) {
            if (roundMs.count(pair.first) && roundMs.count(pair.second))
                pairs[pair].push_back(roundMs[pair.first] / roundMs[pair.second]);
        }
    }

    // ---- hand-over
    std::vector<double> toolHand, bareHand, handPairs;
    int handFailures = 0;
    {
        RuntimeDir dir;
        const std::vector<std::string> env = childEnvironment(dir, displays, Platform::X11);
        // The yardstick is at its floor too: it connects to the display
        // with GL off, as the tool's second start does.
        const std::vector<std::string> floorEnv = childEnvironment(dir, displays, Platform::X11, true);
        const Shown shown = startAndSettle(x, o.tool, env, o.settleMs, logFd);
        const pid_t first = shown.pid;
        const std::string socket = socketFile(dir);
        if (shown.mappedMs < 0 || socket.empty()) {
            endProcess(first);
            die("the first instance did not come up with a socket in " + dir.path());
        }

        const std::vector<std::string> toolArgv{o.tool};
        const std::vector<std::string> bareArgv{o.bareHandover, socket};
        measureShortRun(x, toolArgv, env, logFd);
        measureShortRun(x, bareArgv, floorEnv, logFd);
        for (int r = 0; r < o.handoverRounds; ++r) {
            double roundMs[2] = {-1, -1};
            for (int k = 0; k < 2; ++k) {
                const bool isTool = (k == 0) != (r % 2 == 1);
                // The running instance raises its window on every message;
                // give it the time to finish before the next client.
                x.pump(Clock::now() + std::chrono::milliseconds(60), 0, nullptr);
                const double ms = measureShortRun(x, isTool ? toolArgv : bareArgv, isTool ? env : floorEnv, logFd);
                if (ms < 0 || !stillRunning(first)) {
                    ++handFailures;
                    std::fprintf(stderr, "hand-over round %d: %s failed\n", r, isTool ? "tool" : "bare program");
                    continue;
                }
                (isTool ? toolHand : bareHand).push_back(ms);
                roundMs[isTool ? 0 : 1] = ms;
                std::fprintf(csv, "handover,x11,%s,%d,%.3f,\n", isTool ? "tool" : "bare handover", r, ms);
            }
            if (roundMs[0] > 0 && roundMs[1] > 0)
                handPairs.push_back(roundMs[0] / roundMs[1]);
        }
        endProcess(first);
    }
    std::fclose(csv);
    close(logFd);

    // ---- table
    const Stats tHand = stats(toolHand), bHand = stats(bareHand);
    // The three programs of one platform, by one figure.
    using Figure = std::vector<double> Program::*;
    auto rows = [&](const char *heading, const Program &t, const Program &f, const Program &b, Figure figure) {
        std::printf("%s\n", heading);
        printRow("tool", stats(t.*figure));
        printRow("bare dialog, GL off", stats(f.*figure));
        printRow("bare dialog", stats(b.*figure));
    };
    // Two programs by one figure; start-up times also by the median of
    // their ratios within a round (memory does not feel the machine's spells).
    auto ratio = [&](const char *label, Program &a, Program &b, Figure figure, const char *target) {
        printRatio(label, stats(a.*figure), stats(b.*figure), target);
        if (figure == &Program::ms)
            std::printf("  %-22s %9.2f\n", "per-round ratio", bench::median(pairs[{&a, &b}]));
    };

    std::printf("\n%-24s %9s %9s %8s %9s %9s %4s\n", "", "median", "mean", "sd", "min", "max", "n");
    rows("X11: start-up to mapped, ms", tool, floor, bare, &Program::ms);
    ratio("tool / GL off", tool, floor, &Program::ms, "<= 1.15");
    ratio("tool / bare", tool, bare, &Program::ms, "informative");
    rows("X11: VmRSS once shown, MiB", tool, floor, bare, &Program::rss);
    ratio("tool / GL off", tool, floor, &Program::rss, "<= 1.15");
    ratio("tool / bare", tool, bare, &Program::rss, "informative");
    if (o.wayland) {
        rows("Wayland: start-up to first frame, ms", wlTool, wlFloor, wlBare, &Program::ms);
        ratio("tool / tool on X11", wlTool, tool, &Program::ms, "<= 1.15");
        ratio("GL off / GL off on X11", wlFloor, floor, &Program::ms, "informative");
        ratio("tool / GL off", wlTool, wlFloor, &Program::ms, "informative");
        rows("Wayland: VmRSS once shown, MiB", wlTool, wlFloor, wlBare, &Program::rss);
        ratio("tool / tool on X11", wlTool, tool, &Program::rss, "<= 1.15");
        ratio("tool / GL off", wlTool, wlFloor, &Program::rss, "informative");
        ratio("tool / bare", wlTool, wlBare, &Program::rss, "informative");
    }
    std::printf("X11: hand-over, start to exit, ms\n");
    printRow("tool (second start)", tHand);
    printRow("bare hand-over, GL off", bHand);
    printRatio("tool / bare", tHand, bHand, "<= 1.30");
    std::printf("  %-22s %9.2f\n", "per-round ratio", bench::median(handPairs));

    int failures = handFailures;
    for (const Program *p : programs) {
        failures += p->failures;
        if (p->failures)
            std::printf("\nfailed runs: %s on %s %d", p->label, platformName(p), p->failures);
    }
    if (handFailures)
        std::printf("\nfailed runs: hand-over %d", handFailures);
    std::printf("%sper-run figures: %s/runs.csv\n", failures ? "\n" : "", o.out.c_str());
    return failures ? 1 : 0;
}
