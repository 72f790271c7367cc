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
#include <ftw.h>
#include <map>
#include <numeric>
#include <optional>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

[[noreturn]] void die(const std::string &what)
{
    std::fprintf(stderr, "ubex-startup-bench: %s\n", what.c_str());
    std::exit(1);
}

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
        m_netClientList = atom("_NET_CLIENT_LIST");

        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_void_cookie_t ck = xcb_change_window_attributes_checked(m_conn, m_root, XCB_CW_EVENT_MASK, &mask);
        if (xcb_generic_error_t *err = xcb_request_check(m_conn, ck)) {
            std::free(err);
            die("cannot watch the root window");
        }
    }

    ~XWatch() { xcb_disconnect(m_conn); }

    struct Seen {
        std::optional<Clock::time_point> managed; // listed in _NET_CLIENT_LIST
        std::optional<Clock::time_point> mapped;  // its frame mapped
    };

    // Handles every event that arrives until @p until; stops early once the
    // frame of a window of @p pid is mapped (with @p stopWhenMapped; pid 0:
    // never early) or once @p alsoFd (e.g. a pidfd) becomes readable,
    // returning true then.
    bool pump(Clock::time_point until, pid_t pid, Seen *seen, int alsoFd = -1, bool stopWhenMapped = true)
    {
        for (;;) {
            while (xcb_generic_event_t *ev = xcb_poll_for_event(m_conn)) {
                const Clock::time_point at = Clock::now();
                handle(ev, at, pid, seen);
                std::free(ev);
            }
            if (xcb_connection_has_error(m_conn))
                die("lost the X connection");
            if (stopWhenMapped && seen && pid > 0 && seen->mapped)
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

    std::vector<xcb_window_t> clientList()
    {
        std::vector<xcb_window_t> list;
        xcb_get_property_reply_t *r = xcb_get_property_reply(
            m_conn, xcb_get_property(m_conn, 0, m_root, m_netClientList, XCB_ATOM_WINDOW, 0, 4096), nullptr);
        if (r && r->format == 32) {
            auto *v = static_cast<xcb_window_t *>(xcb_get_property_value(r));
            list.assign(v, v + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
        return list;
    }

    void handle(xcb_generic_event_t *ev, Clock::time_point at, pid_t pid, Seen *seen)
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
            if (e->event != m_root || e->override_redirect || !seen || pid <= 0 || seen->mapped)
                break;
            const auto it = m_frameClient.find(e->window);
            // A window manager that does not reparent maps the client itself.
            const xcb_window_t client = it != m_frameClient.end() ? it->second : e->window;
            if (windowPid(client) == pid)
                seen->mapped = at;
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            auto *e = reinterpret_cast<xcb_destroy_notify_event_t *>(ev);
            m_frameClient.erase(e->window);
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            auto *e = reinterpret_cast<xcb_property_notify_event_t *>(ev);
            if (e->window != m_root || e->atom != m_netClientList || !seen || pid <= 0 || seen->managed)
                break;
            for (xcb_window_t w : clientList()) {
                if (windowPid(w) == pid) {
                    seen->managed = at;
                    break;
                }
            }
            break;
        }
        default:
            break;
        }
    }

    xcb_connection_t *m_conn = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_netWmPid = 0;
    xcb_atom_t m_netClientList = 0;
    std::map<xcb_window_t, xcb_window_t> m_frameClient;
};

// ---------------------------------------------------------- process side

