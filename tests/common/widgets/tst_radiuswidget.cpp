#include <radiuswidget.h>

#include <QApplication>
#include <QImage>
#include <QtTest>

#include <memory>

using zunt::RadiusWidget;

namespace {
const QColor Backdrop(255, 0, 255);
} // namespace

// The panel sits on a parent that paints a known backdrop, so that what the
// panel leaves untouched can be told from what it paints.
class RadiusWidgetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void plainRectangleByDefault();
    void roundedCorners();
    void ownAndParentPaletteIgnored();
    void colorRoleAndApplicationPalette();

private:
    QImage grabPanel() const { return m_parent->grab(QRect(m_panel->pos(), m_panel->size())).toImage(); }

    std::unique_ptr<QWidget> m_parent;
    RadiusWidget *m_panel = nullptr;
    QPalette m_appPalette;
};

void RadiusWidgetTest::init()
{
    m_appPalette = QApplication::palette();
    m_parent = std::make_unique<QWidget>();
    m_parent->resize(140, 80);
    QPalette backdrop = m_parent->palette();
    backdrop.setColor(QPalette::Window, Backdrop);
    m_parent->setPalette(backdrop);
    m_parent->setAutoFillBackground(true);
    m_panel = new RadiusWidget(m_parent.get());
    m_panel->setGeometry(20, 20, 100, 40);
}

void RadiusWidgetTest::cleanup()
{
    m_parent.reset();
    QApplication::setPalette(m_appPalette);
}

void RadiusWidgetTest::plainRectangleByDefault()
{
    const QImage image = grabPanel();
    const QColor base = QApplication::palette().color(QPalette::Base);
    QVERIFY(base != Backdrop);
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y)
            QCOMPARE(image.pixelColor(x, y), base);
    }
}

void RadiusWidgetTest::roundedCorners()
{
    m_panel->setRadius(8);
    const QImage image = grabPanel();
    const QColor base = QApplication::palette().color(QPalette::Base);

    // Outside each corner's arc the backdrop shows.
    for (const QPoint &corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 39), QPoint(99, 39)})
        QCOMPARE(image.pixelColor(corner), Backdrop);
    // Inside, and along the straight edges, the fill.
    for (const QPoint &inside : {QPoint(50, 20), QPoint(8, 0), QPoint(0, 20), QPoint(99, 20), QPoint(50, 39)})
        QCOMPARE(image.pixelColor(inside), base);
    // The arc is antialiased: on the way in from a corner some pixels blend.
    int blended = 0;
    for (int i = 0; i < 8; ++i) {
        const QColor c = image.pixelColor(i, i);
        if (c != Backdrop && c != base)
            ++blended;
    }
    QVERIFY(blended > 0);
}

void RadiusWidgetTest::ownAndParentPaletteIgnored()
{
    QPalette other = m_panel->palette();
    other.setColor(QPalette::Base, QColor(1, 2, 3));
    m_panel->setPalette(other);
    QPalette parentPalette = m_parent->palette();
    parentPalette.setColor(QPalette::Base, QColor(4, 5, 6));
    m_parent->setPalette(parentPalette);

    const QImage image = grabPanel();
    QCOMPARE(image.pixelColor(50, 20), QApplication::palette().color(QPalette::Base));
}

void RadiusWidgetTest::colorRoleAndApplicationPalette()
{
    m_panel->setColorRole(QPalette::Highlight);
    QCOMPARE(grabPanel().pixelColor(50, 20), QApplication::palette().color(QPalette::Highlight));

    // A theme change shows at the next paint.
    QPalette theme = QApplication::palette();
    theme.setColor(QPalette::Highlight, QColor(10, 200, 30));
    QApplication::setPalette(theme);
    QCOMPARE(grabPanel().pixelColor(50, 20), QColor(10, 200, 30));
}

QTEST_MAIN(RadiusWidgetTest)
#include "tst_radiuswidget.moc"
