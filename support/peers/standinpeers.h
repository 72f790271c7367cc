// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_SUPPORT_STANDINPEERS_H
#define UBEX_SUPPORT_STANDINPEERS_H

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QHash>
#include <QList>

// How a stand-in answers one method.
struct Answer
{
    enum Kind { Value, Empty, Error, Silent };
    Kind kind = Empty;
    QVariant value;    // with Value
    QString errorName; // with Error
    QString errorText; // with Error
    int delayMs = 0;

    // "b:true", "b:false", "s:TEXT", "i:N", "none", "error:NAME:TEXT", "silent".
    static bool parse(const QString &spec, Answer *answer);
};

/**
 * The host manager's and the software-properties service's objects as the
 * tool calls them. Every call is recorded as a JSON line, with the D-Bus
 * signature it came with, before it is answered as told.
 */
class StandInPeers : public QDBusVirtualObject
{
    Q_OBJECT

public:
    // One stand-in serves one well-known name on a connection of its own, so
    // that it knows which service a call was addressed to.
    StandInPeers(const QDBusConnection &connection, const QString &service, QFile *record);

    void setAnswer(const QString &member, const Answer &answer);

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    void record(const QJsonObject &entry);
    void reply(const QDBusMessage &message, const Answer &answer, qint64 seq);

    QDBusConnection m_connection;
    QString m_service;
    QFile *m_record;
    QHash<QString, Answer> m_answers;
    QList<QDBusMessage> m_unanswered;
};

#endif
