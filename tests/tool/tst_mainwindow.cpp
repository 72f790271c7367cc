// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "busfixture.h"
#include "toolwindow.h"

#include <logcapture.h>
#include <mainwindow.h>
#include <qtcompat.h>
#include <textlabel.h>
#include <ubexconstants.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFormLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

using namespace toolwindow;
using ubex_tool::MainWindow;

namespace {

// The icon theme the tests use instead of the machine's: each icon the window
// asks for is one colour of its own and larger than any use of it, so that a
// pixmap tells which icon it shows and at what size it was asked for.
const QString IconTheme = QStringLiteral("ubex-test");
// Being larger than the 32 and 24 asked for in icons(), this size makes the theme scale its images
// down to the size requested.
constexpr int IconThemeSize = 48;
// The two colours must stay different and opaque: icons() compares a pixel exactly, and equal
// colours could not tell one icon from the other.
const QColor WindowIconColour(0, 90, 200);
const QColor WarningIconColour(250, 160, 0);

// Builds a theme directory named after IconTheme inside dir, with an index and two single-colour
// images. Returns false as soon as a directory, the index or an image cannot be made. The images'
// base names, cs-windows and dialog-warning, are the names by which icons are looked up.
bool writeIconTheme(const QString &dir)
{
    const QString theme = dir + QLatin1Char('/') + IconTheme;
    // One arg() replaces both places of %1, which gives "48x48", used as the directory name and in
    // the index.
    const QString size = QStringLiteral("%1x%1").arg(IconThemeSize);
    QFile index(theme + QStringLiteral("/index.theme"));
    // The order matters: mkpath() makes the theme's directory on the way, and the index can be
    // opened for writing only once that exists.
    if (!QDir().mkpath(theme + QLatin1Char('/') + size + QStringLiteral("/apps"))
        || !QDir().mkpath(theme + QLatin1Char('/') + size + QStringLiteral("/status"))
        || !index.open(QIODevice::WriteOnly))
        return false;
    // The two-argument arg() fills %1 and %2 in one pass, and the next fills %3 in both sections,
    // so the index lists 48x48/apps and 48x48/status with Size=48. These paths must match the
    // directories made above, or the images are not found.
    index.write(QStringLiteral("[Icon Theme]\nName=%1\nDirectories=%2/apps,%2/status\n\n"
                               "[%2/apps]\nSize=%3\nType=Fixed\n\n[%2/status]\nSize=%3\nType=Fixed\n")
                    .arg(IconTheme, size)
                    .arg(IconThemeSize)
                    .toUtf8());
    index.close();
    auto image = [](const QColor &colour) {
        QImage image(IconThemeSize, IconThemeSize, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    };
    return image(WindowIconColour).save(theme + QLatin1Char('/') + size + QStringLiteral("/apps/cs-windows.png"))
        && image(WarningIconColour).save(theme + QLatin1Char('/') + size + QStringLiteral("/status/dialog-warning.png"));
}

// The warning for a record file left out because it is larger than any
// record is, with the limit spelled out: 1 MiB.
QString leftOutLine(const QString &file, qint64 size)
{
    return QStringLiteral("warning %1 is left out: %2 bytes, over the limit of 1048576").arg(file).arg(size);
}

// Takes the pixel in the middle, away from edges that scaling might blend. The coordinates are
// device pixels: a 24 x 24 image is read at (12, 12).
QColor centreColour(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

// Qt Test runs initTestCase() once, then init() and cleanup() around each data row. Most tests
// follow one pattern: write configuration files under a temporary SystemRoot, build a MainWindow
// on it, then compare the checked buttons and the captured log lines with what the row expects.
class MainWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void structure();
    void icons();
    void placeState_data();
    void placeState();
    void p2pState_data();
    void p2pState();
    void badFiles_data();
    void badFiles();
    void sizeLimit_data();
    void sizeLimit();
    void buildingSendsNoClick_data();
    void buildingSendsNoClick();

private:
    // Holds the icon theme for the whole run. The directory is removed with this object, so it has
    // to live as long as windows may still load icons from it.
    QTemporaryDir m_icons;
    PrivateSystemBus m_bus;
    // Set between init() and cleanup(), so that the lines a test compares come from its own row.
    std::unique_ptr<LogCapture> m_log;
};

void MainWindowTest::initTestCase()
{
    // Only these icons, not the machine's.
    QVERIFY(m_icons.isValid());
    // The files are written before the theme is selected, since Qt reads the index when it loads
    // the theme.
    QVERIFY(writeIconTheme(m_icons.path()));
    QIcon::setThemeSearchPaths({m_icons.path()});
    QIcon::setThemeName(IconTheme);
    QVERIFY(m_bus.start());
}

void MainWindowTest::init()
{
    m_log = std::make_unique<LogCapture>();
}

void MainWindowTest::cleanup()
{
    // Without this reset, the assignment in init() would construct the next capture while the
    // previous one was still alive.
    m_log.reset();
}

// Checks the window's fixed size, captions, groups and layout. The root gets no configuration
// files, and the window is really shown, because visibility and laid-out positions mean little
// before that.
void MainWindowTest::structure()
{
    SystemRoot root;
    MainWindow window(root.path(), nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.metaObject()->className(), "ubex_tool::MainWindow");
    QCOMPARE(window.windowTitle(), QStringLiteral("UBEX运维工具"));
    QCOMPARE(window.size(), QSize(380, 200));
    // Minimum and maximum equal to the size are what makes the window impossible to resize; the
    // hidden maximise button below goes with it.
    QCOMPARE(window.minimumSize(), QSize(380, 200));
    QCOMPARE(window.maximumSize(), QSize(380, 200));
    QVERIFY(window.minimumButton()->isVisible());
    QVERIFY(!window.maximumButton()->isVisible());

    const auto captions = window.findChildren<ubex_tool::TextLabel *>();
    QStringList texts;
    for (auto *caption : captions)
        texts << caption->text();
    // The list is compared in the order in which findChildren() walks the object tree, so creating
    // the captions in another order fails here even if the texts are right.
    QCOMPARE(texts, (QStringList{QStringLiteral("非应急场景，不建议修改指向"), QStringLiteral("园区切换"),
                                 QStringLiteral("P2P下载")}));
    for (auto *caption : captions)
        QVERIFY(window.mainWidget()->isAncestorOf(caption));

    // The warning icon is the one plain label of fixed size 24 x 24.
    int icons = 0;
    // Looking at direct children alone leaves out the plain QLabel that sits inside a TextLabel.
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
    // The groups are told apart by their place in the object tree: the places come first, on and
    // off second.
    QCOMPARE(groups.at(0)->buttons().size(), 3);
    QCOMPARE(groups.at(1)->buttons().size(), 2);
    for (auto *group : groups)
        QVERIFY(group->exclusive());

    // Outer margins keep the content off the title bar and the bottom edge,
    // and the content sits centred across the width.
    QLayout *outer = window.mainWidget()->layout();
    QVERIFY(outer);
    // QMargins takes left, top, right, bottom: nothing at the sides, 16 above and 24 below.
    QCOMPARE(outer->contentsMargins(), QMargins(0, 16, 0, 24));
    auto *form = window.mainWidget()->findChild<QFormLayout *>();
    QVERIFY(form);
    QCOMPARE(form->rowCount(), 2);
    QCOMPARE(form->horizontalSpacing(), 8);
    QCOMPARE(form->verticalSpacing(), 8);
    QRadioButton *domain = button(window, QStringLiteral("域名"));
    QVERIFY(domain);
    const int left = domain->mapTo(&window, QPoint()).x();
    QVERIFY(left > 0);

    // Nothing pokes out of the fixed-size window, no two controls overlap,
    // and no text is cut (also at other scale factors, see the suite).
    QList<QWidget *> controls;
    for (QWidget *child : window.findChildren<QWidget *>()) {
        // Hidden children, such as the maximise button, take no room on screen, so their geometry
        // must not count.
        if (!child->isVisible())
            continue;
        // Widgets with different parents have positions in different coordinate systems. Mapping
        // each to the window makes the rectangles comparable.
        const QRect inWindow(child->mapTo(&window, QPoint()), child->size());
        QVERIFY2(window.rect().contains(inWindow), child->metaObject()->className());
        // Picks what the user sees as separate controls. Containers stay out because they cover
        // their own children, and so does the label inside a TextLabel, which would otherwise be
        // reported as overlapping its parent.
        if (qobject_cast<QAbstractButton *>(child) || qobject_cast<ubex_tool::TextLabel *>(child)
            || (qobject_cast<QLabel *>(child) && !qobject_cast<ubex_tool::TextLabel *>(child->parentWidget())))
            controls << child;
    }
    for (int i = 0; i < controls.size(); ++i) {
        const QRect a(controls[i]->mapTo(&window, QPoint()), controls[i]->size());
        // Starting at i + 1 compares each pair once and no control with itself.
        for (int j = i + 1; j < controls.size(); ++j) {
            const QRect b(controls[j]->mapTo(&window, QPoint()), controls[j]->size());
            // Controls that merely touch pass: QRect(0, 0, 10, 10) and QRect(10, 0, 10, 10) share
            // no pixel and do not intersect.
            QVERIFY2(!a.intersects(b), qPrintable(controls[i]->objectName() + QLatin1Char('/')
                                                  + QString::fromLatin1(controls[i]->metaObject()->className())
                                                  + QStringLiteral(" overlaps ")
                                                  + QString::fromLatin1(controls[j]->metaObject()->className())));
        }
    }
    // Rendering the window first means the captions have been painted before their tooltips are
    // read. An empty tooltip on the inner label is taken as the sign that its text fits.
    window.grab();
    for (auto *caption : captions)
        QCOMPARE(caption->findChild<QLabel *>()->toolTip(), QString());
    // Radio buttons are checked by width instead: one narrower than its size hint has no room for
    // its full text.
    for (QRadioButton *radio : window.findChildren<QRadioButton *>())
        QVERIFY(radio->width() >= radio->sizeHint().width());
}

// The window is not shown here, so its icons must be in place once the constructor returns.
void MainWindowTest::icons()
{
    SystemRoot root;
    MainWindow window(root.path(), nullptr);

    // The window's icon is the theme's, under its name.
    QCOMPARE(window.windowIcon().name(), QStringLiteral("cs-windows"));
    // The 48-pixel source is scaled to 32, but a plain colour stays the same in the middle.
    QCOMPARE(centreColour(window.windowIcon().pixmap(QSize(32, 32))), WindowIconColour);

    // The warning line shows the theme's warning icon, asked for at 24 x 24.
    QLabel *warning = nullptr;
    // The icon has no text to find it by, so its accessible name is used. If no label has it, the
    // pointer stays null and the check below stops the test before it is used.
    for (QLabel *label : window.mainWidget()->findChildren<QLabel *>()) {
        if (label->accessibleName() == QStringLiteral("警告"))
            warning = label;
    }
    QVERIFY(warning);
    const QPixmap shown = qtcompat::labelPixmap(warning);
    // Dividing by the pixel ratio gives the logical size: at scale factor 2 a pixmap of 48 x 48
    // pixels still counts as 24 x 24.
    QCOMPARE(shown.size() / shown.devicePixelRatio(), QSize(24, 24));
    QCOMPARE(centreColour(shown), WarningIconColour);
}

void MainWindowTest::placeState_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("logged");

    QTest::newRow("0") << QByteArray("[Change Place]\nstate=0\n") << QStringLiteral("域名") << QStringLiteral("0");
    QTest::newRow("1") << QByteArray("[Change Place]\nstate=1\n") << QStringLiteral("外高桥") << QStringLiteral("1");
    QTest::newRow("2") << QByteArray("[Change Place]\nstate=2\n") << QStringLiteral("嘉定") << QStringLiteral("2");
    QTest::newRow("3") << QByteArray("[Change Place]\nstate=3\n") << QStringLiteral("域名") << QStringLiteral("3");
    QTest::newRow("-1") << QByteArray("[Change Place]\nstate=-1\n") << QStringLiteral("域名") << QStringLiteral("-1");
    // Past a byte: the low byte of 258 is a place, the value is none.
    QTest::newRow("258") << QByteArray("[Change Place]\nstate=258\n") << QStringLiteral("域名")
                         << QStringLiteral("258");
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
    QTest::newRow("UTF-8 byte order mark") << QByteArray("\xef\xbb\xbf[Change Place]\nstate=1\n")
                                           << QStringLiteral("外高桥") << QStringLiteral("1");
    QTest::newRow("full-width digit") << QByteArray("[Change Place]\nstate=\xef\xbc\x92\n") << QStringLiteral("域名")
                                      << QStringLiteral("0");
    QTest::newRow("digit and a byte never in UTF-8") << QByteArray("[Change Place]\nstate=2\xff\n")
                                                     << QStringLiteral("域名") << QStringLiteral("0");
    // Qt 5 reads the bytes as Latin-1: "2é" is no number. Qt 6 decodes
    // UTF-8 and drops a sequence cut off at the end of a value: "2".
    constexpr bool qt6 = QT_VERSION_MAJOR >= 6;
    QTest::newRow("digit and a cut-off UTF-8 sequence (Qt 6 drops it)")
        << QByteArray("[Change Place]\nstate=2\xe9\n") << (qt6 ? QStringLiteral("嘉定") : QStringLiteral("域名"))
        << (qt6 ? QStringLiteral("2") : QStringLiteral("0"));
}

// Only the place file is written, so the P2P half stays at its default, 关 and false. The complete
// log is compared: an additional warning, or the two lines in the other order, fails the test.
void MainWindowTest::placeState()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, place);
    QFETCH(QString, logged);

    SystemRoot root;
    root.write(PlaceConf, content);
    MainWindow window(root.path(), nullptr);

    QCOMPARE(checked(window), checkedPair(place, QStringLiteral("关")));
    QCOMPARE(m_log->lines(), (QStringList{QStringLiteral("debug 上次的场所配置： ") + logged,
                                          QStringLiteral("debug 上次的P2P配置： false")}));
}

