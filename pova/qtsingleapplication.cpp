// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "qtsingleapplication.h"

#include "localpeer.h"
#include "platform.h"

#include <QCryptographicHash>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

static void initPovaResources()
{
    Q_INIT_RESOURCE(pova_translations);
}

namespace pova {

namespace {

// Right before QApplication's constructor connects to the display, and
// takes Qt's options out of the arguments.
int &beforePlatform(int &argc, char **argv)
{
    platform::beforeApplication(argc, argv);
    return argc;
}

} // namespace

class QtSingleApplicationPrivate : public QObject
{
public:
    QtSingleApplicationPrivate(QtSingleApplication *q)
        : q(q)
    {
    }

    // The first appearance of the activation window, for the first start's
    // own token: its native window, once the widget has one, and that
    // window's first exposure.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        QWidget *window = activationWindow;
        if (!window || ownToken.isEmpty()) {
            watched->removeEventFilter(this);
            return false;
        }
        if (watched == window && window->windowHandle()) {
            // The native window is made as the widget is first shown.
            window->removeEventFilter(this);
            window->windowHandle()->installEventFilter(this);
        } else if (event->type() == QEvent::Expose && window->windowHandle()->isExposed()) {
            // (Only the native window has Expose events.)
            watched->removeEventFilter(this);
            // Queued behind the first frame, which Qt draws as it handles
            // this event: a compositor does not activate a surface that has
            // nothing on the screen yet.
            QTimer::singleShot(0, q, [this] {
                if (QWidget *shown = activationWindow)
                    platform::activateFirstShow(shown, std::exchange(ownToken, QByteArray()));
            });
        }
        return false;
    }

    void handOver(const Launch &launch);

    QtSingleApplication *const q;
    QString id;
    LocalPeer *peer = nullptr;
    QPointer<QWidget> activationWindow;
    bool activateOnMessage = false;
    // What the launcher gave this start, when it is the first one: the
    // token for its own window. A later start hands its launch over.
    QByteArray ownToken;
};

void QtSingleApplicationPrivate::handOver(const Launch &launch)
{
    // The launcher shows its start as busy until the ID is completed: that
    // is done as the message arrives, whether or not a window comes
    // forward, is blocked by a box or is refused the focus.
    platform::completeStartup(launch, activationWindow);
    if (activateOnMessage && activationWindow)
        platform::activate(activationWindow, launch);
}

QtSingleApplication::QtSingleApplication(int &argc, char **argv, bool GUIenabled)
    : QApplication(beforePlatform(argc, argv), argv)
    , d(std::make_unique<QtSingleApplicationPrivate>(this))
{
    // A widget application always has its GUI; the third argument of
    // QApplication is Qt's own compile version, not this flag.
    Q_UNUSED(GUIenabled)
    initPovaResources();

    QString name = QFileInfo(applicationFilePath()).fileName();
    if (name.isEmpty())
        name = applicationName();
    const QByteArray display = platform::displayKey().toUtf8();
    d->id = name + QLatin1Char('-')
        + QString::fromLatin1(QCryptographicHash::hash(display, QCryptographicHash::Sha256).toHex().left(16));

    // The folder belongs to the user alone, so another user can neither
    // block this instance nor talk to it.
    d->peer = new LocalPeer(LocalPeer::privateRuntimeDir(), d->id, d.get());
    // A later start made while this instance ends (its window and
    // translators are still being destroyed, for milliseconds) would find
    // the lock held, leave its message queued on a socket that nobody reads
    // any more, and end as if it had handed over: no window anywhere. Given
    // up as soon as the event loop is done, the rendezvous is free for it,
    // and it becomes the first instance.
    connect(this, &QCoreApplication::aboutToQuit, d->peer, &LocalPeer::release);
    connect(d->peer, &LocalPeer::messageReceived, this,
            [this](const QString &message, const Launch &launch) {
                Q_EMIT messageReceived(message);
                d->handOver(launch);
            });
    if (!d->peer->isClient())
        d->ownToken = platform::takeLaunch().activationToken;
}

QtSingleApplication::~QtSingleApplication() = default;

bool QtSingleApplication::isRunning() const
{
    return d->peer->isClient();
}

bool QtSingleApplication::sendMessage(const QString &message, int timeout)
{
    // The launcher's token and startup ID are for the window the user asked
    // for, which the running instance has: they go there, and to no program
    // started from here.
    return d->peer->sendMessage(message, timeout, platform::takeLaunch());
}

void QtSingleApplication::setActivationWindow(QWidget *aw, bool activateOnMessage)
{
    d->activationWindow = aw;
    d->activateOnMessage = activateOnMessage;
    // The window's box comes forward with it, once per request.
    platform::guardModalFocus(this);
    // A window that is already up has had its first show.
    if (aw && !aw->isVisible() && !d->ownToken.isEmpty() && platform::isWayland())
        aw->installEventFilter(d.get());
}

QWidget *QtSingleApplication::activationWindow() const
{
    return d->activationWindow;
}

QString QtSingleApplication::id() const
{
    return d->id;
}

void QtSingleApplication::activateWindow()
{
    if (d->activationWindow)
        platform::activate(d->activationWindow, Launch());
}

} // namespace pova
