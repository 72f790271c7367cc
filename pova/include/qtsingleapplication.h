// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef POVA_QTSINGLEAPPLICATION_H
#define POVA_QTSINGLEAPPLICATION_H

#include <QApplication>

#include <memory>

namespace pova {

class QtSingleApplicationPrivate;

/**
 * A widget application of which one instance runs per user and display.
 *
 * The first instance listens on a socket in the user's runtime directory
 * (or, without a usable one, in a checked folder of the user's own in the
 * temporary folder); a later instance finds it there, hands a text over
 * with sendMessage() and ends. Which instance is first is decided by an
 * flock() that the kernel drops with its holder, so a crashed instance
 * never blocks the next start. The display is the one the platform opens,
 * which Qt's "-display" option may name. An instance gives the rendezvous
 * up as its event loop ends (aboutToQuit()): a start made from then on is
 * the first instance of its own.
 */
class QtSingleApplication : public QApplication
{
    Q_OBJECT

public:
    QtSingleApplication(int &argc, char **argv, bool GUIenabled = true);
    ~QtSingleApplication() override;

    /**
     * True when another instance of this application already ran for this
     * user on this display when this one was constructed. Construction
     * decides; asking has no effect and always gives the same answer.
     */
    bool isRunning() const;

    /**
     * Delivers @p message to the running instance, waiting at most @p timeout
     * milliseconds (also for an instance still setting up its listener).
     * What a launcher gave this process for the window it asked for (the
     * Wayland activation token XDG_ACTIVATION_TOKEN, the X11 startup ID
     * DESKTOP_STARTUP_ID) goes along, and leaves this process's
     * environment. Returns whether the whole message was handed over.
     */
    bool sendMessage(const QString &message, int timeout = 5000);

    /**
     * The window to bring to the front when a message arrives; with
     * @p activateOnMessage false messages are only announced. Either way a
     * later start's startup ID is completed as its message arrives, so that
     * its launcher stops showing it as busy.
     */
    void setActivationWindow(QWidget *aw, bool activateOnMessage = true);
    QWidget *activationWindow() const;

    /** The rendezvous name: application, user and display. */
    QString id() const;

public Q_SLOTS:
    /**
     * Restores the activation window if minimised, raises and activates it,
     * with an open modal box on top and activated in its place.
     * A message's own activation (see setActivationWindow()) goes with what
     * its start brought; on Wayland that is the launcher's token, used once,
     * and without a token the window only asks for attention; on X11 the
     * launcher's startup ID, whose time stamp it carries. Called by hand,
     * this activates with nothing a start brought.
     */
    void activateWindow();

Q_SIGNALS:
    void messageReceived(const QString &message);

private:
    std::unique_ptr<QtSingleApplicationPrivate> const d;
};

} // namespace pova

#endif