// The rows follow QVariant's conversion of text to bool: empty, "0" and "false" in any case are
// false, and other text is true, which is why "yes" and even unreadable text switch it on.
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
    // The wanted group stands between two that hold the opposite value, so neither the first nor
    // the last Enable in the file gives the right answer.
    QTest::newRow("among other groups")
        << QByteArray("[General]\nEnable=false\n[P2PControl]\nEnable=true\n[Other]\nEnable=false\n") << true;
    QTest::newRow("UTF-8 byte order mark") << QByteArray("\xef\xbb\xbf[P2PControl]\nEnable=false\n") << false;
    QTest::newRow("UTF-8 text") << QByteArray("[P2PControl]\nEnable=\xe5\xbc\x80\n") << true;
    QTest::newRow("a byte never in UTF-8") << QByteArray("[P2PControl]\nEnable=\xff\n") << true;
    // Qt 5 reads the bytes as Latin-1, so there is text that is not
    // "false". Qt 6 decodes UTF-8 and drops a sequence cut off at the end
    // of a value, which leaves nothing, or "false".
    constexpr bool qt6 = QT_VERSION_MAJOR >= 6;
    QTest::newRow("a cut-off UTF-8 sequence alone (Qt 6 drops it)") << QByteArray("[P2PControl]\nEnable=\xe9\n")
                                                                    << !qt6;
    QTest::newRow("false and a cut-off UTF-8 sequence (Qt 6 drops it)")
        << QByteArray("[P2PControl]\nEnable=false\xe9\n") << !qt6;
}

