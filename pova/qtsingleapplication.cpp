#include "qtsingleapplication.h"

#include "localpeer.h"
#include "platform.h"

#include <QCryptographicHash>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <utility>

static void initPovaResources()
{
    Q_INIT_RESOURCE(pova_translations);
}

namespace pova {

namespace {

// Right before QApplication's constructor connects to the display.
int &beforePlatform(int &argc)
{
    platform::beforeApplication();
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

    // A message that comes while a modal box is open waits for the box, and
    // what its start brought waits with it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && watched == modal) {
            watched->removeEventFilter(this);
            modal.clear();
            QTimer::singleShot(0, q, [this] { activate(std::exchange(pending, Launch())); });
        }
        return false;
    }

    void activate(const Launch &launch);

    QtSingleApplication *const q;
    QString id;
    LocalPeer *peer = nullptr;
    QPointer<QWidget> activationWindow;
    QPointer<QWidget> modal;
    // The last later start's, while its activation waits for a modal box.
    Launch pending;
    bool activateOnMessage = false;
};

void QtSingleApplicationPrivate::activate(const Launch &launch)
{
    QWidget *window = activationWindow;
    if (!window)
        return;

    QWidget *active = QApplication::activeModalWidget();
    if (active && active != window) {
        if (modal != active) {
            if (modal)
                modal->removeEventFilter(this);
            modal = active;
            active->installEventFilter(this);
        }
        pending = launch;
        return;
    }

    platform::activate(window, launch);
}

QtSingleApplication::QtSingleApplication(int &argc, char **argv, bool GUIenabled)
    : QApplication(beforePlatform(argc), argv)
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

    // The runtime directory belongs to the user alone (Qt turns down one
    // with another owner or a mode other than 0700, for a private fallback
    // of its own), so another user can neither block this instance nor
    // talk to it.
    const QString runtimeDir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    d->peer = new LocalPeer(runtimeDir, d->id, d.get());
    connect(d->peer, &LocalPeer::messageReceived, this,
            [this](const QString &message, const Launch &launch) {
                Q_EMIT messageReceived(message);
                if (d->activateOnMessage)
                    d->activate(launch);
            });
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
    d->activate(std::exchange(d->pending, Launch()));
}

} // namespace pova
