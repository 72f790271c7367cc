// Start-up, memory and hand-over figures of the tool against bare Qt
// programs, under the X display named by $DISPLAY (a window manager must be
// running there). It prints figures and judges none of them.
//
//   ubex-startup-bench --tool PATH --bare-dialog PATH --bare-handover PATH
//                      [--rounds N] [--handover-rounds N] [--settle-ms MS]
//                      [--out DIR]
//
// The moment a window "is up" is when the window manager maps the frame it
// put the program's window in: the harness selects SubstructureNotify on the
// root window and is woken by the server's MapNotify, so the figure has no
// polling granularity. The program is matched to the frame through the
// ReparentNotify that precedes it and the client's _NET_WM_PID.

#include "benchutil.h"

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
#include <optional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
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

struct Options {
    std::string tool;
    std::string bareDialog;
    std::string bareHandover;
    int rounds = 20;
    int handoverRounds = 30;
    int settleMs = 500;
    std::string out = ".";
};

// ---------------------------------------------------------------- X side

class XWatch
{
public:
    XWatch()
    {
        m_conn = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_conn))
            die("cannot connect to the X display in $DISPLAY");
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

    ~XWatch() { xcb_disconnect(m_conn); }

    // When the frame of a window of the awaited program was mapped.
    using Mapped = std::optional<Clock::time_point>;

    // Handles every event that arrives until @p until; stops early once the
    // frame of a window of @p pid is mapped (pid 0: never early) or once
    // @p alsoFd (e.g. a pidfd) becomes readable, returning true then.
    bool pump(Clock::time_point until, pid_t pid, Mapped *mapped, int alsoFd = -1)
    {
        for (;;) {
            while (xcb_generic_event_t *ev = xcb_poll_for_event(m_conn)) {
                const Clock::time_point at = Clock::now();
                handle(ev, at, pid, mapped);
                std::free(ev);
            }
            if (xcb_connection_has_error(m_conn))
                die("lost the X connection");
            if (mapped && pid > 0 && *mapped)
                return false;
            const Clock::time_point now = Clock::now();
            if (now >= until)
                return false;
            pollfd pfd[2] = {{xcb_get_file_descriptor(m_conn), POLLIN, 0}, {alsoFd, POLLIN, 0}};
            const int waitMs = int(std::ceil(msBetween(now, until)));
            const int rc = poll(pfd, alsoFd >= 0 ? 2 : 1, std::max(waitMs, 1));
            if (rc < 0 && errno != EINTR)
                die("poll failed");
            if (alsoFd >= 0 && (pfd[1].revents & POLLIN))
                return true;
        }
    }

    void drain() { pump(Clock::now(), 0, nullptr); }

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

