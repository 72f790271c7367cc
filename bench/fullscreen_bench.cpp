// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// The cost of zunt::hasFullScreenWindow() next to the bare xprop runs it has
// to make, with 1, 10 and 50 managed windows of which none is full-screen,
// so every window is asked about. Run it on an X display with a window
// manager, e.g. under support/with-xsession.sh. It prints figures and
// judges none of them.
//
//   support/with-xsession.sh build/bench/zunt-fullscreen-bench
//       [--rounds N] [--windows 1,10,50]
//
// Each round times, in alternating order, one call of the function and the
// same child processes started bare (posix_spawn, output drained through a
// pipe, waitpid): "xprop -root _NET_CLIENT_LIST" and one "xprop -id" per
// window. The bare N "xprop -id" runs alone are shown as well.

#include "benchutil.h"

#include <runtimedir.h>
#include <timelimit.h>

#include <zunt/fullscreenwindow.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using bench::Clock;
using bench::median;
using bench::msSince;

// Starts the program bare with @p env, drains its output, waits for it.
bool runBare(const std::vector<std::string> &arguments, const std::vector<std::string> &env)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return false;
    const pid_t pid = bench::spawn(arguments, env, out[1], -1);
    ::close(out[1]);
    if (pid < 0) {
        ::close(out[0]);
        return false;
    }
    char buffer[65536];
    while (::read(out[0], buffer, sizeof buffer) > 0) {
    }
    ::close(out[0]);
    int status = 0;
    return waitpid(pid, &status, 0) == pid;
}

QList<quint64> managedWindows()
{
    QProcess xprop;
    testsupport::runWithTimeLimit(xprop, QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
    QList<quint64> ids;
    const QString list = QString::fromUtf8(xprop.readAllStandardOutput()).section(QLatin1Char('#'), 1);
    for (const QString &part : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids << part.trimmed().toULongLong(nullptr, 0);
    return ids;
}

// Keeps the windows' event loop turning until @p done holds or time is up.
template<typename Predicate>
bool waitFor(Predicate done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // A runtime directory of the run's own: with none set, as in a bare X
    // session, Qt would make one under /tmp that outlives the run.
    const testsupport::RuntimeDir runtimeDir;
    if (!runtimeDir.isValid())
        bench::die("cannot make a runtime directory");
    setenv("XDG_RUNTIME_DIR", runtimeDir.path().c_str(), 1);
    QApplication app(argc, argv);
    int rounds = 15;
    QList<int> counts{1, 10, 50};
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--rounds")) {
            rounds = qMax(1, args.at(i + 1).toInt());
        } else if (args.at(i) == QLatin1String("--windows")) {
            counts.clear();
            for (const QString &count : args.at(i + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
                counts << count.toInt();
        } else {
            std::fprintf(stderr, "usage: zunt-fullscreen-bench [--rounds N] [--windows 1,10,50]\n");
            return 2;
        }
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()) {
        std::fprintf(stderr, "zunt-fullscreen-bench: xprop is not on PATH\n");
        return 1;
    }

    // Taken once: the bare runs should not pay for copying it every time.
    const std::vector<std::string> env = bench::environment();
    std::printf("%d rounds each; median wall time in ms\n", rounds);
    std::printf("%8s %14s %18s %22s %14s\n", "windows", "function", "bare N x -id", "bare -root + N x -id",
                "ratio");
    for (const int count : std::as_const(counts)) {
        std::vector<std::unique_ptr<QWidget>> windows;
        for (int i = 0; i < count; ++i) {
            auto window = std::make_unique<QWidget>();
            window->setWindowTitle(QStringLiteral("bench %1").arg(i));
            window->resize(200, 120);
            window->show();
            windows.push_back(std::move(window));
        }
        if (!waitFor([&] { return managedWindows().size() == count; }, 30000)) {
            std::fprintf(stderr, "zunt-fullscreen-bench: the window manager did not take %d windows\n", count);
            return 1;
        }
        std::vector<std::string> ids;
        for (const quint64 id : managedWindows())
            ids.push_back("0x" + QByteArray::number(id, 16).toStdString());

        const auto bareIds = [&] {
            for (const std::string &id : ids)
                runBare({"xprop", "-id", id}, env);
        };
        std::vector<double> function, bare, bareWithRoot, ratios;
        for (int round = 0; round < rounds; ++round) {
            double functionMs = 0;
            double bareMs = 0;
            const auto timeFunction = [&] {
                const auto start = Clock::now();
                if (zunt::hasFullScreenWindow())
                    std::fprintf(stderr, "zunt-fullscreen-bench: a window is full-screen\n");
                functionMs = msSince(start);
            };
            const auto timeBare = [&] {
                const auto start = Clock::now();
                runBare({"xprop", "-root", "_NET_CLIENT_LIST"}, env);
                bareIds();
                bareMs = msSince(start);
            };
            if (round % 2) {
                timeFunction();
                timeBare();
            } else {
                timeBare();
                timeFunction();
            }
            const auto start = Clock::now();
            bareIds();
            bare.push_back(msSince(start));
            function.push_back(functionMs);
            bareWithRoot.push_back(bareMs);
            ratios.push_back(functionMs / bareMs);
        }
        std::printf("%8d %14.2f %18.2f %22.2f %13.3fx\n", count, median(function), median(bare),
                    median(bareWithRoot), median(ratios));
        windows.clear();
        waitFor([] { return managedWindows().isEmpty(); }, 30000);
    }
    std::printf("ratio: median over rounds of function / (bare -root + N x -id) in the same round\n");
    return 0;
}
