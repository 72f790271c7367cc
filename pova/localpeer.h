// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef POVA_LOCALPEER_H
#define POVA_LOCALPEER_H

#include "platform.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace pova {

/**
 * The rendezvous of one application per user and display: a lock file that
 * elects the first instance and a local socket on which it listens. Both
 * live in the user's runtime directory, which only the user can enter.
 */
class LocalPeer : public QObject
{
    Q_OBJECT

public:
    LocalPeer(const QString &runtimeDir, const QString &id, QObject *parent = nullptr);
    ~LocalPeer() override;

    /**
     * True when another live process held the rendezvous at construction,
     * which is when this peer either took it (and listens) or found it taken.
     */
    bool isClient() const;

    /**
     * Hands @p message over to the listening instance, with what @p launch
     * holds (the activation token, the startup ID) beside it.
     */
    bool sendMessage(const QString &message, int timeout, const Launch &launch = Launch());

    /**
     * Gives the rendezvous up, as the destructor does: the socket goes, then
     * the lock, so that the next start is the first instance. A later peer
     * that was waiting to be read is cut off unread.
     */
    void release();

    /**
     * The folder to meet in, for the user alone: XDG_RUNTIME_DIR when it is
     * a folder of the user's (not a link) that nobody else may enter, else
     * one of a few names of the user's in the temporary folder, made where
     * missing and checked the same way. Empty, with a warning that says
     * why, when every one of them is another user's or open to others.
     */
    static QString privateRuntimeDir();

    // How many names after the first one the temporary folder is tried for.
    static constexpr int FallbackNames = 4;

    // Limits that keep a misbehaving client from costing the GUI anything.
    static constexpr int MaxMessageBytes = 64 * 1024;
    static constexpr int MaxPendingConnections = 16;
    static constexpr int IdleDropMs = 2000;

Q_SIGNALS:
    /**
     * A later start's message, with what it brought for the window: each
     * part empty when it brought none or one of an unlikely form.
     */
    void messageReceived(const QString &message, const pova::Launch &launch);

private:
    struct Client;

    bool electOrJoin();
    void listen();
    void acceptConnections();
    void readFrame(Client *client);
    void drop(Client *client);
    Client *findClient(quint64 serial) const;

    QString m_lockPath;
    QString m_socketPath;
    int m_lockFd = -1;
    bool m_client = false;
    // Clients being read, oldest first.
    QList<Client *> m_clients;
    quint64 m_lastSerial = 0;
    int m_listenFd = -1;
    QSocketNotifier *m_listenNotifier = nullptr;
};

} // namespace pova

#endif
