// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// What the benchmarks have in common: wall time, the figures over rounds,
// starting a child process. Each benchmark is a single program, so this
// stays a header.
#ifndef UBEX_TESTS_BENCHUTIL_H
#define UBEX_TESTS_BENCHUTIL_H

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <numeric>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace bench {

using Clock = std::chrono::steady_clock;

inline double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

inline double msSince(Clock::time_point start)
{
    return msBetween(start, Clock::now());
}

// The message goes out under the benchmark's own name, whichever it is.
[[noreturn]] inline void die(const std::string &what)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what.c_str());
    std::exit(1);
}

struct Stats {
    double median = 0, mean = 0, sd = 0, min = 0, max = 0;
    size_t n = 0;
};

inline Stats stats(std::vector<double> v)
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

inline double median(std::vector<double> v)
{
    return stats(std::move(v)).median;
}

// This process's environment less the variables named in @p drop, followed
// by the NAME=value entries of @p add.
inline std::vector<std::string> environment(const std::vector<std::string> &drop = {},
                                            const std::vector<std::string> &add = {})
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        const bool dropped = std::any_of(drop.begin(), drop.end(), [&](const std::string &name) {
            return entry.rfind(name + '=', 0) == 0;
        });
        if (!dropped)
            env.push_back(entry);
    }
    env.insert(env.end(), add.begin(), add.end());
    return env;
}

// Starts argv[0] (looked up on PATH unless it names a path) with @p env,
// standard input from /dev/null, standard output to @p outFd and standard
// error to @p errFd, or to /dev/null for -1. The child's id, or -1 with
// errno telling why it did not start.
inline pid_t spawn(const std::vector<std::string> &argv, const std::vector<std::string> &env, int outFd, int errFd)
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
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    if (errFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, av[0], &actions, nullptr, av.data(), ev.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    return pid;
}

} // namespace bench

#endif
