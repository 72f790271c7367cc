// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include <zunt/drevagsettings.h>
#include <zunt/zuntlabel.h>

#include <QApplication>
#include <QGSettings>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <desktopsettings.h>

#include <functional>
#include <memory>

using zunt::ZuntLabel;

using Setter = std::function<void(ZuntLabel &)>;
// The setter column of propertiesReachSetters_data() holds lambdas, and QTest stores column values
// by meta type, so this type has to be registered. The macro must stay at global scope and above
// the first addColumn<Setter>().
Q_DECLARE_METATYPE(Setter)

namespace {
const QString Open = QStringLiteral("<html><head/><body><p>");
const QString Close = QStringLiteral("</p></body></html>");

// The colour must be written as the label writes it, lower-case "#rrggbb", because the tests
// compare whole strings: span("#ff0000") gives <span style="color:#ff0000;">.
QString span(const char *color)
{
    return QStringLiteral("<span style=\"color:%1;\">").arg(QLatin1String(color));
}
const QString End = QStringLiteral("</span>");
} // namespace

// Tests ZuntLabel through two layers: the label itself, which takes text, colours and font
// settings, and the QLabel inside it, which carries the resulting rich text and tooltip. QTest
// runs init() and cleanup() around each test function and each data row, so no row sees settings
// left on a label by another. Tests that read the inner label first call setText() or repaint()
// where a setter alone would not have reached it yet.
class ZuntLabelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void richText_data();
    void richText();
    void elision_data();
    void elision();
    void settersWaitForTextOrRepaint();
    void alphaOnWindowTextOnly();
    void followsSystemFontSize();
    void callerFontIsReplaced();
    void alignmentAppliesToBoth();
    void propertyDefaults_data();
    void propertyDefaults();
    void propertiesReachSetters_data();
    void propertiesReachSetters();

private:
    // findChild() searches descendants only, so this never returns m_label, although that is a
    // QLabel too.
    QLabel *inner() const { return m_label->findChild<QLabel *>(); }

    // Owns the whole widget tree. m_label is a child of this window and is deleted with it, so it
    // is valid only between init() and cleanup().
    std::unique_ptr<QWidget> m_window;
    ZuntLabel *m_label = nullptr;
};

void ZuntLabelTest::init()
{
    // Fixes the base for every point size expected below, and undoes the 12.0 that
    // followsSystemFontSize() leaves behind.
    setSystemFontSize(11.0);
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 60);
    m_label = new ZuntLabel(m_window.get());
    m_label->setGeometry(0, 0, 700, 30);
    m_window->show();
    // Qt ignores repaint() on a widget that is not visible, so the tests that call it need the
    // window on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void ZuntLabelTest::cleanup()
{
    m_window.reset();
}

