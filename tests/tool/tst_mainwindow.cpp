#include <mainwindow.h>
#include <textlabel.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDirIterator>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

using ubex_tool::MainWindow;

namespace {

const QString PlaceConf = QStringLiteral("/usr/share/hollan/toolnook/varnel-ubex-tool/ubex-tool.conf");
const QString P2PConf = QStringLiteral("/etc/hollan/3rdparty.conf");

QStringList s_log;

void recordMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        s_log << message;
}

// A stand-in root holding the two ini files the window reads.
class SystemRoot
{
public:
    QString path() const { return m_dir.path(); }

    QString file(const QString &absolute) const { return m_dir.path() + absolute; }

    void write(const QString &absolute, const QByteArray &content) const
    {
        QDir().mkpath(QFileInfo(file(absolute)).path());
        QFile f(file(absolute));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(content), qint64(content.size()));
    }

    // Every file below the root with its size and modification time, to show
    // that building the window writes nothing.
    QStringList snapshot() const
    {
        QStringList entries;
        QDirIterator it(path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            entries << info.filePath() + QLatin1Char(' ') + QString::number(info.size()) + QLatin1Char(' ')
                    + QString::number(info.lastModified().toMSecsSinceEpoch());
        }
        entries.sort();
        return entries;
    }

private:
    QTemporaryDir m_dir;
};

QRadioButton *button(const MainWindow &window, const QString &text)
{
    for (QRadioButton *b : window.findChildren<QRadioButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

QString checkedPlace(const MainWindow &window)
{
    QStringList checked;
    for (const char *text : {"域名", "外高桥", "嘉定"}) {
        QRadioButton *b = button(window, QString::fromUtf8(text));
        if (b && b->isChecked())
            checked << b->text();
    }
    return checked.join(QLatin1Char(','));
}

QString checkedP2P(const MainWindow &window)
{
    QStringList checked;
    for (const char *text : {"开", "关"}) {
        QRadioButton *b = button(window, QString::fromUtf8(text));
        if (b && b->isChecked())
            checked << b->text();
    }
    return checked.join(QLatin1Char(','));
}

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void structure();
    void placeState_data();
    void placeState();
    void p2pState_data();
    void p2pState();
    void badFiles_data();
    void badFiles();
    void buildingSendsNoClick();

private:
    QtMessageHandler m_previousHandler = nullptr;
};

void MainWindowTest::init()
{
    s_log.clear();
    m_previousHandler = qInstallMessageHandler(recordMessage);
}

void MainWindowTest::cleanup()
{
    qInstallMessageHandler(m_previousHandler);
}

void MainWindowTest::structure()
{
    SystemRoot root;
    MainWindow window(root.path(), nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.metaObject()->className(), "ubex_tool::MainWindow");
    QCOMPARE(window.windowTitle(), QStringLiteral("UBEX运维工具"));
    QCOMPARE(window.size(), QSize(380, 200));
    QCOMPARE(window.minimumSize(), QSize(380, 200));
    QCOMPARE(window.maximumSize(), QSize(380, 200));
    QVERIFY(window.minimumButton()->isVisible());
    QVERIFY(!window.maximumButton()->isVisible());

    const auto captions = window.findChildren<ubex_tool::TextLabel *>();
    QStringList texts;
    for (auto *caption : captions)
        texts << caption->text();
    QCOMPARE(texts, (QStringList{QStringLiteral("非应急场景，不建议修改指向"), QStringLiteral("园区切换"),
                                 QStringLiteral("P2P下载")}));
    for (auto *caption : captions)
        QVERIFY(window.mainWidget()->isAncestorOf(caption));

    // The warning icon is the one plain label of fixed size 24 x 24.
    int icons = 0;
    for (QLabel *label : window.mainWidget()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!qobject_cast<ubex_tool::TextLabel *>(label) && label->size() == QSize(24, 24)) {
            QCOMPARE(label->minimumSize(), QSize(24, 24));
            QCOMPARE(label->maximumSize(), QSize(24, 24));
            ++icons;
        }
    }
    QCOMPARE(icons, 1);

    // Two exclusive groups: three places, on and off.
    const auto groups = window.findChildren<QButtonGroup *>();
    QCOMPARE(groups.size(), 2);
    QCOMPARE(groups.at(0)->buttons().size(), 3);
    QCOMPARE(groups.at(1)->buttons().size(), 2);
    for (auto *group : groups)
        QVERIFY(group->exclusive());

    // Outer margins keep the content off the title bar and the bottom edge,
    // and the content sits centred across the width.
    QLayout *outer = window.mainWidget()->layout();
    QVERIFY(outer);
    QCOMPARE(outer->contentsMargins(), QMargins(0, 16, 0, 24));
    auto *form = window.mainWidget()->findChild<QFormLayout *>();
    QVERIFY(form);
    QCOMPARE(form->rowCount(), 2);
    QCOMPARE(form->horizontalSpacing(), 8);
    QCOMPARE(form->verticalSpacing(), 8);
    QRadioButton *domain = button(window, QStringLiteral("域名"));
    const int left = domain->mapTo(&window, QPoint()).x();
    QVERIFY(left > 0);

    // Nothing pokes out of the fixed-size window, no two controls overlap,
    // and no text is cut (also at other scale factors, see the suite).
    QList<QWidget *> controls;
    for (QWidget *child : window.findChildren<QWidget *>()) {
        if (!child->isVisible())
            continue;
        const QRect inWindow(child->mapTo(&window, QPoint()), child->size());
        QVERIFY2(window.rect().contains(inWindow), child->metaObject()->className());
        if (qobject_cast<QAbstractButton *>(child) || qobject_cast<ubex_tool::TextLabel *>(child)
            || (qobject_cast<QLabel *>(child) && !qobject_cast<ubex_tool::TextLabel *>(child->parentWidget())))
            controls << child;
    }
    for (int i = 0; i < controls.size(); ++i) {
        const QRect a(controls[i]->mapTo(&window, QPoint()), controls[i]->size());
        for (int j = i + 1; j < controls.size(); ++j) {
            const QRect b(controls[j]->mapTo(&window, QPoint()), controls[j]->size());
            QVERIFY2(!a.intersects(b), qPrintable(controls[i]->objectName() + QLatin1Char('/')
                                                  + QString::fromLatin1(controls[i]->metaObject()->className())
                                                  + QStringLiteral(" overlaps ")
                                                  + QString::fromLatin1(controls[j]->metaObject()->className())));
        }
    }
    window.grab();
    for (auto *caption : captions)
        QCOMPARE(caption->findChild<QLabel *>()->toolTip(), QString());
    for (QRadioButton *radio : window.findChildren<QRadioButton *>())
        QVERIFY(radio->width() >= radio->sizeHint().width());
}

