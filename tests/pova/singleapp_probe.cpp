// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// A small application built on pova::QtSingleApplication the way a real
// program uses it, so tests can start, stop, crash and talk to it as a
// process. It reports on stdout, one event per line, and takes commands on
// stdin, one per line:
//
//   stdout                           stdin
//   id <rendezvous id>               ping           -> pong
//   handover ok | handover failed    modal          -> modal-open ... modal-closed
//   ready <window id>                close-modal
//   message <percent-encoded text>   minimize-button
//   state minimized | state normal   hang <ms>      -> hung ... unhung
//   activated                        spawn          -> spawned <pid>
//   display <DISPLAY as it runs>     child-display  -> child-display <a child's DISPLAY>
//   ended                            child-env NAME -> child-env NAME=<a child's NAME, or nothing>
//                                    close-window
//                                    quit
//
// A later start hands its --message over and exits 0 (1 when it could not);
// the first one keeps running until it reads "quit" or end of input.
// With --id-only it reports the rendezvous id and ends before deciding;
// with --on-go it waits for a line on stdin before it decides; with
// --hold-at-end it reports "ended" once its event loop is done and waits
// for a line on stdin before its window and application object go.

#include "probewindow.h"

#include <kdialog.h>
#include <kmessagebox.h>
#include <qtsingleapplication.h>

#include <QEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <unistd.h>

namespace {

void report(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// Tells the test what the window goes through, as the window system sees it.
class WindowWatcher : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::WindowStateChange)
            report(window->isMinimized() ? QStringLiteral("state minimized") : QStringLiteral("state normal"));
        else if (event->type() == QEvent::WindowActivate)
            report(QStringLiteral("activated"));
        return false;
    }
};

class CommandReader : public QObject
{
public:
    CommandReader(pova::KDialog *window, QObject *parent)
        : QObject(parent)
        , m_window(window)
        , m_notifier(STDIN_FILENO, QSocketNotifier::Read, this)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &CommandReader::readInput);
    }

private:
    void readInput()
    {
        char chunk[4096];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            // The test is gone: so is the reason to run.
            m_notifier.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        m_pending.append(chunk, int(got));
        int newline;
        while ((newline = m_pending.indexOf('\n')) >= 0) {
            const QString command = QString::fromUtf8(m_pending.left(newline)).trimmed();
            m_pending.remove(0, newline + 1);
            // Queued, so that a command which opens a nested event loop
            // does not run inside this notifier's activation.
            QMetaObject::invokeMethod(this, [this, command] { run(command); }, Qt::QueuedConnection);
        }
    }

    void run(const QString &command)
    {
        if (command == QLatin1String("ping")) {
            report(QStringLiteral("pong"));
        } else if (command == QLatin1String("modal")) {
            QTimer::singleShot(0, this, [] { report(QStringLiteral("modal-open")); });
            pova::KMessageBox::critical(m_window, QStringLiteral("Probe"), QStringLiteral("A modal box"));
            report(QStringLiteral("modal-closed"));
        } else if (command == QLatin1String("close-modal")) {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        } else if (command == QLatin1String("minimize-button")) {
            m_window->minimumButton()->click();
        } else if (command.startsWith(QLatin1String("hang "))) {
            report(QStringLiteral("hung"));
            QThread::msleep(command.mid(5).toULong());
            report(QStringLiteral("unhung"));
        } else if (command == QLatin1String("spawn")) {
            // A child that outlives us, as a program launched from the app would.
            qint64 pid = 0;
            QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("60")}, QString(), &pid);
            report(QStringLiteral("spawned ") + QString::number(pid));
        } else if (command == QLatin1String("child-display")) {
            // What a program started from here is given, as the
            // full-screen check's xprop is.
            QProcess child;
            child.start(QStringLiteral("printenv"), {QStringLiteral("DISPLAY")});
            child.waitForFinished(5000);
            report(QStringLiteral("child-display ") + QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed());
        } else if (command.startsWith(QLatin1String("child-env "))) {
            // Whether a program started from here inherits the variable.
            const QString name = command.mid(10);
            QProcess child;
            child.start(QStringLiteral("printenv"), {name});
            child.waitForFinished(5000);
            report(QStringLiteral("child-env ") + name + QLatin1Char('=')
                   + QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed());
        } else if (command == QLatin1String("close-window")) {
            // As the user closes it: the last window, so the loop ends.
            m_window->close();
        } else if (command == QLatin1String("quit")) {
            QCoreApplication::quit();
        }
    }

    QPointer<pova::KDialog> m_window;
    QSocketNotifier m_notifier;
    QByteArray m_pending;
};

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");

    pova::QtSingleApplication app(argc, argv, true);

    QString message = QStringLiteral("hello");
    const QStringList arguments = app.arguments();
    const int messageAt = arguments.indexOf(QStringLiteral("--message"));
    if (messageAt >= 0 && messageAt + 1 < arguments.size())
        message = arguments.at(messageAt + 1);

    report(QStringLiteral("display ") + QString::fromLocal8Bit(qgetenv("DISPLAY")));
    report(QStringLiteral("id ") + app.id());
    if (arguments.contains(QStringLiteral("--id-only")))
        return 0;
    if (arguments.contains(QStringLiteral("--on-go"))) {
        // Held here, fully set up, until the test lets all starts go at once.
        char go = 0;
        while (::read(STDIN_FILENO, &go, 1) == 1 && go != '\n') {
        }
    }

    if (app.isRunning()) {
        const bool handedOver = app.sendMessage(message, 5000);
        report(handedOver ? QStringLiteral("handover ok") : QStringLiteral("handover failed"));
        return handedOver ? 0 : 1;
    }

    pova::KDialog window;
    window.setWindowTitle(povatest::ProbeTitle);
    window.resize(povatest::ProbeSize);
    WindowWatcher watcher;
    window.installEventFilter(&watcher);

    QObject::connect(&app, &pova::QtSingleApplication::messageReceived, &app, [](const QString &text) {
        report(QStringLiteral("message ") + QString::fromLatin1(QUrl::toPercentEncoding(text)));
    });
    app.setActivationWindow(&window, true);

    CommandReader reader(&window, &app);
    window.show();
    // An application may give its activation window up before the window's
    // first frame.
    if (arguments.contains(QStringLiteral("--drop-activation-window")))
        app.setActivationWindow(nullptr);
    report(QStringLiteral("ready ") + QString::number(window.winId()));
    const int status = app.exec();
    if (arguments.contains(QStringLiteral("--hold-at-end"))) {
        // The moment a real program spends destroying its window and the
        // rest, made as long as the test needs.
        report(QStringLiteral("ended"));
        char go = 0;
        while (::read(STDIN_FILENO, &go, 1) == 1 && go != '\n') {
        }
    }
    return status;
}