void ZuntLabelTest::richText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("first");
    QTest::addColumn<QColor>("second");
    QTest::addColumn<QColor>("third");
    QTest::addColumn<QString>("expected");

    const QColor red(255, 0, 0);
    const QColor green(0, 255, 0);
    const QColor blue(0, 0, 255);
    // A default-constructed QColor is invalid, which stands for a colour that is not set.
    const QColor none;

    QTest::newRow("no colour") << QStringLiteral("a1b2") << none << none << none
                               << Open + QStringLiteral("a1b2") + Close;
    // The third colour does nothing unless an earlier one is valid: even the third run, "3", stays
    // plain here.
    QTest::newRow("only the third colour") << QStringLiteral("a1b2c3") << none << none << blue
                                           << Open + QStringLiteral("a1b2c3") + Close;
    // An invalid first colour still uses up its run: "1" stays plain, "22" takes the second
    // colour, and "3" is plain because the third is unset.
    QTest::newRow("first invalid, second valid")
        << QStringLiteral("a1b22c3") << none << green << none
        << Open + QStringLiteral("a1b") + span("#00ff00") + QStringLiteral("22") + End + QStringLiteral("c3") + Close;
    // A run that reaches the end of the text gets no closing span tag; the frame's end follows
    // directly.
    QTest::newRow("ends in a coloured run")
        << QStringLiteral("total 12") << red << none << none
        << Open + QStringLiteral("total ") + span("#ff0000") + QStringLiteral("12") + Close;
    // The dot is not a digit, so it splits the number: "3" takes the first colour, "5" the second,
    // and no run is left for the third.
    QTest::newRow("3.5 is two runs")
        << QStringLiteral("3.5") << red << green << blue
        << Open + span("#ff0000") + QStringLiteral("3") + End + QStringLiteral(".") + span("#00ff00")
            + QStringLiteral("5") + Close;
    QTest::newRow("three colours, fourth run plain")
        << QStringLiteral("a1b22c333d4") << red << green << blue
        << Open + QStringLiteral("a") + span("#ff0000") + QStringLiteral("1") + End + QStringLiteral("b")
            + span("#00ff00") + QStringLiteral("22") + End + QStringLiteral("c") + span("#0000ff")
            + QStringLiteral("333") + End + QStringLiteral("d4") + Close;
    // The expected result matches Unicode's categories: "１" and "③" are classed as numbers, while
    // "一" is a letter despite its numeric meaning. "１２" is one run and takes one colour.
    QTest::newRow("full-width and circled digits count, ideographs do not")
        << QStringLiteral("一１２二③三") << red << green << none
        << Open + QStringLiteral("一") + span("#ff0000") + QStringLiteral("１２") + End + QStringLiteral("二")
            + span("#00ff00") + QStringLiteral("③") + End + QStringLiteral("三") + Close;
    // Nothing is escaped, so markup in the text reaches the inner label as markup. Only the "1"
    // between the tags is coloured; "2" and "0" have no valid colour.
    QTest::newRow("markup passes unchanged")
        << QStringLiteral("<b>1</b> & 2 > 0") << red << none << none
        << Open + QStringLiteral("<b>") + span("#ff0000") + QStringLiteral("1") + End
            + QStringLiteral("</b> & 2 > 0") + Close;
    // Only the red, green and blue parts are written: 16, 32 and 48 become 10, 20 and 30 in hex,
    // and the alpha of 10 is dropped.
    QTest::newRow("a colour's alpha plays no part")
        << QStringLiteral("7") << QColor(16, 32, 48, 10) << none << none
        << Open + span("#102030") + QStringLiteral("7") + Close;
    QTest::newRow("empty") << QString() << red << green << blue << Open + Close;
}

void ZuntLabelTest::richText()
{
    QFETCH(QString, text);
    QFETCH(QColor, first);
    QFETCH(QColor, second);
    QFETCH(QColor, third);
    QFETCH(QString, expected);

    // Colours go in before the text, because setText() is what builds the rich text; a colour set
    // afterwards would not show until a repaint.
    m_label->setFirstNumberColor(first);
    m_label->setSecondNumberColor(second);
    m_label->setThirdNumberColor(third);
    m_label->setText(text);
    QCOMPARE(inner()->text(), expected);
}

void ZuntLabelTest::elision_data()
{
    QTest::addColumn<int>("extraWidth");
    QTest::addColumn<bool>("shortened");

    QTest::newRow("wider") << 30 << false;
    QTest::newRow("exactly as wide") << 0 << false;
    QTest::newRow("one pixel too narrow") << -1 << true;
}

void ZuntLabelTest::elision()
{
    QFETCH(int, extraWidth);
    QFETCH(bool, shortened);

    const QString text = QStringLiteral("Downloaded 1234 of 5678 packages today");
    m_label->setFirstNumberColor(Qt::red);
    m_label->setText(text);
    // Measured after setText(), which brings the label's own font up to date, and on the plain
    // text, since the tags take no room.
    const int full = QFontMetrics(m_label->font()).horizontalAdvance(text);
    m_label->setGeometry(0, 0, full + extraWidth, 30);
    // repaint() paints at once, unlike update(), so the inner label already reflects the new width
    // when it is checked.
    m_label->repaint();

    if (shortened) {
        QCOMPARE(inner()->toolTip(), text);
        QVERIFY(inner()->text().contains(QChar(0x2026)));
        // The cut is at the end: even one missing pixel costs part of the last word, and the
        // tooltip then holds the full text.
        QVERIFY(!inner()->text().contains(QStringLiteral("today")));
    } else {
        QCOMPARE(inner()->toolTip(), QString());
        QCOMPARE(inner()->text(), Open + QStringLiteral("Downloaded ") + span("#ff0000") + QStringLiteral("1234")
                                      + End + QStringLiteral(" of 5678 packages today") + Close);
    }
}