void MainWindowTest::placeState_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("logged");

    QTest::newRow("0") << QByteArray("[Change Place]\nstate=0\n") << QStringLiteral("域名") << QStringLiteral("0");
    QTest::newRow("1") << QByteArray("[Change Place]\nstate=1\n") << QStringLiteral("外高桥") << QStringLiteral("1");
    QTest::newRow("2") << QByteArray("[Change Place]\nstate=2\n") << QStringLiteral("嘉定") << QStringLiteral("2");
    QTest::newRow("3") << QByteArray("[Change Place]\nstate=3\n") << QStringLiteral("域名") << QStringLiteral("3");
    QTest::newRow("-1") << QByteArray("[Change Place]\nstate=-1\n") << QStringLiteral("域名") << QStringLiteral("-1");
    QTest::newRow("word") << QByteArray("[Change Place]\nstate=jiading\n") << QStringLiteral("域名")
                          << QStringLiteral("0");
    QTest::newRow("number and word") << QByteArray("[Change Place]\nstate=2x\n") << QStringLiteral("域名")
                                     << QStringLiteral("0");
    QTest::newRow("missing key") << QByteArray("[Change Place]\nother=2\n") << QStringLiteral("域名")
                                 << QStringLiteral("0");
    QTest::newRow("other group") << QByteArray("[ChangePlace]\nstate=2\n") << QStringLiteral("域名")
                                 << QStringLiteral("0");
    QTest::newRow("header escaped %20") << QByteArray("[Change%20Place]\nstate=1\n") << QStringLiteral("外高桥")
                                        << QStringLiteral("1");
    QTest::newRow("blanks around") << QByteArray("[Change Place]\nstate = 2 \n") << QStringLiteral("嘉定")
                                   << QStringLiteral("2");
}

void MainWindowTest::placeState()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, checked);
    QFETCH(QString, logged);

    SystemRoot root;
    root.write(PlaceConf, content);
    MainWindow window(root.path(), nullptr);

    QCOMPARE(checkedPlace(window), checked);
    QVERIFY2(s_log.contains(QStringLiteral("上次的场所配置： ") + logged), qPrintable(s_log.join(QLatin1Char('|'))));
}

