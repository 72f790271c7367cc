// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include <qtcompat.h>
#include <zunt/scorewidget.h>

#include <QLabel>
#include <QMouseEvent>
#include <QtTest>

#include <presscounter.h>

#include <functional>

using zunt::ScoreWidget;

using Setter = std::function<void(ScoreWidget &)>;
// Registering the type lets a test table hold a Setter in a column, since Qt Test keeps each cell
// by its metatype and QFETCH reads it back the same way.
Q_DECLARE_METATYPE(Setter)

namespace {

// The default size matches the 16 by 16 pixels a position shows, so such an image fills a label
// edge to edge and its centre pixel stands for all of it.
QImage solid(const QColor &color, const QSize &size = QSize(16, 16))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Index 0 is the leftmost label. The order comes from the x coordinates, not from the order in
// which the children were created, and labels nested deeper are left out.
QList<QLabel *> positions(const ScoreWidget &widget)
{
    QList<QLabel *> labels = widget.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    std::sort(labels.begin(), labels.end(), [](QLabel *a, QLabel *b) { return a->x() < b->x(); });
    return labels;
}

// What each position shows: "F" filled, "E" empty, "G" the green stand-in
// for either, "-" nothing.
QString shown(const ScoreWidget &widget)
{
    QString out;
    for (QLabel *label : positions(widget)) {
        const QPixmap pixmap = qtcompat::labelPixmap(label);
        // A null pixmap has no pixel to sample, so it must be dealt with before the colour is
        // read.
        if (pixmap.isNull()) {
            out += QLatin1Char('-');
            continue;
        }
        // One pixel near the centre decides, which is enough because the images are of one colour.
        // A colour outside the three known ones becomes "?", which no expected text contains, so
        // the comparison fails visibly.
        const QColor c = pixmap.toImage().pixelColor(8, 8);
        out += c == QColor(Qt::red)     ? QLatin1Char('F')
               : c == QColor(Qt::blue)  ? QLatin1Char('E')
               : c == QColor(Qt::green) ? QLatin1Char('G')
                                        : QLatin1Char('?');
    }
    return out;
}

// Pixmaps compare by their pixels; other values as they are.
bool sameValue(const QVariant &a, const QVariant &b)
{
    // QPixmap offers no comparison by content, so both sides go through QImage. Image equality
    // also looks at the format, hence the conversion to a common one. Two null pixmaps become two
    // null images and count as equal, which the row that removes the filled image relies on.
    if (a.userType() == QMetaType::QPixmap && b.userType() == QMetaType::QPixmap) {
        return a.value<QPixmap>().toImage().convertToFormat(QImage::Format_ARGB32)
               == b.value<QPixmap>().toImage().convertToFormat(QImage::Format_ARGB32);
    }
    return a == b;
}

// Counts the events of one type its object is given, and lets them through.
class EventCounter : public QObject
{
public:
    explicit EventCounter(QEvent::Type type)
        : m_type(type)
    {
    }
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++count;
        // Returning true would end the event here: neither the filters installed earlier nor the
        // object itself would get it.
        return false;
    }

private:
    QEvent::Type m_type;
};

} // namespace

// Each test builds its own widgets on the stack, so no score or image carries over between tests
// or rows. Qt Test pairs a slot with the one of the same name ending in _data, and runs it once
// for each row added there; renaming one means renaming both.
class ScoreWidgetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newWidget();
    void imagesResetToFive();
    void pressChoosesScore_data();
    void pressChoosesScore();
    void otherMouseEventsChangeNothing_data();
    void otherMouseEventsChangeNothing();
    void outOfRangeKeepsPixmaps_data();
    void outOfRangeKeepsPixmaps();
    void scoreWithoutImages();
    void squeezedWithoutSmoothing();
    void propertyDefaults_data();
    void propertyDefaults();
    void propertiesReachSetters_data();
    void propertiesReachSetters();
};

// Equal minimum and maximum sizes pin the widget at 112 by 16. The score is already 5 although no
// label has a pixmap yet, so score and display have to be checked apart.
void ScoreWidgetTest::newWidget()
{
    ScoreWidget widget;
    QCOMPARE(widget.size(), QSize(112, 16));
    QCOMPARE(widget.minimumSize(), QSize(112, 16));
    QCOMPARE(widget.maximumSize(), QSize(112, 16));
    QCOMPARE(widget.score(), 5);
    QCOMPARE(positions(widget).size(), 5);
    QCOMPARE(shown(widget), QStringLiteral("-----"));
}