// The mirror of placeState(): the place file is absent, so its half stays at 域名 and 0.
void MainWindowTest::p2pState()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, enabled);

    SystemRoot root;
    root.write(P2PConf, content);
    MainWindow window(root.path(), nullptr);

    QCOMPARE(checked(window), checkedPair(QStringLiteral("域名"), enabled ? QStringLiteral("开") : QStringLiteral("关")));
    QCOMPARE(m_log->lines(), (QStringList{QStringLiteral("debug 上次的场所配置： 0"),
                                          QStringLiteral("debug 上次的P2P配置： ")
                                              + (enabled ? QStringLiteral("true") : QStringLiteral("false"))}));
}

// The rows carry just a name; badFiles() makes the matching object at both configuration paths.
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
        QCOMPARE(checked(window), checkedPair(QStringLiteral("域名"), QStringLiteral("关")));
    }

    // Of all these, only a plain file too large to be a record is left out
    // with a word: it may well be one that someone filled up.
    QStringList lines{QStringLiteral("debug 上次的场所配置： 0"), QStringLiteral("debug 上次的P2P配置： false")};
    if (kind == QLatin1String("huge")) {
        lines.insert(1, leftOutLine(root.file(P2PConf), QFileInfo(root.file(P2PConf)).size()));
        lines.insert(0, leftOutLine(root.file(PlaceConf), QFileInfo(root.file(PlaceConf)).size()));
    }
    QCOMPARE(m_log->lines(), lines);
    QCOMPARE(root.snapshot(), before);
}