void MainWindowTest::p2pState_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("true") << QByteArray("[P2PControl]\nEnable=true\n") << true;
    QTest::newRow("TRUE") << QByteArray("[P2PControl]\nEnable=TRUE\n") << true;
    QTest::newRow("yes") << QByteArray("[P2PControl]\nEnable=yes\n") << true;
    QTest::newRow("1") << QByteArray("[P2PControl]\nEnable=1\n") << true;
    QTest::newRow("false") << QByteArray("[P2PControl]\nEnable=false\n") << false;
    QTest::newRow("False") << QByteArray("[P2PControl]\nEnable=False\n") << false;
    QTest::newRow("0") << QByteArray("[P2PControl]\nEnable=0\n") << false;
    QTest::newRow("empty") << QByteArray("[P2PControl]\nEnable=\n") << false;
    QTest::newRow("missing key") << QByteArray("[P2PControl]\nOther=true\n") << false;
    QTest::newRow("other group") << QByteArray("[General]\nEnable=true\n") << false;
    QTest::newRow("among other groups")
        << QByteArray("[General]\nEnable=false\n[P2PControl]\nEnable=true\n[Other]\nEnable=false\n") << true;
}

void MainWindowTest::p2pState()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, enabled);

    SystemRoot root;
    root.write(P2PConf, content);
    MainWindow window(root.path(), nullptr);

    QCOMPARE(checkedP2P(window), enabled ? QStringLiteral("开") : QStringLiteral("关"));
    QVERIFY2(s_log.contains(QStringLiteral("上次的P2P配置： ") + (enabled ? QStringLiteral("true") : QStringLiteral("false"))),
             qPrintable(s_log.join(QLatin1Char('|'))));
}

void MainWindowTest::badFiles_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("missing") << QStringLiteral("missing");
    QTest::newRow("empty") << QStringLiteral("empty");
    QTest::newRow("binary garbage") << QStringLiteral("garbage");
    QTest::newRow("directory") << QStringLiteral("directory");
    QTest::newRow("fifo") << QStringLiteral("fifo");
    QTest::newRow("50 MB") << QStringLiteral("huge");
    QTest::newRow("dangling link") << QStringLiteral("dangling");
}

void MainWindowTest::badFiles()
{
    QFETCH(QString, kind);

    SystemRoot root;
    for (const QString &conf : {PlaceConf, P2PConf}) {
        const QString path = root.file(conf);
        QDir().mkpath(QFileInfo(path).path());
        if (kind == QLatin1String("empty")) {
            root.write(conf, QByteArray());
        } else if (kind == QLatin1String("garbage")) {
            QByteArray bytes;
            quint32 x = 2463534242u;
            for (int i = 0; i < 64 * 1024; ++i) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                bytes.append(char(x));
            }
            root.write(conf, bytes);
        } else if (kind == QLatin1String("directory")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("huge")) {
            // Readable records at the top, then 50 MB more: far beyond any
            // real record, so it is not parsed at all.
            QByteArray content("[Change Place]\nstate=2\n[P2PControl]\nEnable=true\n");
            content.append(QByteArray(50 * 1024 * 1024, 'x'));
            root.write(conf, content);
        } else if (kind == QLatin1String("dangling")) {
            QVERIFY(QFile::link(root.path() + QStringLiteral("/nowhere"), path));
        }
    }
    const QStringList before = root.snapshot();

    {
        MainWindow window(root.path(), nullptr);
        QCOMPARE(checkedPlace(window), QStringLiteral("域名"));
        QCOMPARE(checkedP2P(window), QStringLiteral("关"));
    }

    QVERIFY(s_log.contains(QStringLiteral("上次的场所配置： 0")));
    QVERIFY(s_log.contains(QStringLiteral("上次的P2P配置： false")));
    QCOMPARE(root.snapshot(), before);
}

void MainWindowTest::buildingSendsNoClick()
{
    SystemRoot root;
    root.write(PlaceConf, "[Change Place]\nstate=2\n");
    root.write(P2PConf, "[P2PControl]\nEnable=true\n");
    MainWindow window(root.path(), nullptr);

    // The initial checks come from code; a click after it is the user's.
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (QRadioButton *b : window.findChildren<QRadioButton *>())
        spies << std::make_shared<QSignalSpy>(b, &QRadioButton::clicked);
    QCoreApplication::processEvents();
    for (const auto &spy : spies)
        QCOMPARE(spy->count(), 0);

    QRadioButton *jiading = button(window, QStringLiteral("嘉定"));
    QRadioButton *on = button(window, QStringLiteral("开"));
    QVERIFY(jiading->isChecked());
    QVERIFY(on->isChecked());
}

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
