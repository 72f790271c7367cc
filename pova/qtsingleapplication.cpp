#include "qtsingleapplication.h"

#include "localpeer.h"
#include "waylandactivation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>

static void initPovaResources()
{
    Q_INIT_RESOURCE(pova_translations);
}

namespace pova {

namespace {

// Runs before the platform connects to its display, which QApplication's
// constructor does. libxcb 1.16 and later (Debian 13) read "unix:" as the
// start of a socket's path, so "unix:0", the local display 0 to older ones,
// reaches no server; ":0" is that display to every libxcb, and to the
// processes started from here. Spelled out rather than a regular
// expression: this runs on every start, and the first pattern compiled would
// bring the pattern compiler and its memory into every start.
int &beforePlatform(int &argc)
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.startsWith("unix:")) {
        const QByteArray local = display.mid(4);
        const auto digits = [](const QByteArray &part) {
            return !part.isEmpty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        const QList<QByteArray> parts = local.mid(1).split('.');
        if (parts.size() <= 2 && std::all_of(parts.begin(), parts.end(), digits))
            qputenv("DISPLAY", local);
    }
    return argc;
}

// Two starts meet only when they share a display: ":0", ":0.0" and
// "unix:0" name one X server, a screen number does not make another.
QString displayName()
{
    QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        QString display = QString::fromLocal8Bit(qgetenv("DISPLAY"));
        if (display.startsWith(QLatin1String("unix:")))
            display.remove(0, 4);
        const int colon = display.lastIndexOf(QLatin1Char(':'));
        const int dot = display.indexOf(QLatin1Char('.'), colon);
        if (colon >= 0 && dot > colon)
            display.truncate(dot);
        return QLatin1String("x11") + display;
    }
    if (platform.startsWith(QLatin1String("wayland"))) {
        // The socket as a client library finds it: no name is "wayland-0", a
        // full path is the socket itself, any other name lives in the runtime
        // directory. So "wayland-1" and "$XDG_RUNTIME_DIR/wayland-1" meet.
        QString socket = QString::fromLocal8Bit(qgetenv("WAYLAND_DISPLAY"));
        if (socket.isEmpty())
            socket = QStringLiteral("wayland-0");
        if (!socket.startsWith(QLatin1Char('/')))
            socket = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")) + QLatin1Char('/') + socket;
        return QLatin1String("wayland") + QDir::cleanPath(socket);
    }
    return platform;
}

} // namespace

class QtSingleApplicationPrivate : public QObject
{
public:
    QtSingleApplicationPrivate(QtSingleApplication *q)
        : q(q)
    {
    }

    // A message that comes while a modal box is open waits for the box.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && watched == modal) {
            watched->removeEventFilter(this);
            modal.clear();
            QTimer::singleShot(0, q, &QtSingleApplication::activateWindow);
        }
        return false;
    }

    QtSingleApplication *const q;
    QString id;
    LocalPeer *peer = nullptr;
    QPointer<QWidget> activationWindow;
    QPointer<QWidget> modal;
    // The token the last later start brought, until a window has used it.
    QByteArray activationToken;
};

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
    const QByteArray display = displayName().toUtf8();
    d->id = name + QLatin1Char('-')
        + QString::fromLatin1(QCryptographicHash::hash(display, QCryptographicHash::Sha256).toHex().left(16));

    // The runtime directory belongs to the user alone (Qt turns down one
    // with another owner or a mode other than 0700, for a private fallback
    // of its own), so another user can neither block this instance nor
    // talk to it.
    const QString runtimeDir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    d->peer = new LocalPeer(runtimeDir, d->id, d.get());
    connect(d->peer, &LocalPeer::messageReceived, this,
            [this](const QString &message, const QByteArray &activationToken) {
                d->activationToken = activationToken;
                Q_EMIT messageReceived(message);
            });
}

QtSingleApplication::~QtSingleApplication() = default;

bool QtSingleApplication::isRunning() const
{
    return d->peer->isClient();
}

bool QtSingleApplication::sendMessage(const QString &message, int timeout)
{
    // The launcher's token is for the window the user asked for, which the
    // running instance has: it goes there, and to no program started from here.
    const QByteArray activationToken = qgetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("XDG_ACTIVATION_TOKEN");
    return d->peer->sendMessage(message, timeout, activationToken);
}

void QtSingleApplication::setActivationWindow(QWidget *aw, bool activateOnMessage)
{
    d->activationWindow = aw;
    disconnect(this, &QtSingleApplication::messageReceived, this, &QtSingleApplication::activateWindow);
    if (activateOnMessage)
        connect(this, &QtSingleApplication::messageReceived, this, &QtSingleApplication::activateWindow);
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
    QWidget *window = d->activationWindow;
    if (!window)
        return;

    QWidget *modal = activeModalWidget();
    if (modal && modal != window) {
        if (d->modal != modal) {
            if (d->modal)
                d->modal->removeEventFilter(d.get());
            d->modal = modal;
            modal->installEventFilter(d.get());
        }
        return;
    }

    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    if (!platformName().startsWith(QLatin1String("wayland"))) {
        window->activateWindow();
        return;
    }
    // On Wayland only the compositor moves the focus, and only for a token
    // from the user's own action. Without one the window asks for attention,
    // and the user decides. Qt 6 asks with a token of the window's own, made
    // without an input event, which current compositors answer with an
    // urgent mark. Qt 5's alert() does nothing on Wayland, and asking the
    // same way by hand is no substitute: older compositors (sway 1.7) grant
    // such a token the focus, which is the theft this is meant to avoid.
    const QByteArray token = std::exchange(d->activationToken, QByteArray());
    if (!WaylandActivation::activate(window->windowHandle(), token))
        QApplication::alert(window);
}

} // namespace pova
