// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include <textlabel.h>

#include <zunt/drevagsettings.h>

#include <QFontMetrics>
#include <QGSettings>
#include <QLabel>
#include <QtTest>

#include <desktopsettings.h>
#include <logcapture.h>

#include <memory>

using ubex_tool::TextLabel;

// Drives a label widget that shows its text through an inner QLabel, and checks elision, the text
// filter, colours and font sizing. Qt Test runs init() before each test row and cleanup() after
// it, so rows share nothing but the desktop settings, which init() puts back to a known size. The
// text tests set a text, call paint() to force a synchronous repaint at a chosen width, then read
// the inner label. The font tests change the system size or emit a settings signal and compare
// point sizes, running the event loop first wherever the label's initial font may still be
// pending.
class TextLabelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void elision_data();
    void elision();
    void emptyTextShowsNothing();
    void resizeRedecides();
    void filterSeesShortenedText();
    void filterWaitsForRepaint();
    void keepsFullTextForSizeHint();
    void textColorTouchesTextRoleOnly();

    void firstFontAfterFirstLoopPass();
    void followsSystemFontSize();
    void ownSettingsKeys_data();
    void ownSettingsKeys();
    void explicitSizeSurvivesDesktopChanges();
    void unusableSystemSize_data();
    void unusableSystemSize();

private:
    // Paints the label now and returns what its inner label shows.
    QLabel *paint(int width);
    int textWidth(const QString &text) const;

    // Owns the window and, through Qt's parent-child link, the label in it.
    std::unique_ptr<QWidget> m_window;
    // Not owned here: it dies with m_window, so it is valid only between init() and cleanup().
    TextLabel *m_label = nullptr;
};

// Marks the row whose width is half the text's, known only once a label exists.
static constexpr int HalfWidth = -100000;
static const QString LongText = QStringLiteral("非应急场景，不建议修改指向 and some more words");

