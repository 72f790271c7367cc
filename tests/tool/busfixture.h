#ifndef UBEX_TESTS_BUSFIXTURE_H
#define UBEX_TESTS_BUSFIXTURE_H

#include <mainwindow.h>

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// A private dbus-daemon shaped like the system bus, reached by this process
// (and its children) through DBUS_SYSTEM_BUS_ADDRESS. Start it before anything
// in the process touches the system bus: Qt keeps its first connection.
class PrivateSystemBus
{
public:
    // @p extraPolicy is put beside the configuration, which includes it.
    bool start(const QByteArray &extraPolicy = QByteArray())
    {
        if (!m_dir.isValid())
            return false;
        const QString config = m_dir.filePath(QStringLiteral("system-bus.conf"));
        if (!QFile::copy(QStringLiteral(UBEX_BUS_CONFIG), config))
            return false;
        if (!extraPolicy.isEmpty()) {
            QFile extra(m_dir.filePath(QStringLiteral("policy-extra.conf")));
            if (!extra.open(QIODevice::WriteOnly) || extra.write(extraPolicy) != extraPolicy.size())
                return false;
        }
        m_address = QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("system_bus_socket"));
        m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--nofork"), QStringLiteral("--config-file=") + config,
                        QStringLiteral("--address=") + m_address, QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(5000))
            return false;
        // The daemon prints its address once it listens.
        if (!QTest::qWaitFor([&] { return m_daemon.canReadLine() || m_daemon.state() != QProcess::Running; }, 5000)
            || !m_daemon.canReadLine())
            return false;
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toUtf8());
        return true;
    }

    ~PrivateSystemBus()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(3000)) {
                m_daemon.kill();
                m_daemon.waitForFinished(3000);
            }
        }
    }

    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

// One call as a stand-in peer received it.
struct RecordedCall
{
    qint64 seq = 0;
    qint64 received = -1;
    qint64 answered = -1;
    QString service, path, interface, member, signature;
    QVariantList arguments;
};

// The stand-in services, in a process of their own, told how to answer.
class StandInPeers
{
public:
    // @p arguments as the peers program takes them (--own, --answer, --delay).
    bool start(const QStringList &arguments = {})
    {
        m_record = m_dir.filePath(QStringLiteral("calls.jsonl"));
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral(UBEX_PEERS_PATH),
                        QStringList{QStringLiteral("--record"), m_record} + arguments);
        if (!m_process.waitForStarted(5000))
            return false;
        const bool ready = QTest::qWaitFor(
            [&] { return m_output.append(m_process.readAllStandardOutput()).contains("ready\n")
                      || m_process.state() != QProcess::Running; },
            5000);
        return ready && m_output.contains("ready\n");
    }

    ~StandInPeers() { stop(); }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    QList<RecordedCall> calls() const
    {
        QList<RecordedCall> calls;
        QFile file(m_record);
        if (!file.open(QIODevice::ReadOnly))
            return calls;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray &line : lines) {
            const QJsonObject entry = QJsonDocument::fromJson(line).object();
            if (entry.contains(QLatin1String("answered"))) {
                for (RecordedCall &call : calls) {
                    if (call.seq == entry.value(QLatin1String("answered")).toVariant().toLongLong())
                        call.answered = entry.value(QLatin1String("at")).toVariant().toLongLong();
                }
                continue;
            }
            if (!entry.contains(QLatin1String("member")))
                continue;
            RecordedCall call;
            call.seq = entry.value(QLatin1String("seq")).toVariant().toLongLong();
            call.received = entry.value(QLatin1String("received")).toVariant().toLongLong();
            call.service = entry.value(QLatin1String("service")).toString();
            call.path = entry.value(QLatin1String("path")).toString();
            call.interface = entry.value(QLatin1String("interface")).toString();
            call.member = entry.value(QLatin1String("member")).toString();
            call.signature = entry.value(QLatin1String("signature")).toString();
            for (const QJsonValue &argument : entry.value(QLatin1String("arguments")).toArray())
                call.arguments << argument.toObject().value(QLatin1String("value")).toVariant();
            calls << call;
        }
        return calls;
    }

private:
    QTemporaryDir m_dir;
    QString m_record;
    QProcess m_process;
    QByteArray m_output;
};

// What the error box showed, caught while it was open and then closed with OK.
struct SeenBox
{
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    QWidget *parent = nullptr;
    bool modal = false;
    // Which radio buttons were checked while the box was open.
    QStringList checked;
};

class BoxCatcher
{
public:
    explicit BoxCatcher(QWidget *window)
        : m_window(window)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }

    QList<SeenBox> boxes() const { return m_boxes; }

private:
    void look()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible())
                continue;
            SeenBox seen;
            seen.seen = true;
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            seen.parent = box->parentWidget();
            seen.modal = box->isModal();
            for (QAbstractButton *button : box->buttons())
                seen.buttons << box->standardButton(button);
            for (QRadioButton *radio : m_window->findChildren<QRadioButton *>()) {
                if (radio->isChecked())
                    seen.checked << radio->text();
            }
            m_boxes << seen;
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
        }
    }

    QWidget *m_window;
    QTimer m_timer;
    QList<SeenBox> m_boxes;
};

// Critical log lines, as the tool writes them.
class CriticalLog
{
public:
    CriticalLog() { s_lines().clear(); m_previous = qInstallMessageHandler(&CriticalLog::handle); }
    ~CriticalLog() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines(); }

private:
    static QStringList &s_lines()
    {
        static QStringList lines;
        return lines;
    }
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtCriticalMsg)
            s_lines() << message;
    }
    QtMessageHandler m_previous = nullptr;
};

namespace switching {

inline const QString PlaceConf = QStringLiteral("/usr/share/hollan/toolnook/varnel-ubex-tool/ubex-tool.conf");
inline const QString P2PConf = QStringLiteral("/etc/hollan/3rdparty.conf");
inline const QString ServiceUnknown = QStringLiteral("The name %1 was not provided by any .service files");

// A window built from ini files below a temporary root, with the recorded
// place and P2P state given.
class Window
{
public:
    Window(int place, bool p2p)
    {
        write(PlaceConf, "[Change Place]\nstate=" + QByteArray::number(place) + '\n');
        write(P2PConf, QByteArray("[P2PControl]\nEnable=") + (p2p ? "true" : "false") + '\n');
        window = std::make_unique<ubex_tool::MainWindow>(m_root.path(), nullptr);
        window->show();
    }

    QRadioButton *button(const QString &text) const
    {
        for (QRadioButton *b : window->findChildren<QRadioButton *>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }

    QStringList checked() const
    {
        QStringList texts;
        for (QRadioButton *b : window->findChildren<QRadioButton *>()) {
            if (b->isChecked())
                texts << b->text();
        }
        return texts;
    }

    std::unique_ptr<ubex_tool::MainWindow> window;

private:
    void write(const QString &absolute, const QByteArray &content)
    {
        const QString path = m_root.path() + absolute;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir m_root;
};

// The checked buttons of a window, in the order the window holds them: the place, then P2P.
inline QStringList checkedPair(const QString &place, const QString &p2p)
{
    return QStringList{place, p2p};
}

} // namespace switching

#endif