void ScoreWidgetTest::imagesResetToFive()
{
    ScoreWidget widget;
    widget.setImages(solid(Qt::red), solid(Qt::blue));
    // A new widget already has a score of 5, so the score must first move away for the reset below
    // to be visible.
    widget.setScore(2);
    QCOMPARE(shown(widget), QStringLiteral("FFEEE"));

    // The images are the same as before, so the reset to 5 is shown to come from the call itself
    // and not from a change of image.
    widget.setImages(solid(Qt::red), solid(Qt::blue));
    QCOMPARE(widget.score(), 5);
    QCOMPARE(shown(widget), QStringLiteral("FFFFF"));
    for (QLabel *label : positions(widget))
        QCOMPARE(qtcompat::labelPixmap(label).size(), QSize(16, 16));
}

void ScoreWidgetTest::pressChoosesScore_data()
{
    QTest::addColumn<int>("start"); // the score before, never the position pressed
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("buttonValue");
    QTest::addColumn<QString>("expected");

    QTest::newRow("1") << 2 << 1 << int(Qt::LeftButton) << QStringLiteral("FEEEE");
    // This row starts from 5 because the usual start of 2 is the position it presses; it also
    // covers lowering the score.
    QTest::newRow("2, down from 5") << 5 << 2 << int(Qt::LeftButton) << QStringLiteral("FFEEE");
    QTest::newRow("3") << 2 << 3 << int(Qt::LeftButton) << QStringLiteral("FFFEE");
    QTest::newRow("4") << 2 << 4 << int(Qt::LeftButton) << QStringLiteral("FFFFE");
    QTest::newRow("5") << 2 << 5 << int(Qt::LeftButton) << QStringLiteral("FFFFF");
    QTest::newRow("3, right button") << 2 << 3 << int(Qt::RightButton) << QStringLiteral("FFFEE");
}

void ScoreWidgetTest::pressChoosesScore()
{
    QFETCH(int, start);
    QFETCH(int, position);
    QFETCH(int, buttonValue);
    const auto button = Qt::MouseButton(buttonValue);
    QFETCH(QString, expected);
    // If both were equal, the score check after the press would pass even if the press did
    // nothing.
    QVERIFY(start != position);

    ScoreWidget widget;
    widget.setImages(solid(Qt::red), solid(Qt::blue));
    widget.setScore(start);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // A label ignores presses, so the widget gets one as the label's parent
    // only if it reached the label past the score widget's own filter.
    PressCounter witness;
    widget.installEventFilter(&witness);

    // Positions count from 1 and the list from 0, so position 4 is the label at index 3.
    QLabel *label = positions(widget).at(position - 1);
    QTest::mousePress(label, button, Qt::NoModifier, QPoint(8, 8));
    QCOMPARE(widget.score(), position);
    QCOMPARE(shown(widget), expected);
    QCOMPARE(witness.presses, 1);

    // A release alone changes nothing.
    widget.setScore(start);
    // The score is back at a value other than this label's position, so a release that chose a
    // score would show. In the first row the score is 2 and would drop to 1.
    QTest::mouseRelease(label, button, Qt::NoModifier, QPoint(8, 8));
    QCOMPARE(widget.score(), start);
}

void ScoreWidgetTest::otherMouseEventsChangeNothing_data()
{
    QTest::addColumn<int>("type"); // QEvent::Type
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("buttonValue"); // the button of a double click, the buttons held in a move

    QTest::newRow("double click on 1") << int(QEvent::MouseButtonDblClick) << 1 << int(Qt::LeftButton);
    QTest::newRow("double click on 4") << int(QEvent::MouseButtonDblClick) << 4 << int(Qt::LeftButton);
    QTest::newRow("double click on 5, right button") << int(QEvent::MouseButtonDblClick) << 5 << int(Qt::RightButton);
    QTest::newRow("move over 1") << int(QEvent::MouseMove) << 1 << int(Qt::NoButton);
    QTest::newRow("move over 4") << int(QEvent::MouseMove) << 4 << int(Qt::NoButton);
    QTest::newRow("move over 5, left button held") << int(QEvent::MouseMove) << 5 << int(Qt::LeftButton);
}