// A private runtime directory (mkdtemp makes it 0700) so that no running
// instance is ever found unless the harness wants one.
class RuntimeDir
{
public:
    RuntimeDir()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/ubex-bench-rt.XXXXXX";
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data()))
            die("mkdtemp failed");
        m_path = buf.data();
    }
    ~RuntimeDir()
    {
        // Besides the tool's lock and socket, a session bus autolaunched by
        // a program may have put a folder of its own here.
        nftw(
            m_path.c_str(),
            [](const char *path, const struct stat *, int, FTW *) { return ::remove(path); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    RuntimeDir(const RuntimeDir &) = delete;
    RuntimeDir &operator=(const RuntimeDir &) = delete;

    const std::string &path() const { return m_path; }

    std::string socketFile() const
    {
        std::string found;
        if (DIR *d = opendir(m_path.c_str())) {
            while (dirent *e = readdir(d)) {
                const std::string name = e->d_name;
                if (name.size() > 7 && name.compare(name.size() - 7, 7, ".socket") == 0)
                    found = m_path + "/" + name;
            }
            closedir(d);
        }
        return found;
    }

private:
    std::string m_path;
};

// Both programs get the same environment: the caller's, with the runtime
// directory replaced and no GL integration chosen, i.e. Qt's defaults.
std::vector<std::string> childEnvironment(const std::string &runtimeDir)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("XDG_RUNTIME_DIR=", 0) == 0 || entry.rfind("QT_XCB_GL_INTEGRATION=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("XDG_RUNTIME_DIR=" + runtimeDir);
    return env;
}

pid_t spawn(const std::vector<std::string> &argv, const std::vector<std::string> &env, int logFd)
{
    std::vector<char *> av;
    for (const std::string &a : argv)
        av.push_back(const_cast<char *>(a.c_str()));
    av.push_back(nullptr);
    std::vector<char *> ev;
    for (const std::string &e : env)
        ev.push_back(const_cast<char *>(e.c_str()));
    ev.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, logFd, 1);
    posix_spawn_file_actions_adddup2(&actions, logFd, 2);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, av[0], &actions, nullptr, av.data(), ev.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        die("cannot start " + argv[0] + ": " + std::strerror(rc));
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

struct Memory {
    double rssKiB = 0, anonKiB = 0, fileKiB = 0, shmemKiB = 0, pssKiB = 0;
};

double kibField(const std::string &file, const std::string &key)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0)
            return std::atof(line.c_str() + key.size());
    }
    return -1;
}

Memory readMemory(pid_t pid)
{
    const std::string status = "/proc/" + std::to_string(pid) + "/status";
    Memory m;
    m.rssKiB = kibField(status, "VmRSS:");
    m.anonKiB = kibField(status, "RssAnon:");
    m.fileKiB = kibField(status, "RssFile:");
    m.shmemKiB = kibField(status, "RssShmem:");
    m.pssKiB = kibField("/proc/" + std::to_string(pid) + "/smaps_rollup", "Pss:");
    return m;
}

// Resident kilobytes per mapped file (anonymous memory under its own name).
std::map<std::string, double> residentByMapping(pid_t pid)
{
    std::map<std::string, double> byName;
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    std::string line, current;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') != std::string::npos
            && line.find(':') > line.find(' ')) {
            std::istringstream fields(line);
            std::string range, perms, offset, dev, inode, name;
            fields >> range >> perms >> offset >> dev >> inode;
            std::getline(fields, name);
            name.erase(0, name.find_first_not_of(' '));
            current = name.empty() ? std::string("[anonymous]") : name;
        } else if (line.rfind("Rss:", 0) == 0) {
            byName[current] += std::atof(line.c_str() + 4);
        }
    }
    return byName;
}

// ---------------------------------------------------------------- figures

struct Stats {
    double median = 0, mean = 0, sd = 0, min = 0, max = 0;
    size_t n = 0;
};

Stats stats(std::vector<double> v)
{
    Stats s;
    s.n = v.size();
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    s.min = v.front();
    s.max = v.back();
    s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    s.mean = std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
    double sq = 0;
    for (double x : v)
        sq += (x - s.mean) * (x - s.mean);
    s.sd = v.size() > 1 ? std::sqrt(sq / double(v.size() - 1)) : 0;
    return s;
}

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
    double managedMs = 0;
    Memory mem;
    std::map<std::string, double> mappings;
};