// Every program gets the same environment: the caller's, with the runtime
// directory replaced and no GL integration chosen, i.e. Qt's defaults; or,
// for a floor, with GL turned off the way the tool turns it off for itself.
std::vector<std::string> childEnvironment(const RuntimeDir &dir, bool glOff = false)
{
    const std::string runtime = "XDG_RUNTIME_DIR=" + dir.path();
    if (glOff)
        return bench::environment({"XDG_RUNTIME_DIR", "QT_XCB_GL_INTEGRATION"}, {runtime, "QT_XCB_GL_INTEGRATION=none"});
    return bench::environment({"XDG_RUNTIME_DIR", "QT_XCB_GL_INTEGRATION"}, {runtime});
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

// VmRSS in KiB, or -1 once the process is gone.
double residentKiB(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6);
    }
    return -1;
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
Shown startAndSettle(XWatch &x, const std::string &program, const std::vector<std::string> &env, int settleMs,
                     int logFd)
{
    Shown shown;
    x.drain();
    const Clock::time_point t0 = Clock::now();
    shown.pid = spawn({program}, env, logFd);
    // Wakes the harness at once should the program end before it shows.
    const int pidfd = int(syscall(SYS_pidfd_open, shown.pid, 0));
    XWatch::Mapped mapped;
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

StartRun measureStart(XWatch &x, const Options &o, const std::string &program, bool glOff, int logFd)
{
    StartRun run;
    RuntimeDir dir;
    const Shown shown = startAndSettle(x, program, childEnvironment(dir, glOff), o.settleMs, logFd);
    if (shown.mappedMs >= 0) {
        run.mappedMs = shown.mappedMs;
        run.rssKiB = residentKiB(shown.pid);
        run.ok = true;
    }
    endProcess(shown.pid);
    // Let the window manager forget the window before the next start.
    x.pump(Clock::now() + std::chrono::milliseconds(150), 0, nullptr);
    return run;
}

// Runs a program that is expected to end by itself; its duration in ms, or
// a negative value if it failed. A pidfd wakes the harness the moment the
// child ends, while X events keep being read so the server never waits on it.
double measureShortRun(XWatch &x, const std::vector<std::string> &argv, const std::vector<std::string> &env, int logFd)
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
    std::fprintf(csv, "phase,program,round,ms,rss_kib\n");

    XWatch x;
    if (std::getenv("QT_XCB_GL_INTEGRATION"))
        std::printf("note: QT_XCB_GL_INTEGRATION is left out of the programs' environment\n");
    std::printf("display %s, %d start-up rounds, %d hand-over rounds, settle %d ms\n", std::getenv("DISPLAY"),
                o.rounds, o.handoverRounds, o.settleMs);

    // ---- start-up and memory
    // The floor is the bare dialog with GL off: the least that Qt needs to
    // show these widgets. The bare dialog with Qt's defaults shows what a
    // plain program of this kind costs.
    struct Program {
        const char *label;
        std::string path;
        bool glOff;
        std::vector<double> ms, rss;
        int failures = 0;
    } tool{"tool", o.tool, false, {}, {}, 0}, bare{"bare dialog", o.bareDialog, false, {}, {}, 0},
        floor{"bare dialog, GL off", o.bareDialog, true, {}, {}, 0};
    Program *const programs[3] = {&tool, &bare, &floor};

    // One untimed start of each fills the page cache and font caches alike.
    for (Program *p : programs)
        measureStart(x, o, p->path, p->glOff, logFd);

    // Ratios within a round: a slow spell of the machine hits all runs of a
    // round alike, so their median is steadier than the ratio of medians.
    std::vector<double> floorPairs, barePairs;
    for (int r = 0; r < o.rounds; ++r) {
        // Rotating who goes first cancels any effect of the previous run.
        Program *order[3];
        for (int k = 0; k < 3; ++k)
            order[k] = programs[(r + k) % 3];
        std::map<Program *, double> roundMs;
        for (Program *p : order) {
            const StartRun run = measureStart(x, o, p->path, p->glOff, logFd);
            if (!run.ok) {
                ++p->failures;
                std::fprintf(stderr, "round %d: %s did not come up\n", r, p->label);
                continue;
            }
            p->ms.push_back(run.mappedMs);
            roundMs[p] = run.mappedMs;
            p->rss.push_back(run.rssKiB / 1024);
            std::fprintf(csv, "startup,%s,%d,%.3f,%.0f\n", p->label, r, run.mappedMs, run.rssKiB);
            std::fflush(csv);
        }
        if (roundMs.count(&tool) && roundMs.count(&floor))
            floorPairs.push_back(roundMs[&tool] / roundMs[&floor]);
        if (roundMs.count(&tool) && roundMs.count(&bare))
            barePairs.push_back(roundMs[&tool] / roundMs[&bare]);
    }

    // ---- hand-over
    std::vector<double> toolHand, bareHand, handPairs;
    int handFailures = 0;
    {
        RuntimeDir dir;
        const std::vector<std::string> env = childEnvironment(dir);
        // The yardstick is at its floor too: it connects to the display
        // with GL off, as the tool's second start does.
        const std::vector<std::string> floorEnv = childEnvironment(dir, true);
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
                std::fprintf(csv, "handover,%s,%d,%.3f,\n", isTool ? "tool" : "bare handover", r, ms);
            }
            if (roundMs[0] > 0 && roundMs[1] > 0)
                handPairs.push_back(roundMs[0] / roundMs[1]);
        }
        endProcess(first);
    }
    std::fclose(csv);
    close(logFd);

    // ---- table
    const Stats tMs = stats(tool.ms), bMs = stats(bare.ms), fMs = stats(floor.ms);
    const Stats tRss = stats(tool.rss), bRss = stats(bare.rss), fRss = stats(floor.rss);
    const Stats tHand = stats(toolHand), bHand = stats(bareHand);

    std::printf("\n%-24s %9s %9s %8s %9s %9s %4s\n", "", "median", "mean", "sd", "min", "max", "n");
    std::printf("start-up to mapped, ms\n");
    printRow("tool", tMs);
    printRow("bare dialog, GL off", fMs);
    printRow("bare dialog", bMs);
    printRatio("tool / GL off", tMs, fMs, "<= 1.15");
    std::printf("  %-22s %9.2f\n", "per-round ratio", bench::median(floorPairs));
    printRatio("tool / bare", tMs, bMs, "informative");
    std::printf("  %-22s %9.2f\n", "per-round ratio", bench::median(barePairs));
    std::printf("VmRSS once shown, MiB\n");
    printRow("tool", tRss);
    printRow("bare dialog, GL off", fRss);
    printRow("bare dialog", bRss);
    printRatio("tool / GL off", tRss, fRss, "<= 1.15");
    printRatio("tool / bare", tRss, bRss, "informative");
    std::printf("hand-over, start to exit, ms\n");
    printRow("tool (second start)", tHand);
    printRow("bare hand-over, GL off", bHand);
    printRatio("tool / bare", tHand, bHand, "<= 1.30");
    std::printf("  %-22s %9.2f\n", "per-round ratio", bench::median(handPairs));

    const int failures = tool.failures + bare.failures + floor.failures + handFailures;
    if (failures)
        std::printf("\nfailed runs: tool %d, bare dialog %d, bare dialog with GL off %d, hand-over %d\n",
                    tool.failures, bare.failures, floor.failures, handFailures);
    std::printf("per-run figures: %s/runs.csv\n", o.out.c_str());
    return failures ? 1 : 0;
}