void TextLabelTest::init()
{
    // Set before the label exists, since an earlier row may have left 12, zero or a negative size
    // behind.
    setSystemFontSize(11.0);
    m_window = std::make_unique<QWidget>();
    m_window->resize(600, 80);
    m_label = new TextLabel(m_window.get());
    m_window->show();
    // repaint() does nothing on a hidden widget, so paint() depends on the window being shown
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TextLabelTest::cleanup()
{
    m_window.reset();
}

// The width is set before repaint(), which paints before it returns, so the shown text already
// fits the new width when the caller looks. The returned label is a child of m_label and must not
// be deleted.
QLabel *TextLabelTest::paint(int width)
{
    m_label->setGeometry(0, 0, width, 30);
    m_label->repaint();
    return m_label->findChild<QLabel *>();
}

// Measures with the inner label's font, the one the text is drawn in, as it is at the time of the
// call. Measure and paint without an event loop pass between them, or a pending font change could
// make the width stale.
int TextLabelTest::textWidth(const QString &text) const
{
    return QFontMetrics(m_label->findChild<QLabel *>()->font()).horizontalAdvance(text);
}

void TextLabelTest::elision_data()
{
    QTest::addColumn<int>("extraWidth");
    QTest::addColumn<bool>("shortened");

    // The boundary is the text's own width: if it measures 300 pixels, a label of 300 shows it
    // whole and one of 299 shortens it.
    QTest::newRow("much wider") << 40 << false;
    QTest::newRow("exactly as wide") << 0 << false;
    QTest::newRow("one pixel too narrow") << -1 << true;
    QTest::newRow("half as wide") << HalfWidth << true;
}

void TextLabelTest::elision()
{
    QFETCH(int, extraWidth);
    QFETCH(bool, shortened);

    m_label->setText(LongText);
    const int full = textWidth(LongText);
    const int width = extraWidth == HalfWidth ? full / 2 : full + extraWidth;
    QLabel *inner = paint(width);

    QCOMPARE(inner->width(), width);
    if (shortened) {
        QVERIFY(inner->text() != LongText);
        QVERIFY(inner->text().endsWith(QChar(0x2026)));
        // Dropping the final ellipsis must leave a plain prefix of the text, which proves that it
        // was cut at the end and not in the middle.
        QVERIFY(LongText.startsWith(inner->text().chopped(1)));
        QVERIFY(textWidth(inner->text()) <= width);
        QCOMPARE(inner->toolTip(), LongText);
    } else {
        QCOMPARE(inner->text(), LongText);
        QCOMPARE(inner->toolTip(), QString());
    }
}

void TextLabelTest::emptyTextShowsNothing()
{
    m_label->setText(LongText);
    // Paints a shortened text first, so that there are an ellipsis and a tooltip for the empty
    // text to clear.
    paint(20);
    m_label->setText(QString());
    QLabel *inner = paint(20);
    QCOMPARE(inner->text(), QString());
    QCOMPARE(inner->toolTip(), QString());
}

void TextLabelTest::resizeRedecides()
{
    m_label->setText(LongText);
    const int full = textWidth(LongText);

    QLabel *inner = paint(full + 10);
    QCOMPARE(inner->text(), LongText);

    // The same inner pointer is read after each repaint, so this also relies on the label keeping
    // one inner label throughout.
    paint(full / 3);
    QVERIFY(inner->text().endsWith(QChar(0x2026)));
    QCOMPARE(inner->toolTip(), LongText);

    paint(full);
    QCOMPARE(inner->text(), LongText);
    QCOMPARE(inner->toolTip(), QString());
}

void TextLabelTest::filterSeesShortenedText()
{
    // Shared with the filter, which the label keeps (and may call) after this function.
    auto seen = std::make_shared<QStringList>();
    m_label->setTextFilter([seen](QString text) -> QString {
        *seen << text;
        return text + QStringLiteral(" [x]");
    });
    m_label->setText(LongText);
    QLabel *inner = paint(textWidth(LongText) / 2);

    QVERIFY(!seen->isEmpty());
    // Only the last call is compared, as the filter may run more than once. Its input already ends
    // in the ellipsis, so filtering comes after shortening.
    QVERIFY(seen->last().endsWith(QChar(0x2026)));
    QCOMPARE(inner->text(), seen->last() + QStringLiteral(" [x]"));
    // The filtered text is shown as it comes, wider than the label or not,
    // and the tooltip keeps the unfiltered text.
    QCOMPARE(inner->toolTip(), LongText);
}

void TextLabelTest::filterWaitsForRepaint()
{
    m_label->setText(QStringLiteral("short"));
    QLabel *inner = paint(200);
    QCOMPARE(inner->text(), QStringLiteral("short"));

    m_label->setTextFilter([](QString text) { return text.toUpper(); });
    // Still the old text: setting a filter alone does not touch what is shown.
    QCOMPARE(inner->text(), QStringLiteral("short"));
    m_label->repaint();
    QCOMPARE(inner->text(), QStringLiteral("SHORT"));

    // An empty function removes the filter, and the next repaint brings the original text back.
    m_label->setTextFilter({});
    m_label->repaint();
    QCOMPARE(inner->text(), QStringLiteral("short"));
}

void TextLabelTest::keepsFullTextForSizeHint()
{
    m_label->setText(LongText);
    paint(30);
    // The outer label never shows its own text but keeps all of it, so that
    // layouts size it for the whole caption.
    QCOMPARE(m_label->text(), LongText);
    QVERIFY(m_label->sizeHint().width() >= QFontMetrics(m_label->font()).horizontalAdvance(LongText));
}

void TextLabelTest::textColorTouchesTextRoleOnly()
{
    QLabel *inner = m_label->findChild<QLabel *>();
    // Read before the change and used as the reference for both labels, which therefore have to
    // start with the same colour in this role.
    const QColor windowText = inner->palette().color(QPalette::WindowText);
    const QColor red(200, 10, 10);

    m_label->setTextColor(red);

    for (QWidget *widget : {static_cast<QWidget *>(m_label), static_cast<QWidget *>(inner)}) {
        // A palette stores a colour for each group separately, so setting just the current group
        // would fail here.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            QCOMPARE(widget->palette().color(group, QPalette::Text), red);
        }
        QCOMPARE(widget->palette().color(QPalette::WindowText), windowText);
    }
}

static QFont fontOf(QWidget *widget)
{
    return widget->font();
}

void TextLabelTest::firstFontAfterFirstLoopPass()
{
    QWidget parent;
    QFont parentFont;
    parentFont.setPointSizeF(20.0);
    parentFont.setBold(true);
    parent.setFont(parentFont);

    auto *label = new TextLabel(&parent);
    QLabel *inner = label->findChild<QLabel *>();
    // Until the event loop runs, both labels still carry the font inherited from the parent. Its
    // size and weight differ from the label's own, so the later change is visible.
    QCOMPARE(fontOf(label).pointSizeF(), 20.0);
    QCOMPARE(fontOf(inner).pointSizeF(), 20.0);
    QVERIFY(fontOf(label).bold());

    QCoreApplication::processEvents();
    for (QWidget *widget : {static_cast<QWidget *>(label), static_cast<QWidget *>(inner)}) {
        QCOMPARE(fontOf(widget).pointSizeF(), 11.55); // 14 px at 96 dpi, system size 11
        QCOMPARE(fontOf(widget).weight(), int(QFont::Normal));
    }
}