void MainWindowTest::sizeLimit_data()
{
    QTest::addColumn<QString>("conf");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QStringList>("checkedAfter");
    QTest::addColumn<QStringList>("lines");

    const qint64 limit = ubex_tool::MaxConfBytes;
    const QByteArray place("[Change Place]\nstate=2\n");
    const QByteArray p2p("[P2PControl]\nEnable=true\n");
    const QString placeLine = QStringLiteral("debug 上次的场所配置： ");
    const QString p2pLine = QStringLiteral("debug 上次的P2P配置： ");
    // A file left out for its size is named, with the limit, as it is read;
    // "@FILE@" stands for the file below the test's root.
    const QString leftOut = leftOutLine(QStringLiteral("@FILE@"), limit + 1);

    QTest::newRow("place file at the limit")
        << PlaceConf << place << limit << checkedPair(QStringLiteral("嘉定"), QStringLiteral("关"))
        << QStringList{placeLine + QLatin1Char('2'), p2pLine + QStringLiteral("false")};
    QTest::newRow("place file one byte over")
        << PlaceConf << place << limit + 1 << checkedPair(QStringLiteral("域名"), QStringLiteral("关"))
        << QStringList{leftOut, placeLine + QLatin1Char('0'), p2pLine + QStringLiteral("false")};
    QTest::newRow("P2P file at the limit")
        << P2PConf << p2p << limit << checkedPair(QStringLiteral("域名"), QStringLiteral("开"))
        << QStringList{placeLine + QLatin1Char('0'), p2pLine + QStringLiteral("true")};
    QTest::newRow("P2P file one byte over")
        << P2PConf << p2p << limit + 1 << checkedPair(QStringLiteral("域名"), QStringLiteral("关"))
        << QStringList{placeLine + QLatin1Char('0'), leftOut, p2pLine + QStringLiteral("false")};
    // The case as it was met: a valid record of 2 MiB with the key in its
    // first group shows the defaults, and says why.
    QByteArray filledUp = place;
    for (int i = 0; filledUp.size() < 2 * 1024 * 1024 - 64; ++i)
        filledUp += "[Group " + QByteArray::number(i) + "]\nkey=" + QByteArray(40, 'v') + '\n';
    QTest::newRow("valid 2 MiB place file")
        << PlaceConf << filledUp << qint64(2 * 1024 * 1024) << checkedPair(QStringLiteral("域名"), QStringLiteral("关"))
        << QStringList{leftOutLine(QStringLiteral("@FILE@"), 2 * 1024 * 1024), placeLine + QLatin1Char('0'),
                       p2pLine + QStringLiteral("false")};
}

