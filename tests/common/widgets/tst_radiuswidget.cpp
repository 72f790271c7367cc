// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include <zunt/radiuswidget.h>

#include <QApplication>
#include <QImage>
#include <QtTest>

#include <functional>
#include <memory>

using zunt::RadiusWidget;

using Setter = std::function<void(RadiusWidget &)>;
Q_DECLARE_METATYPE(Setter)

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
    void valueThatIsNoRoleIsIgnored_data();
    void valueThatIsNoRoleIsIgnored();
    void propertyDefaults_data();
    void propertyDefaults();
    void propertiesReachSetters_data();
    void propertiesReachSetters();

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

void RadiusWidgetTest::valueThatIsNoRoleIsIgnored_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("NColorRoles") << int(QPalette::NColorRoles);
    // The largest value the enumeration's type holds; a value beyond it
    // could not even be passed without undefined behaviour.
    QTest::newRow("largest the type holds") << 31;
}

// Designer's property editor offers NColorRoles among the roles, and a cast
// can make other values past the last role; none may reach the palette.
void RadiusWidgetTest::valueThatIsNoRoleIsIgnored()
{
    QFETCH(int, value);
    m_panel->setColorRole(QPalette::Highlight);

    m_panel->setColorRole(QPalette::ColorRole(value));
    QCOMPARE(m_panel->colorRole(), QPalette::Highlight);
    m_panel->setProperty("colorRole", value);
    QCOMPARE(m_panel->colorRole(), QPalette::Highlight);
    QCOMPARE(grabPanel().pixelColor(50, 20), QApplication::palette().color(QPalette::Highlight));
}

void RadiusWidgetTest::propertyDefaults_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("radius") << QByteArray("radius") << QVariant(0);
    QTest::newRow("colorRole") << QByteArray("colorRole") << QVariant::fromValue(QPalette::Base);
}

void RadiusWidgetTest::propertyDefaults()
{
    QFETCH(QByteArray, name);
    QFETCH(QVariant, expected);

    QCOMPARE(m_panel->property(name.constData()), expected);
}

// A second panel beside the first gets each value through its setter; both
// must read back and paint the same, and differently from before.
void RadiusWidgetTest::propertiesReachSetters_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<Setter>("setter");

    QTest::newRow("radius") << QByteArray("radius") << QVariant(8) << QVariant(8)
                            << Setter([](RadiusWidget &w) { w.setRadius(8); });
    QTest::newRow("colorRole") << QByteArray("colorRole") << QVariant::fromValue(QPalette::Highlight)
                               << QVariant::fromValue(QPalette::Highlight)
                               << Setter([](RadiusWidget &w) { w.setColorRole(QPalette::Highlight); });
    // Forms write enumerations by their key.
    QTest::newRow("colorRole by key") << QByteArray("colorRole") << QVariant(QStringLiteral("Highlight"))
                                      << QVariant::fromValue(QPalette::Highlight)
                                      << Setter([](RadiusWidget &w) { w.setColorRole(QPalette::Highlight); });
    QTest::newRow("colorRole as a number") << QByteArray("colorRole") << QVariant(int(QPalette::Dark))
                                           << QVariant::fromValue(QPalette::Dark)
                                           << Setter([](RadiusWidget &w) { w.setColorRole(QPalette::Dark); });
}

void RadiusWidgetTest::propertiesReachSetters()
{
    QFETCH(QByteArray, name);
    QFETCH(QVariant, written);
    QFETCH(QVariant, expected);
    QFETCH(Setter, setter);

    auto *other = new RadiusWidget(m_parent.get());
    other->setGeometry(m_panel->geometry());
    other->hide();
    const QImage before = grabPanel();

    QVERIFY(m_panel->setProperty(name.constData(), written));
    setter(*other);
    QCOMPARE(m_panel->property(name.constData()), expected);
    QCOMPARE(other->property(name.constData()), expected);

    const QImage viaProperty = grabPanel();
    m_panel->hide();
    other->show();
    const QImage viaSetter = grabPanel();
    QCOMPARE(viaProperty, viaSetter);
    QVERIFY(viaProperty != before);
}

QTEST_MAIN(RadiusWidgetTest)
#include "tst_radiuswidget.moc"