void TextLabelTest::followsSystemFontSize()
{
    QCoreApplication::processEvents();
    QLabel *inner = m_label->findChild<QLabel *>();
    QCOMPARE(fontOf(inner).pointSizeF(), 11.55);

    // The new size must arrive without a further loop pass in this test: 14 px is 10.5 points at
    // system size 10, and 10.5 * 12 / 10 = 12.6.
    setSystemFontSize(12.0);
    QCOMPARE(fontOf(m_label).pointSizeF(), 12.6);
    QCOMPARE(fontOf(inner).pointSizeF(), 12.6);
}

void TextLabelTest::ownSettingsKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("reapplied");

    QTest::newRow("systemFont") << QStringLiteral("systemFont") << true;
    QTest::newRow("system-font") << QStringLiteral("system-font") << true;
    // The size reaches labels through the watcher, not their own settings.
    QTest::newRow("systemFontSize") << QStringLiteral("systemFontSize") << false;
    QTest::newRow("styleName") << QStringLiteral("styleName") << false;
    QTest::newRow("SystemFont") << QStringLiteral("SystemFont") << false;
}

void TextLabelTest::ownSettingsKeys()
{
    QFETCH(QString, key);
    QFETCH(bool, reapplied);

    // Lets the initial font settle first; if it were applied later, it would overwrite the marker
    // and look like a reaction to the key.
    QCoreApplication::processEvents();
    auto *settings = m_label->findChild<QGSettings *>();
    QVERIFY(settings);
    QLabel *inner = m_label->findChild<QLabel *>();
    QFont marker;
    marker.setPointSizeF(30.0);
    m_label->setFont(marker);
    inner->setFont(marker);

    // Emits the signal by hand, with no stored setting changed, so the key name alone decides the
    // outcome. The loop pass after it covers a reaction that is queued.
    QVERIFY(QMetaObject::invokeMethod(settings, "changed", Qt::DirectConnection, Q_ARG(QString, key)));
    QCoreApplication::processEvents();

    const double expected = reapplied ? 11.55 : 30.0;
    QCOMPARE(fontOf(m_label).pointSizeF(), expected);
    QCOMPARE(fontOf(inner).pointSizeF(), expected);
}

void TextLabelTest::explicitSizeSurvivesDesktopChanges()
{
    QCoreApplication::processEvents();
    QLabel *inner = m_label->findChild<QLabel *>();

    // 16 px is 12 points at system size 10, hence 13.2 at size 11 and 14.4 at size 12.
    m_label->setFontSize(16.0, true);
    QCOMPARE(fontOf(inner).pointSizeF(), 13.2);
    QCOMPARE(fontOf(inner).weight(), int(QFont::Bold));

    setSystemFontSize(12.0);
    QCOMPARE(fontOf(m_label).pointSizeF(), 14.4);
    QCOMPARE(fontOf(inner).pointSizeF(), 14.4);
    QCOMPARE(fontOf(inner).weight(), int(QFont::Bold));

    // Reapplying the font must use the stored size and weight; falling back to 14 px would give
    // 12.6 here.
    QVERIFY(QMetaObject::invokeMethod(m_label->findChild<QGSettings *>(), "changed", Qt::DirectConnection,
                                      Q_ARG(QString, QStringLiteral("systemFont"))));
    QCOMPARE(fontOf(inner).pointSizeF(), 14.4);
    QVERIFY(fontOf(inner).bold());
}

void TextLabelTest::unusableSystemSize_data()
{
    QTest::addColumn<double>("size");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative") << -4.0;
}

void TextLabelTest::unusableSystemSize()
{
    QFETCH(double, size);

    {
        // The capture covers just these two calls, so warnings from elsewhere in the test cannot
        // affect the comparison.
        LogCapture log;
        m_label->setFontSize(14.0, true);
        setSystemFontSize(size);
        // No size of zero or less ever reaches a font (Qt would complain).
        QCOMPARE(log.texts(QtWarningMsg), QStringList());
    }

    // The application's own size stays, with the stored weight.
    QLabel *inner = m_label->findChild<QLabel *>();
    // A default-constructed QFont carries the application's font, which gives the expected size
    // without a fixed number.
    QCOMPARE(fontOf(inner).pointSizeF(), QFont().pointSizeF());
    QVERIFY(fontOf(inner).pointSizeF() > 0);
    QVERIFY(fontOf(inner).bold());
}

QTEST_MAIN(TextLabelTest)
#include "tst_textlabel.moc"