void MainWindowTest::sizeLimit()
{
    QFETCH(QString, conf);
    QFETCH(QByteArray, record);
    QFETCH(qint64, size);
    QFETCH(QStringList, checkedAfter);
    QFETCH(QStringList, lines);

    // The record, then one comment line that brings the file to its size
    // exactly: whether it is read depends on nothing but the size.
    QByteArray content = record + ';';
    content.append(QByteArray(int(size) - content.size() - 1, 'x'));
    content.append('\n');
    QCOMPARE(qint64(content.size()), size);

    SystemRoot root;
    root.write(conf, content);
    MainWindow window(root.path(), nullptr);

    QCOMPARE(checked(window), checkedAfter);
    lines.replaceInStrings(QStringLiteral("@FILE@"), root.file(conf));
    QCOMPARE(m_log->lines(), lines);
}

// Each row clicks a place that is not the one already checked, so the click is a real change. The
// number in the expected call belongs to the clicked button: 域名 is 0, 外高桥 is 1 and 嘉定 is 2.
void MainWindowTest::buildingSendsNoClick_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<bool>("p2p");
    QTest::addColumn<QStringList>("checkedAfter");
    QTest::addColumn<QString>("click");
    QTest::addColumn<QString>("call");

    QTest::newRow("域名, 关") << 0 << false << checkedPair(QStringLiteral("域名"), QStringLiteral("关"))
                            << QStringLiteral("嘉定") << QStringLiteral("ChangePlace(i: 2)");
    QTest::newRow("外高桥, 开") << 1 << true << checkedPair(QStringLiteral("外高桥"), QStringLiteral("开"))
                              << QStringLiteral("域名") << QStringLiteral("ChangePlace(i: 0)");
    QTest::newRow("嘉定, 开") << 2 << true << checkedPair(QStringLiteral("嘉定"), QStringLiteral("开"))
                            << QStringLiteral("外高桥") << QStringLiteral("ChangePlace(i: 1)");
}

void MainWindowTest::buildingSendsNoClick()
{
    QFETCH(int, place);
    QFETCH(bool, p2p);
    QFETCH(QStringList, checkedAfter);
    QFETCH(QString, click);
    QFETCH(QString, call);

    // The services are there to take any call the building might make.
    StandInPeers peers;
    // The peers start before the window is built, so that a call made during construction would be
    // recorded.
    QVERIFY(peers.start());
    ToolWindow w(place, p2p);
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));

    // The recorded state is checked from code, which sends nothing.
    QCOMPARE(w.checked(), checkedAfter);
    QCOMPARE(describe(peers.calls()), QStringList());
    QCOMPARE(w.boxes().size(), 0);

    // A click after it is the user's, and what it sends is recorded.
    QTest::mouseClick(w.button(click), Qt::LeftButton);
    // The list holds everything recorded since the start, so this also shows that the click led to
    // exactly one call. It is read without waiting: the call must have arrived by the time
    // mouseClick() returns.
    QCOMPARE(describe(peers.calls()), QStringList{call});
}

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