StartRun measureStart(XWatch &x, const Options &o, const std::string &program, int logFd, bool wantMappings)
{
    StartRun run;
    RuntimeDir dir;
    const std::vector<std::string> env = childEnvironment(dir.path());
    x.drain();

    const Clock::time_point t0 = Clock::now();
    const pid_t pid = spawn({program}, env, logFd);
    // Wakes the harness at once should the program end before it shows.
    const int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    XWatch::Seen seen;
    x.pump(t0 + std::chrono::seconds(20), pid, &seen, pidfd);
    if (pidfd >= 0)
        close(pidfd);

    if (seen.mapped && stillRunning(pid)) {
        run.mappedMs = msBetween(t0, *seen.mapped);
        // Let it finish its first paint and settle before its memory counts;
        // the window manager may list the window only after mapping it.
        x.pump(Clock::now() + std::chrono::milliseconds(o.settleMs), pid, &seen, -1, false);
        run.managedMs = seen.managed ? msBetween(t0, *seen.managed) : -1;
        if (stillRunning(pid)) {
            run.mem = readMemory(pid);
            if (wantMappings)
                run.mappings = residentByMapping(pid);
            run.ok = true;
        }
    }
    endProcess(pid);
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

void writeMappingReport(const std::string &path, const std::map<std::string, double> &tool,
                        const std::map<std::string, double> &bare)
{
    FILE *f = std::fopen(path.c_str(), "w");
    if (!f)
        return;
    auto isFile = [](const std::string &n) { return !n.empty() && n[0] == '/'; };
    std::set<std::string> names;
    for (const auto &[n, kib] : tool)
        names.insert(n);
    for (const auto &[n, kib] : bare)
        names.insert(n);

    std::vector<std::pair<double, std::string>> rows;
    for (const std::string &n : names) {
        const double a = tool.count(n) ? tool.at(n) : 0;
        const double b = bare.count(n) ? bare.at(n) : 0;
        rows.emplace_back(std::max(a, b), n);
    }
    std::sort(rows.rbegin(), rows.rend());
    std::fprintf(f, "# resident KiB per mapping, after settling; '-' = not mapped\n");
    std::fprintf(f, "%10s %10s  %s\n", "tool", "bare", "mapping");
    for (const auto &[k, n] : rows) {
        const auto a = tool.find(n);
        const auto b = bare.find(n);
        char as[32], bs[32];
        std::snprintf(as, sizeof as, a == tool.end() ? "-" : "%.0f", a == tool.end() ? 0.0 : a->second);
        std::snprintf(bs, sizeof bs, b == bare.end() ? "-" : "%.0f", b == bare.end() ? 0.0 : b->second);
        std::fprintf(f, "%10s %10s  %s\n", as, bs, n.c_str());
    }
    std::fclose(f);

    int onlyTool = 0, onlyBare = 0, both = 0;
    for (const std::string &n : names) {
        if (!isFile(n))
            continue;
        const bool a = tool.count(n), b = bare.count(n);
        (a && b ? both : a ? onlyTool : onlyBare)++;
    }
    std::printf("\nmapped files: %d in both, %d only in the tool, %d only in the bare dialog (%s)\n", both, onlyTool,
                onlyBare, path.c_str());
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
    std::fprintf(csv, "phase,program,round,ms,managed_ms,rss_kib,anon_kib,file_kib,shmem_kib,pss_kib\n");

    XWatch x;
    if (std::getenv("QT_XCB_GL_INTEGRATION"))
        std::printf("note: QT_XCB_GL_INTEGRATION is left out of the programs' environment\n");
    std::printf("display %s, %d start-up rounds, %d hand-over rounds, settle %d ms\n", std::getenv("DISPLAY"),
                o.rounds, o.handoverRounds, o.settleMs);

    // ---- start-up and memory
    struct Program {
        const char *label;
        std::string path;
        std::vector<double> ms, rss, anon, file, pss;
        std::map<std::string, double> mappings;
        int failures = 0;
    } tool{"tool", o.tool, {}, {}, {}, {}, {}, {}, 0}, bare{"bare dialog", o.bareDialog, {}, {}, {}, {}, {}, {}, 0};

    // One untimed start of each fills the page cache and font caches alike.
    measureStart(x, o, tool.path, logFd, false);
    measureStart(x, o, bare.path, logFd, false);

    // Ratios within a round: a slow spell of the machine hits both runs of
    // a round alike, so their median is steadier than the ratio of medians.
    std::vector<double> startPairs;
    for (int r = 0; r < o.rounds; ++r) {
        // Alternating who goes first cancels any effect of the previous run.
        Program *order[2] = {&tool, &bare};
        if (r % 2)
            std::swap(order[0], order[1]);
        std::map<Program *, double> roundMs;
        for (Program *p : order) {
            const StartRun run = measureStart(x, o, p->path, logFd, r == 0);
            if (!run.ok) {
                ++p->failures;
                std::fprintf(stderr, "round %d: %s did not come up\n", r, p->label);
                continue;
            }
            p->ms.push_back(run.mappedMs);
            roundMs[p] = run.mappedMs;
            p->rss.push_back(run.mem.rssKiB / 1024);
            p->anon.push_back(run.mem.anonKiB / 1024);
            p->file.push_back(run.mem.fileKiB / 1024);
            p->pss.push_back(run.mem.pssKiB / 1024);
            if (r == 0)
                p->mappings = run.mappings;
            std::fprintf(csv, "startup,%s,%d,%.3f,%.3f,%.0f,%.0f,%.0f,%.0f,%.0f\n", p->label, r, run.mappedMs,
                         run.managedMs, run.mem.rssKiB, run.mem.anonKiB, run.mem.fileKiB, run.mem.shmemKiB,
                         run.mem.pssKiB);
            std::fflush(csv);
        }
        if (roundMs.size() == 2)
            startPairs.push_back(roundMs[&tool] / roundMs[&bare]);
    }

    // ---- hand-over
    std::vector<double> toolHand, bareHand, handPairs;
    int handFailures = 0;
    {
        RuntimeDir dir;
        const std::vector<std::string> env = childEnvironment(dir.path());
        x.drain();
        const Clock::time_point t0 = Clock::now();
        const pid_t first = spawn({o.tool}, env, logFd);
        XWatch::Seen seen;
        x.pump(t0 + std::chrono::seconds(20), first, &seen);
        x.pump(Clock::now() + std::chrono::milliseconds(o.settleMs), 0, nullptr);
        const std::string socket = dir.socketFile();
        if (!seen.mapped || !stillRunning(first) || socket.empty()) {
            endProcess(first);
            die("the first instance did not come up with a socket in " + dir.path());
        }

        const std::vector<std::string> toolArgv{o.tool};
        const std::vector<std::string> bareArgv{o.bareHandover, socket};
        measureShortRun(x, toolArgv, env, logFd);
        measureShortRun(x, bareArgv, env, logFd);
        for (int r = 0; r < o.handoverRounds; ++r) {
            double roundMs[2] = {-1, -1};
            for (int k = 0; k < 2; ++k) {
                const bool isTool = (k == 0) != (r % 2 == 1);
                // The running instance raises its window on every message;
                // give it the time to finish before the next client.
                x.pump(Clock::now() + std::chrono::milliseconds(60), 0, nullptr);
                const double ms = measureShortRun(x, isTool ? toolArgv : bareArgv, env, logFd);
                if (ms < 0 || !stillRunning(first)) {
                    ++handFailures;
                    std::fprintf(stderr, "hand-over round %d: %s failed\n", r, isTool ? "tool" : "bare program");
                    continue;
                }
                (isTool ? toolHand : bareHand).push_back(ms);
                roundMs[isTool ? 0 : 1] = ms;
                std::fprintf(csv, "handover,%s,%d,%.3f,,,,,,\n", isTool ? "tool" : "bare handover", r, ms);
            }
            if (roundMs[0] > 0 && roundMs[1] > 0)
                handPairs.push_back(roundMs[0] / roundMs[1]);
        }
        endProcess(first);
    }
    std::fclose(csv);
    close(logFd);

    // ---- table
    const Stats tMs = stats(tool.ms), bMs = stats(bare.ms);
    const Stats tRss = stats(tool.rss), bRss = stats(bare.rss);
    const Stats tAnon = stats(tool.anon), bAnon = stats(bare.anon);
    const Stats tFile = stats(tool.file), bFile = stats(bare.file);
    const Stats tPss = stats(tool.pss), bPss = stats(bare.pss);
    const Stats tHand = stats(toolHand), bHand = stats(bareHand);

    std::printf("\n%-24s %9s %9s %8s %9s %9s %4s\n", "", "median", "mean", "sd", "min", "max", "n");
    std::printf("start-up to mapped, ms\n");
    printRow("tool", tMs);
    printRow("bare dialog", bMs);
    printRatio("tool / bare", tMs, bMs, "<= 0.75");
    std::printf("  %-22s %9.2f\n", "per-round ratio", stats(startPairs).median);
    std::printf("VmRSS once shown, MiB\n");
    printRow("tool", tRss);
    printRow("bare dialog", bRss);
    printRatio("tool / bare", tRss, bRss, "<= 0.50");
    std::printf("  of which (median MiB)  anon %.1f / %.1f, file %.1f / %.1f, PSS %.1f / %.1f (tool / bare)\n",
                tAnon.median, bAnon.median, tFile.median, bFile.median, tPss.median, bPss.median);
    std::printf("hand-over, start to exit, ms\n");
    printRow("tool (second start)", tHand);
    printRow("bare hand-over", bHand);
    printRatio("tool / bare", tHand, bHand, "<= 1.30");
    std::printf("  %-22s %9.2f\n", "per-round ratio", stats(handPairs).median);

    if (tool.failures || bare.failures || handFailures)
        std::printf("\nfailed runs: tool %d, bare dialog %d, hand-over %d\n", tool.failures, bare.failures,
                    handFailures);
    writeMappingReport(o.out + "/mappings.txt", tool.mappings, bare.mappings);
    std::printf("per-run figures: %s/runs.csv\n", o.out.c_str());
    return (tool.failures || bare.failures || handFailures) ? 1 : 0;
}
