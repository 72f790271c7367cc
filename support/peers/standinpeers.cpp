// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "standinpeers.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <QTimer>

namespace {

// Answers D-Bus calls in place of the real services, from a fixed table of methods and a
// configurable answer for each. Answer::parse() turns option text into an answer, setAnswer()
// stores it by method name, and handleMessage() looks it up when a call arrives. A call is
// numbered and recorded first, then checked against the table, and only then answered by reply(),
// at once or from a timer. The sequence number and the clock are shared by all peers in the
// process, so the entries of both services can be put in one order and an answer matched to its
// call.
struct Method
{
    const char *service;
    const char *path;
    const char *interface;
    const char *member;
    const char *signature;
};

// What the real services offer and accept; a call with another signature is
// refused as a real service would refuse it.
constexpr Method Methods[] = {
    {"com.hollan", "/com/Hollan/ToolBox", "com.Hollan.ToolBox", "ChangePlace", "i"},
    {"com.hollan", "/tool", "tool.tool", "change3rdpartyConf", "sss"},
    {"com.varnel.software.properties", "/com/varnel/software/properties",
     "com.varnel.software.properties.interface", "setP2pSource", "b"},
};

// Shared by both services: one sequence and one clock for the whole process.
qint64 s_seq = 0;
QElapsedTimer &peerClock()
{
    // A QElapsedTimer is invalid until started, so the first caller sets the zero point and later
    // ones leave it alone.
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer;
}

// Gives the D-Bus type letter beside the value, since JSON alone cannot tell an "i" from a "u" or
// an "x".
QJsonObject describe(const QVariant &argument)
{
    QJsonObject out;
    switch (argument.userType()) {
    case QMetaType::Bool:
        out[QStringLiteral("type")] = QStringLiteral("b");
        out[QStringLiteral("value")] = argument.toBool();
        break;
    case QMetaType::Int:
        out[QStringLiteral("type")] = QStringLiteral("i");
        out[QStringLiteral("value")] = argument.toInt();
        break;
    case QMetaType::UInt:
        out[QStringLiteral("type")] = QStringLiteral("u");
        // QJsonValue has no unsigned constructor; qint64 holds the full range, up to 4294967295,
        // without turning negative.
        out[QStringLiteral("value")] = qint64(argument.toUInt());
        break;
    case QMetaType::LongLong:
        out[QStringLiteral("type")] = QStringLiteral("x");
        out[QStringLiteral("value")] = argument.toLongLong();
        break;
    case QMetaType::Double:
        out[QStringLiteral("type")] = QStringLiteral("d");
        out[QStringLiteral("value")] = argument.toDouble();
        break;
    case QMetaType::QString:
        out[QStringLiteral("type")] = QStringLiteral("s");
        out[QStringLiteral("value")] = argument.toString();
        break;
    default:
        // Other types are recorded under Qt's type name instead of a D-Bus letter, with an empty
        // value if they do not convert to a string.
        out[QStringLiteral("type")] = QString::fromLatin1(argument.typeName());
        out[QStringLiteral("value")] = argument.toString();
        break;
    }
    return out;
}

} // namespace

// Splits at the first colon only, so "s:a:b" is the text "a:b". Fields are written as they are
// read: after a false return the answer may be half filled and must not be used. The delay is not
// part of the text and is left untouched.
bool Answer::parse(const QString &spec, Answer *answer)
{
    const QString kind = spec.section(QLatin1Char(':'), 0, 0);
    const QString rest = spec.section(QLatin1Char(':'), 1);
    if (kind == QLatin1String("none")) {
        answer->kind = Empty;
    } else if (kind == QLatin1String("silent")) {
        answer->kind = Silent;
    } else if (kind == QLatin1String("error")) {
        answer->kind = Error;
        // "error:org.example.Failed:disk: full" gives the name "org.example.Failed" and the text
        // "disk: full". The text may be empty, the name may not.
        answer->errorName = rest.section(QLatin1Char(':'), 0, 0);
        answer->errorText = rest.section(QLatin1Char(':'), 1);
        if (answer->errorName.isEmpty())
            return false;
    } else if (kind == QLatin1String("b")) {
        answer->kind = Value;
        // Only the exact word "true" counts as true; "b:1" is accepted and means false.
        answer->value = rest == QLatin1String("true");
    } else if (kind == QLatin1String("s")) {
        answer->kind = Value;
        answer->value = rest;
    } else if (kind == QLatin1String("i")) {
        answer->kind = Value;
        bool ok = false;
        answer->value = rest.toInt(&ok);
        return ok;
    } else if (kind == QLatin1String("y")) {
        answer->kind = Value;
        bool ok = false;
        const uint byte = rest.toUInt(&ok);
        // Stored as uchar, because Qt sends that as a D-Bus byte and a uint as "u". The range is
        // checked on the unconverted number: "y:300" is stored as 44, but the return value refuses
        // it.
        answer->value = QVariant::fromValue(uchar(byte));
        return ok && byte <= 0xff;
    } else if (kind == QLatin1String("v")) {
        Answer inner;
        // "v:i:5" parses "i:5" by recursion and wraps the 5. "v:none" or "v:silent" is refused, as
        // there is no value to wrap.
        if (!parse(rest, &inner) || inner.kind != Value)
            return false;
        answer->kind = Value;
        answer->value = QVariant::fromValue(QDBusVariant(inner.value));
    } else {
        return false;
    }
    return true;
}