void ZuntLabelTest::settersWaitForTextOrRepaint()
{
    m_label->setText(QStringLiteral("run 42"));
    const QString before = inner()->text();
    const QFont fontBefore = m_label->font();

    m_label->setFirstNumberColor(Qt::red);
    m_label->setBold(true);
    m_label->setFontSize(20);
    QCOMPARE(inner()->text(), before);
    QCOMPARE(m_label->font(), fontBefore);
    QVERIFY(!inner()->font().bold());

    // A repaint brings the inner label up to date, not the label itself.
    m_label->repaint();
    QCOMPARE(inner()->text(), Open + QStringLiteral("run ") + span("#ff0000") + QStringLiteral("42") + Close);
    QVERIFY(inner()->font().bold());
    // 20 px * 72 / 96 is 15 pt, and a system size of 11 scales that by 1.1 to 16.5.
    QCOMPARE(inner()->font().pointSizeF(), 16.5); // 20 px at 96 dpi, system size 11
    QCOMPARE(m_label->font(), fontBefore);

    // The text is unchanged on purpose: setText() must refresh the label's own font even when it
    // is given the same string.
    m_label->setText(QStringLiteral("run 42"));
    QVERIFY(m_label->font().bold());
    QCOMPARE(m_label->font().pointSizeF(), 16.5);
}

void ZuntLabelTest::alphaOnWindowTextOnly()
{
    m_label->setTextAlpha(0.5f);
    m_label->setFirstNumberColor(Qt::red);
    m_label->setText(QStringLiteral("a1"));

    const QPalette app = QGuiApplication::palette();
    for (QWidget *widget : {static_cast<QWidget *>(m_label), static_cast<QWidget *>(inner())}) {
        const QPalette palette = widget->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            // Read without a group, so all three groups, Disabled included, are expected to share
            // one window text colour. Text and Base are compared group by group because they must
            // stay as the application has them.
            QColor expected = app.color(QPalette::WindowText);
            QCOMPARE(palette.color(group, QPalette::WindowText).rgb(), expected.rgb());
            // rgb() leaves alpha out, so it is checked separately: 0.5 * 255 is 127.5, rounded to
            // 128.
            QCOMPARE(palette.color(group, QPalette::WindowText).alpha(), 128);
            QCOMPARE(palette.color(group, QPalette::Text), app.color(group, QPalette::Text));
            QCOMPARE(palette.color(group, QPalette::Base), app.color(group, QPalette::Base));
        }
    }
    // The coloured run keeps its own colour at full strength.
    QVERIFY(inner()->text().contains(span("#ff0000")));
}

void ZuntLabelTest::followsSystemFontSize()
{
    m_label->setText(QStringLiteral("12 MB"));
    // The default 14 px is 10.5 pt at 96 dpi; times 1.1 that is 11.55, and times 1.2, after the
    // change below, 12.6.
    QCOMPARE(m_label->font().pointSizeF(), 11.55);
    QCOMPARE(inner()->font().pointSizeF(), 11.55);

    // No setText() or repaint() follows, so both labels must react to the settings change itself.
    setSystemFontSize(12.0);
    QCOMPARE(m_label->font().pointSizeF(), 12.6);
    QCOMPARE(inner()->font().pointSizeF(), 12.6);
    // text() returns the string the caller gave, not the rich text.
    QCOMPARE(m_label->text(), QStringLiteral("12 MB"));
}

void ZuntLabelTest::callerFontIsReplaced()
{
    m_label->setText(QStringLiteral("x"));
    QFont big;
    big.setPointSizeF(40.0);
    m_label->setFont(big);
    QPalette odd = m_label->palette();
    odd.setColor(QPalette::WindowText, Qt::green);
    m_label->setPalette(odd);

    // Setting the text rebuilds font and palette from the label's own settings, so the 40 pt font
    // and the green set from outside are both lost.
    m_label->setText(QStringLiteral("x"));
    QCOMPARE(m_label->font().pointSizeF(), 11.55);
    QCOMPARE(m_label->palette().color(QPalette::WindowText), QGuiApplication::palette().color(QPalette::WindowText));
}

