// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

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
// When a window is up is what the display server or compositor says: on X
// the window manager's map of its frame (xwatch.h), on Wayland the first
// frame that sway maps (swaywatch.h).

#include "benchutil.h"
#include "swaywatch.h"
#include "xwatch.h"

#include <residentmemory.h>
#include <runtimedir.h>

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
using bench::Stats;
using bench::stats;
using bench::SwayWatch;
using bench::Watch;
using bench::XWatch;
using testsupport::residentKiB;
using testsupport::RuntimeDir;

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
    if (!dir.isValid())
        die("cannot make a runtime directory");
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

// ----------------------------------------------------------------- steps

// Where the children's output and the per-run figures go.
struct Outputs {
    int logFd = -1;
    FILE *csv = nullptr;

    explicit Outputs(const std::string &dir)
    {
        mkdir(dir.c_str(), 0755);
        logFd = open((dir + "/children.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
        if (logFd < 0)
            die("cannot write " + dir + "/children.log");
        csv = std::fopen((dir + "/runs.csv").c_str(), "w");
        if (!csv)
            die("cannot write " + dir + "/runs.csv");
        std::fprintf(csv, "phase,platform,program,round,ms,rss_kib\n");
    }

    void close()
    {
        std::fclose(csv);
        ::close(logFd);
    }
};

// The displays the programs show on, and the watches that see them there.
struct Session {
    XWatch x;
    std::unique_ptr<SwayWatch> sway;
    Displays displays;

    explicit Session(const Options &o)
        : x(o.xDisplay)
        , displays{o.xDisplay, {}}
    {
        if (o.wayland) {
            const char *wayland = std::getenv("WAYLAND_DISPLAY");
            const char *swaysock = std::getenv("SWAYSOCK");
            if (!wayland || !*wayland || !swaysock || !*swaysock)
                die("--wayland needs WAYLAND_DISPLAY and SWAYSOCK of a running sway");
            displays.wayland = wayland;
            sway = std::make_unique<SwayWatch>(swaysock);
        }
    }

    Watch &watchOf(Platform platform) { return platform == Platform::X11 ? static_cast<Watch &>(x) : *sway; }

    // Whatever the other side sent meanwhile is read first, so no server
    // ever waits on the harness.
    void drain()
    {
        x.drain();
        if (sway)
            sway->drain();
    }
};

void printHeading(const Options &o, const Session &session)
{
    for (const char *name : DisplayVariables) {
        if (std::getenv(name) && std::strcmp(name, "DISPLAY") != 0 && std::strcmp(name, "WAYLAND_DISPLAY") != 0)
            std::printf("note: %s is left out of the programs' environment\n", name);
    }
    std::printf("X display %s%s%s, %d start-up rounds, %d hand-over rounds, settle %d ms\n", o.xDisplay.c_str(),
                o.wayland ? ", Wayland display " : "", session.displays.wayland.c_str(), o.rounds, o.handoverRounds,
                o.settleMs);
}

struct Program {
    const char *label;
    std::string path;
    Platform platform;
    bool glOff;
    std::vector<double> ms, rss;
    int failures = 0;

    const char *platformName() const { return platform == Platform::X11 ? "x11" : "wayland"; }
};

using ProgramPair = std::pair<const Program *, const Program *>;

// The programs whose start-up is measured, on each platform. The floor is
// the bare dialog with GL off: the least that Qt needs to show these
// widgets. The bare dialog with Qt's defaults shows what a plain program of
// this kind costs.
struct Lineup {
    Program tool, bare, floor, wlTool, wlBare, wlFloor;
    std::vector<Program *> programs;
    // Start-up ratios within a round, of the pairs compared.
    std::map<ProgramPair, std::vector<double>> pairs;

    explicit Lineup(const Options &o)
        : tool{"tool", o.tool, Platform::X11, false, {}, {}, 0}
        , bare{"bare dialog", o.bareDialog, Platform::X11, false, {}, {}, 0}
        , floor{"bare dialog, GL off", o.bareDialog, Platform::X11, true, {}, {}, 0}
        , wlTool{"tool", o.tool, Platform::Wayland, false, {}, {}, 0}
        , wlBare{"bare dialog", o.bareDialog, Platform::Wayland, false, {}, {}, 0}
        , wlFloor{"bare dialog, GL off", o.bareDialog, Platform::Wayland, true, {}, {}, 0}
        , programs{&tool, &bare, &floor}
    {
        if (o.wayland)
            programs.insert(programs.end(), {&wlTool, &wlBare, &wlFloor});
    }
    Lineup(const Lineup &) = delete;
    Lineup &operator=(const Lineup &) = delete;

    std::vector<ProgramPair> paired() const
    {
        return {{&tool, &floor}, {&tool, &bare}, {&wlTool, &tool}, {&wlFloor, &floor}, {&wlTool, &wlFloor}};
    }
};

StartRun measure(Session &session, const Options &o, const Program &p, int logFd)
{
    session.drain();
    return measureStart(session.watchOf(p.platform), o, session.displays, p.path, p.platform, p.glOff, logFd);
}

// One untimed start of each fills the page cache and font caches alike.
void warmUp(Session &session, const Options &o, const Lineup &lineup, int logFd)
{
    for (const Program *p : lineup.programs)
        measure(session, o, *p, logFd);
}

// Ratios within a round: a slow spell of the machine hits all runs of a
// round alike, so their median is steadier than the ratio of medians.
void measureStartUps(Session &session, const Options &o, Lineup &lineup, const Outputs &out)
{
    const size_t count = lineup.programs.size();
    for (int r = 0; r < o.rounds; ++r) {
        std::map<const Program *, double> roundMs;
        // Rotating who goes first cancels any effect of the previous run.
        for (size_t k = 0; k < count; ++k) {
            Program *p = lineup.programs[(size_t(r) + k) % count];
            const StartRun run = measure(session, o, *p, out.logFd);
            if (!run.ok) {
                ++p->failures;
                std::fprintf(stderr, "round %d: %s on %s did not come up\n", r, p->label, p->platformName());
                continue;
            }
            p->ms.push_back(run.mappedMs);
            roundMs[p] = run.mappedMs;
            p->rss.push_back(run.rssKiB / 1024);
            std::fprintf(out.csv, "startup,%s,%s,%d,%.3f,%.0f\n", p->platformName(), p->label, r, run.mappedMs,
                         run.rssKiB);
            std::fflush(out.csv);
        }
        for (const ProgramPair &pair : lineup.paired()) {
            if (roundMs.count(pair.first) && roundMs.count(pair.second))
                lineup.pairs[pair].push_back(roundMs[pair.first] / roundMs[pair.second]);
        }
    }
}

struct HandOver {
    std::vector<double> tool, bare, pairs;
    int failures = 0;
};

// A later start of the tool against a running one, on X, next to the bare
// program that sends the same message to the same socket.
HandOver measureHandOver(XWatch &x, const Options &o, const Displays &displays, const Outputs &out)
{
    HandOver hand;
    RuntimeDir dir;
    if (!dir.isValid())
        die("cannot make a runtime directory");
    const std::vector<std::string> env = childEnvironment(dir, displays, Platform::X11);
    // The yardstick is at its floor too: it connects to the display
    // with GL off, as the tool's second start does.
    const std::vector<std::string> floorEnv = childEnvironment(dir, displays, Platform::X11, true);
    const Shown shown = startAndSettle(x, o.tool, env, o.settleMs, out.logFd);
    const pid_t first = shown.pid;
    const std::string socket = socketFile(dir);
    if (shown.mappedMs < 0 || socket.empty()) {
        endProcess(first);
        die("the first instance did not come up with a socket in " + dir.path());
    }

    const std::vector<std::string> toolArgv{o.tool};
    const std::vector<std::string> bareArgv{o.bareHandover, socket};
    measureShortRun(x, toolArgv, env, out.logFd);
    measureShortRun(x, bareArgv, floorEnv, out.logFd);
    for (int r = 0; r < o.handoverRounds; ++r) {
        double roundMs[2] = {-1, -1};
        for (int k = 0; k < 2; ++k) {
            const bool isTool = (k == 0) != (r % 2 == 1);
            // The running instance raises its window on every message;
            // give it the time to finish before the next client.
            x.pump(Clock::now() + std::chrono::milliseconds(60), 0, nullptr);
            const double ms = measureShortRun(x, isTool ? toolArgv : bareArgv, isTool ? env : floorEnv, out.logFd);
            if (ms < 0 || !stillRunning(first)) {
                ++hand.failures;
                std::fprintf(stderr, "hand-over round %d: %s failed\n", r, isTool ? "tool" : "bare program");
                continue;
            }
            (isTool ? hand.tool : hand.bare).push_back(ms);
            roundMs[isTool ? 0 : 1] = ms;
            std::fprintf(out.csv, "handover,x11,%s,%d,%.3f,\n", isTool ? "tool" : "bare handover", r, ms);
        }
        if (roundMs[0] > 0 && roundMs[1] > 0)
            hand.pairs.push_back(roundMs[0] / roundMs[1]);
    }
    endProcess(first);
    return hand;
}

void printTable(const Options &o, Lineup &lineup, const HandOver &hand)
{
    const Stats tHand = stats(hand.tool), bHand = stats(hand.bare);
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
    auto ratio = [&](const char *label, const Program &a, const Program &b, Figure figure, const char *target) {
        printRatio(label, stats(a.*figure), stats(b.*figure), target);
        if (figure == &Program::ms)
            std::printf("  %-22s %9.2f\n", "per-round ratio", bench::median(lineup.pairs[{&a, &b}]));
    };
    const Program &tool = lineup.tool, &floor = lineup.floor, &bare = lineup.bare;
    const Program &wlTool = lineup.wlTool, &wlFloor = lineup.wlFloor, &wlBare = lineup.wlBare;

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
    std::printf("  %-22s %9.2f\n", "per-round ratio", bench::median(hand.pairs));
}

// Names the runs that failed; the benchmark's exit status.
int reportFailures(const Options &o, const Lineup &lineup, const HandOver &hand)
{
    int failures = hand.failures;
    for (const Program *p : lineup.programs) {
        failures += p->failures;
        if (p->failures)
            std::printf("\nfailed runs: %s on %s %d", p->label, p->platformName(), p->failures);
    }
    if (hand.failures)
        std::printf("\nfailed runs: hand-over %d", hand.failures);
    std::printf("%sper-run figures: %s/runs.csv\n", failures ? "\n" : "", o.out.c_str());
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    const Options o = parse(argc, argv);
    Outputs out(o.out);
    Session session(o);
    printHeading(o, session);

    Lineup lineup(o);
    warmUp(session, o, lineup, out.logFd);
    measureStartUps(session, o, lineup, out);
    const HandOver hand = measureHandOver(session.x, o, session.displays, out);
    out.close();

    printTable(o, lineup, hand);
    return reportFailures(o, lineup, hand);
}