void ScoreWidgetTest::otherMouseEventsChangeNothing()
{
    QFETCH(int, type);
    QFETCH(int, position);
    QFETCH(int, buttonValue);
    const auto button = Qt::MouseButton(buttonValue);

    ScoreWidget widget;
    widget.setImages(solid(Qt::red), solid(Qt::blue));
    // No row uses position 2, so an event wrongly taken as a choice would change the score: a move
    // over 4 would turn FFEEE into FFFFE.
    widget.setScore(2);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    PressCounter witness;
    widget.installEventFilter(&witness);

    QLabel *label = positions(widget).at(position - 1);
    // Qt hands a move without buttons only to a widget that tracks the mouse.
    label->setMouseTracking(true);
    // Filters run last installed first, and this one lets everything
    // through: what it counts goes on to the score widget's filter.
    EventCounter delivered{QEvent::Type(type)};
    label->installEventFilter(&delivered);
    const QPoint point(8, 8);
    if (type == QEvent::MouseButtonDblClick) {
        // Qt's double click alone, without the press that comes before it.
        QTest::mouseDClick(label, button, Qt::NoModifier, point);
    } else {
        // A move has no button of its own, so that argument is NoButton and the row's value goes
        // into the buttons held. The event can live on the stack because sendEvent delivers it
        // before returning and does not take ownership.
        QMouseEvent move(QEvent::MouseMove, point, label->mapToGlobal(point), Qt::NoButton, Qt::MouseButtons(button),
                         Qt::NoModifier);
        QApplication::sendEvent(label, &move);
    }
    // Without this check the test would also pass if the event had never reached the label.
    QCOMPARE(delivered.count, 1);

    QCOMPARE(widget.score(), 2);
    QCOMPARE(shown(widget), QStringLiteral("FFEEE"));
    QCOMPARE(witness.presses, 0);
}

void ScoreWidgetTest::outOfRangeKeepsPixmaps_data()
{
    QTest::addColumn<int>("score");
    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
    // One past the five positions: stored, and nothing shown changes.
    QTest::newRow("6") << 6;
    QTest::newRow("7") << 7;
}

void ScoreWidgetTest::outOfRangeKeepsPixmaps()
{
    QFETCH(int, score);
    ScoreWidget widget;
    widget.setImages(solid(Qt::red), solid(Qt::blue));
    // A score of 3 gives a pattern, FFFEE, that differs from the one after setImages. With the row
    // 0, score() then returns 0 while the labels still show three filled and two empty.
    widget.setScore(3);
    widget.setScore(score);
    QCOMPARE(widget.score(), score);
    QCOMPARE(shown(widget), QStringLiteral("FFFEE"));
}

// The score is kept even when there are no pixmaps to show it with.
void ScoreWidgetTest::scoreWithoutImages()
{
    ScoreWidget widget;
    widget.setScore(2);
    QCOMPARE(widget.score(), 2);
    QCOMPARE(shown(widget), QStringLiteral("-----"));
}