StandInPeers::StandInPeers(const QDBusConnection &connection, const QString &service, QFile *record)
    : m_connection(connection)
    , m_service(service)
    , m_record(record)
{
    // Starts the shared clock with the first peer, so that recorded times do not count from the
    // first call.
    peerClock();
    Answer confirm;
    confirm.kind = Answer::Value;
    confirm.value = true;
    m_answers.insert(QStringLiteral("setP2pSource"), confirm);
}

void StandInPeers::setAnswer(const QString &member, const Answer &answer)
{
    m_answers.insert(member, answer);
}

// Builds the description from the same table that handleMessage() checks against, so the two
// cannot disagree. Each character of the signature becomes one argument ("sss" gives three), which
// holds only for single-letter types.
QString StandInPeers::introspect(const QString &path) const
{
    QString xml;
    for (const Method &method : Methods) {
        if (m_service != QLatin1String(method.service) || path != QLatin1String(method.path))
            continue;
        xml += QStringLiteral("<interface name=\"%1\"><method name=\"%2\">").arg(QLatin1String(method.interface),
                                                                                 QLatin1String(method.member));
        for (const char *type = method.signature; *type; ++type)
            xml += QStringLiteral("<arg type=\"%1\" direction=\"in\"/>").arg(QLatin1Char(*type));
        xml += QStringLiteral("</method></interface>");
    }
    return xml;
}

void StandInPeers::record(const QJsonObject &entry)
{
    if (!m_record)
        return;
    m_record->write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
    // Flushed per entry, so that another process can read the file while this one still runs.
    m_record->flush();
}

bool StandInPeers::handleMessage(const QDBusMessage &message, const QDBusConnection &)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;

    // Taken before the checks: refused calls use up a number and are recorded too, but get no
    // "answered" entry.
    const qint64 seq = ++s_seq;
    QJsonArray arguments;
    for (const QVariant &argument : message.arguments())
        arguments.append(describe(argument));
    record(QJsonObject{
        {QStringLiteral("seq"), seq},
        {QStringLiteral("received"), peerClock().elapsed()},
        {QStringLiteral("service"), m_service},
        {QStringLiteral("path"), message.path()},
        {QStringLiteral("interface"), message.interface()},
        {QStringLiteral("member"), message.member()},
        {QStringLiteral("signature"), message.signature()},
        {QStringLiteral("arguments"), arguments},
    });

    const Method *known = nullptr;
    for (const Method &method : Methods) {
        // All four must match, so a call that leaves out the interface, which D-Bus permits, is
        // refused as unknown.
        if (m_service == QLatin1String(method.service) && message.path() == QLatin1String(method.path) && message.interface() == QLatin1String(method.interface)
            && message.member() == QLatin1String(method.member))
            known = &method;
    }
    if (!known) {
        m_connection.send(message.createErrorReply(QDBusError::UnknownMethod,
                                                   QStringLiteral("No such method ") + message.member()));
        return true;
    }
    if (message.signature() != QLatin1String(known->signature)) {
        m_connection.send(message.createErrorReply(
            QDBusError::InvalidSignature,
            QStringLiteral("%1 takes (%2), not (%3)")
                .arg(message.member(), QLatin1String(known->signature), message.signature())));
        return true;
    }

    QTextStream(stdout) << message.member() << ' ' << message.signature() << ' '
                        << QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact)) << Qt::endl;

    // A copy: a later setAnswer() does not change a reply that is already waiting for its delay.
    const Answer answer = m_answers.value(message.member());
    // Keeps Qt from sending an automatic reply; from here on the answer is this object's to send
    // or withhold.
    message.setDelayedReply(true);
    if (answer.kind == Answer::Silent) {
        // Kept, so the call stays open until the caller gives up.
        m_unanswered << message;
        return true;
    }
    if (answer.delayMs > 0) {
        // The message and answer are captured by value because the originals are gone when the
        // timer fires. With this object as context, the timer does nothing once the peer is
        // destroyed.
        QTimer::singleShot(answer.delayMs, this, [this, message, answer, seq] { reply(message, answer, seq); });
        return true;
    }
    reply(message, answer, seq);
    return true;
}

void StandInPeers::reply(const QDBusMessage &message, const Answer &answer, qint64 seq)
{
    switch (answer.kind) {
    case Answer::Value:
        m_connection.send(message.createReply(answer.value));
        break;
    case Answer::Empty:
        m_connection.send(message.createReply());
        break;
    case Answer::Error:
        m_connection.send(message.createErrorReply(answer.errorName, answer.errorText));
        break;
    case Answer::Silent:
        return;
    }
    // Carries the call's number because delayed answers can overtake one another: with call 3
    // delayed by 200 ms and call 4 by none, the entry for 4 can come first.
    record(QJsonObject{{QStringLiteral("answered"), seq}, {QStringLiteral("at"), peerClock().elapsed()}});
}