void ZuntLabelTest::alignmentAppliesToBoth()
{
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(m_label->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(inner()->alignment(), Qt::AlignRight | Qt::AlignVCenter);
}

void ZuntLabelTest::propertyDefaults_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("text") << QByteArray("text") << QVariant(QString());
    QTest::newRow("alignment") << QByteArray("alignment") << QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    QTest::newRow("bold") << QByteArray("bold") << QVariant(false);
    QTest::newRow("fontSize") << QByteArray("fontSize") << QVariant(14);
    QTest::newRow("firstNumberColor") << QByteArray("firstNumberColor") << QVariant(QColor());
    QTest::newRow("secondNumberColor") << QByteArray("secondNumberColor") << QVariant(QColor());
    QTest::newRow("thirdNumberColor") << QByteArray("thirdNumberColor") << QVariant(QColor());
    QTest::newRow("textAlpha") << QByteArray("textAlpha") << QVariant(1.0);
}

void ZuntLabelTest::propertyDefaults()
{
    QFETCH(QByteArray, name);
    QFETCH(QVariant, expected);

    QCOMPARE(m_label->property(name.constData()), expected);
}

// A second label of the same size gets each value through its setter; both
// must read back and paint the same, and differently from before.
void ZuntLabelTest::propertiesReachSetters_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<Setter>("setter");

    const QColor red(255, 0, 0);
    const QColor green(0, 255, 0);
    const auto alignment = Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter);
    QTest::newRow("text") << QByteArray("text") << QVariant(QStringLiteral("sum 13"))
                          << Setter([](ZuntLabel &l) { l.setText(QStringLiteral("sum 13")); });
    QTest::newRow("alignment") << QByteArray("alignment") << QVariant::fromValue(alignment)
                               << Setter([alignment](ZuntLabel &l) { l.setAlignment(alignment); });
    QTest::newRow("bold") << QByteArray("bold") << QVariant(true) << Setter([](ZuntLabel &l) { l.setBold(true); });
    QTest::newRow("fontSize") << QByteArray("fontSize") << QVariant(20)
                              << Setter([](ZuntLabel &l) { l.setFontSize(20); });
    QTest::newRow("firstNumberColor") << QByteArray("firstNumberColor") << QVariant(red)
                                      << Setter([red](ZuntLabel &l) { l.setFirstNumberColor(red); });
    QTest::newRow("secondNumberColor") << QByteArray("secondNumberColor") << QVariant(green)
                                       << Setter([green](ZuntLabel &l) { l.setSecondNumberColor(green); });
    QTest::newRow("thirdNumberColor") << QByteArray("thirdNumberColor") << QVariant(red)
                                      << Setter([red](ZuntLabel &l) { l.setThirdNumberColor(red); });
    // 0.5 is exact in float and double alike, so it reads back equal; a value such as 0.1 would
    // change when narrowed to float.
    QTest::newRow("textAlpha") << QByteArray("textAlpha") << QVariant(0.5)
                               << Setter([](ZuntLabel &l) { l.setTextAlpha(0.5f); });
}

void ZuntLabelTest::propertiesReachSetters()
{
    QFETCH(QByteArray, name);
    QFETCH(QVariant, value);
    QFETCH(Setter, setter);

    // Owned by the window, so cleanup() deletes it. A child added to a window already shown stays
    // hidden until show() is called.
    auto *other = new ZuntLabel(m_window.get());
    other->setGeometry(m_label->geometry().translated(0, 30));
    other->show();
    // Numbers for each colour to show on, the first one already coloured so
    // that the third colour has something to extend.
    for (ZuntLabel *label : {m_label, other}) {
        label->setFirstNumberColor(Qt::blue);
        label->setText(QStringLiteral("run 42 of 7 and 9"));
    }
    // Taken before the change, so the last check can prove that the value alters what is painted
    // and not just what is read back.
    const QImage before = m_label->grab().toImage();

    // setProperty() returns false for a name that is not a declared property, even though it then
    // stores a dynamic one, so a misspelt or missing property fails here.
    QVERIFY(m_label->setProperty(name.constData(), value));
    setter(*other);
    QCOMPARE(m_label->property(name.constData()), value);
    QCOMPARE(other->property(name.constData()), value);

    // grab() renders the widget, which applies settings still waiting for a repaint. The images
    // can match pixel for pixel because both labels have the same size and text.
    const QImage viaProperty = m_label->grab().toImage();
    QCOMPARE(viaProperty, other->grab().toImage());
    QVERIFY(viaProperty != before);
}

// The test needs widgets, so the main function made here has to create a QApplication. The class
// is declared in this source file, so moc's output is included after it.
QTEST_MAIN(ZuntLabelTest)
#include "tst_zuntlabel.moc"