void ScoreWidgetTest::squeezedWithoutSmoothing()
{
    // Red and green columns of one pixel: any smoothing would blend them.
    QImage striped(32, 20, QImage::Format_ARGB32);
    // Even columns are red and odd ones green. At 32 by 20 the image also has other proportions
    // than a label: keeping them would give 16 by 10, which the size check below would catch.
    for (int x = 0; x < 32; ++x) {
        for (int y = 0; y < 20; ++y)
            striped.setPixelColor(x, y, x % 2 ? QColor(Qt::green) : QColor(Qt::red));
    }
    ScoreWidget widget;
    widget.setImages(striped, solid(Qt::blue));

    // The first position shows the filled image because setImages leaves the score at 5. The
    // conversion gives both sides of the last comparison the same format.
    const QImage shownImage =
        qtcompat::labelPixmap(positions(widget).at(0)).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(shownImage.size(), QSize(16, 16));
    for (int x = 0; x < 16; ++x) {
        for (int y = 0; y < 16; ++y) {
            const QColor c = shownImage.pixelColor(x, y);
            QVERIFY2(c == QColor(Qt::red) || c == QColor(Qt::green), qPrintable(c.name()));
        }
    }
    // The expected image comes from Qt's own unsmoothed scaling, so the test need not know which
    // source columns are picked.
    QCOMPARE(shownImage, striped.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void ScoreWidgetTest::propertyDefaults_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("score") << QByteArray("score") << QVariant(5);
    QTest::newRow("filledImage") << QByteArray("filledImage") << QVariant::fromValue(QPixmap());
    QTest::newRow("emptyImage") << QByteArray("emptyImage") << QVariant::fromValue(QPixmap());
}

void ScoreWidgetTest::propertyDefaults()
{
    QFETCH(QByteArray, name);
    QFETCH(QVariant, expected);

    ScoreWidget widget;
    const QVariant value = widget.property(name.constData());
    // Reading a property that does not exist gives an invalid variant, which fails here on its
    // type.
    QCOMPARE(value.userType(), expected.userType());
    if (value.userType() == QMetaType::QPixmap)
        QVERIFY(value.value<QPixmap>().isNull());
    else
        QCOMPARE(value, expected);
}

// Both widgets start from red and blue images at a score of 2; one is given
// the value through its property, the other through the setters that were
// there before the properties.
void ScoreWidgetTest::propertiesReachSetters_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<Setter>("setter");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("expected");

    // A pixmap needs the application object, so it is made here, while the tests run, and not as a
    // constant at namespace level.
    const QPixmap green = QPixmap::fromImage(solid(Qt::green));
    QTest::newRow("score") << QByteArray("score") << QVariant(4) << Setter([](ScoreWidget &w) { w.setScore(4); })
                           << 4 << QStringLiteral("FFFFE");
    // The score 0 is stored, but the labels keep the pattern of the starting score of 2.
    QTest::newRow("score out of range") << QByteArray("score") << QVariant(0)
                                        << Setter([](ScoreWidget &w) { w.setScore(0); }) << 0
                                        << QStringLiteral("FFEEE");
    // The two ways differ here: writing the property leaves the score at 2, while setImages puts
    // it to 5, so the setter has to set it to 2 again.
    QTest::newRow("filledImage keeps the score")
        << QByteArray("filledImage") << QVariant::fromValue(green) << Setter([](ScoreWidget &w) {
               w.setImages(solid(Qt::green), solid(Qt::blue));
               w.setScore(2);
           })
        << 2 << QStringLiteral("GGEEE");
    QTest::newRow("emptyImage keeps the score")
        << QByteArray("emptyImage") << QVariant::fromValue(green) << Setter([](ScoreWidget &w) {
               w.setImages(solid(Qt::red), solid(Qt::green));
               w.setScore(2);
           })
        << 2 << QStringLiteral("FFGGG");
    // A null filled image blanks just the positions within the score, so a score of 2 shows
    // "--EEE".
    QTest::newRow("filledImage removed")
        << QByteArray("filledImage") << QVariant::fromValue(QPixmap()) << Setter([](ScoreWidget &w) {
               w.setImages(QImage(), solid(Qt::blue));
               w.setScore(2);
           })
        << 2 << QStringLiteral("--EEE");
}

void ScoreWidgetTest::propertiesReachSetters()
{
    QFETCH(QByteArray, name);
    QFETCH(QVariant, written);
    QFETCH(Setter, setter);
    QFETCH(int, score);
    QFETCH(QString, expected);

    ScoreWidget viaProperty;
    ScoreWidget viaSetter;
    for (ScoreWidget *widget : {&viaProperty, &viaSetter}) {
        // The images go first, since setImages would otherwise overwrite the score of 2 with 5.
        widget->setImages(solid(Qt::red), solid(Qt::blue));
        widget->setScore(2);
    }

    // The result matters: for an undeclared name setProperty returns false but still stores a
    // dynamic property, which would then read back as written.
    QVERIFY(viaProperty.setProperty(name.constData(), written));
    setter(viaSetter);
    QVERIFY(sameValue(viaProperty.property(name.constData()), written));
    QVERIFY(sameValue(viaSetter.property(name.constData()), written));
    QCOMPARE(viaProperty.score(), score);
    QCOMPARE(viaSetter.score(), score);
    QCOMPARE(shown(viaProperty), expected);
    // Rendering both whole widgets also catches differences that the one sampled pixel per label
    // would miss. Neither has to be on screen for grab().
    QCOMPARE(viaProperty.grab().toImage(), viaSetter.grab().toImage());
}

QTEST_MAIN(ScoreWidgetTest)
#include "tst_scorewidget.moc"
