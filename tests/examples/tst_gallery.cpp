// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include <gallerynames.h>
#include <gallerywindow.h>

#include <zunt/zunt.h>

#include <QLabel>
#include <QtTest>

#include <desktopsettings.h>

#include <algorithm>
#include <memory>

// The gallery shows each public part of the library, found by the object
// names it gives them.
class GalleryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before every test function and, for data-driven tests, before every
    // row, with cleanup() after each. Each row therefore starts from a fresh window, and no test
    // may rely on what another left behind.
    void init();
    void cleanup();

    // Qt Test pairs this with showsEveryPart() through the _data suffix, so the two must be
    // renamed together.
    void showsEveryPart_data();
    void showsEveryPart();
    void shortenedLabel();
    void panels();
    void scoreFollowsClicks();
    void fontSizeFollowsDesktop();
    void systemVersion_data();
    void systemVersion();

private:
    // Searches the whole object tree below the window. The result is null if no object has that
    // name or if the one that has it is not a T, so callers check it before use.
    template<typename T = QWidget>
    T *part(const char *name) const
    {
        return m_window->findChild<T *>(QLatin1String(name));
    }

    std::unique_ptr<GalleryWindow> m_window;
};

namespace {
zunt::SystemVersionInfo testVersion()
{
    zunt::SystemVersionInfo version;
    version.osVersion = QStringLiteral("2403");
    version.updateVersion = QStringLiteral("2403.1.7");
    version.buildId = QStringLiteral("b-118");
    return version; // no milestone
}
} // namespace

void GalleryTest::init()
{
    // Must come before the window is built, as fontSizeFollowsDesktop() expects to find "11" at
    // its start. It also undoes the 13.5 which that test leaves set.
    setSystemFontSize(11.0);
    m_window = std::make_unique<GalleryWindow>(testVersion());
    m_window->show();
    // Visible regions and mouse clicks are only meaningful once the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void GalleryTest::cleanup()
{
    // Runs after a failed test too, where QVERIFY has returned early, so the window never outlives
    // its test.
    m_window.reset();
}

void GalleryTest::showsEveryPart_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("className");

    QTest::newRow("colour label") << QByteArray(gallery::ColourLabel) << QByteArray("zunt::ZuntLabel");
    QTest::newRow("shortened label") << QByteArray(gallery::ShortenedLabel) << QByteArray("zunt::ZuntLabel");
    QTest::newRow("score") << QByteArray(gallery::Score) << QByteArray("zunt::ScoreWidget");
    QTest::newRow("score value") << QByteArray(gallery::ScoreValue) << QByteArray("QLabel");
    QTest::newRow("font size") << QByteArray(gallery::FontSize) << QByteArray("QLabel");
    QTest::newRow("font size sample") << QByteArray(gallery::FontSizeSample) << QByteArray("zunt::ZuntLabel");
    QTest::newRow("os version") << QByteArray(gallery::OsVersion) << QByteArray("QLabel");
    QTest::newRow("update version") << QByteArray(gallery::UpdateVersion) << QByteArray("QLabel");
    QTest::newRow("milestone") << QByteArray(gallery::Milestone) << QByteArray("QLabel");
    QTest::newRow("build id") << QByteArray(gallery::BuildId) << QByteArray("QLabel");
}

void GalleryTest::showsEveryPart()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, className);

    // Looked up as a plain QWidget, so that a part of the wrong class fails below with both class
    // names in the message rather than as a missing widget.
    QWidget *widget = part(name.constData());
    QVERIFY(widget);
    QCOMPARE(QByteArray(widget->metaObject()->className()), className);
    QVERIFY(widget->isVisible());
    // A widget can count as visible while it is fully covered or clipped away; its visible region
    // is then empty.
    QVERIFY(!widget->visibleRegion().isEmpty());
}

void GalleryTest::shortenedLabel()
{
    auto *label = part<zunt::ZuntLabel>(gallery::ShortenedLabel);
    QVERIFY(label);
    // The inner QLabel holds the text as displayed, while label->text() still returns the full
    // text.
    auto *inner = label->findChild<QLabel *>();
    QVERIFY(inner);
    QCOMPARE(inner->toolTip(), label->text());
    QVERIFY(inner->text().contains(QChar(0x2026)));
    QVERIFY(label->firstNumberColor().isValid());

    // The wide one is whole, with its numbers coloured.
    auto *whole = part<zunt::ZuntLabel>(gallery::ColourLabel);
    QVERIFY(whole);
    QCOMPARE(whole->findChild<QLabel *>()->toolTip(), QString());
    QVERIFY(whole->findChild<QLabel *>()->text().contains(QStringLiteral("<span style=\"color:")));
}

void GalleryTest::panels()
{
    const QList<zunt::RadiusWidget *> panels = m_window->findChildren<zunt::RadiusWidget *>();
    // Without a minimum, an empty list would pass all the checks below.
    QVERIFY(panels.size() >= 3);
    QSet<int> radii;
    QSet<int> roles;
    for (zunt::RadiusWidget *panel : panels) {
        QVERIFY(panel->isVisible());
        QVERIFY(panel->objectName().startsWith(QLatin1String(gallery::PanelPrefix)));
        radii.insert(panel->radius());
        roles.insert(panel->colorRole());
    }
    // A set drops duplicates, so the sizes match only if no two panels share a radius: 8, 8 and 12
    // would give 2 against 3.
    QCOMPARE(radii.size(), int(panels.size()));
    QCOMPARE(roles.size(), int(panels.size()));
}

void GalleryTest::scoreFollowsClicks()
{
    auto *score = part<zunt::ScoreWidget>(gallery::Score);
    auto *value = part<QLabel>(gallery::ScoreValue);
    QVERIFY(score);
    QVERIFY(value);
    QCOMPARE(value->text(), QStringLiteral("Score: 3 of 5"));

    QList<QLabel *> positions = score->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(positions.size(), 5);
    // findChildren() does not promise screen order, so sorting by x makes index 0 the leftmost
    // position.
    std::sort(positions.begin(), positions.end(), [](QLabel *a, QLabel *b) { return a->x() < b->x(); });
    // Index 3 is the fourth position from the left, hence a score of 4.
    QTest::mouseClick(positions.at(3), Qt::LeftButton);
    QCOMPARE(score->score(), 4);
    QTRY_COMPARE(value->text(), QStringLiteral("Score: 4 of 5"));
    // Clicking further left must lower the score as well, here from 4 to 1.
    QTest::mouseClick(positions.at(0), Qt::LeftButton);
    QTRY_COMPARE(value->text(), QStringLiteral("Score: 1 of 5"));
}

void GalleryTest::fontSizeFollowsDesktop()
{
    auto *size = part<QLabel>(gallery::FontSize);
    auto *sample = part<zunt::ZuntLabel>(gallery::FontSizeSample);
    QVERIFY(size);
    QVERIFY(sample);
    QCOMPARE(size->text(), QStringLiteral("11"));
    const double before = sample->font().pointSizeF();

    setSystemFontSize(13.5);
    // Compared without waiting, so the label must already be up to date when setSystemFontSize()
    // returns.
    QCOMPARE(size->text(), QStringLiteral("13.5"));
    QVERIFY(sample->font().pointSizeF() > before);
}

void GalleryTest::systemVersion_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("os version") << QByteArray(gallery::OsVersion) << QStringLiteral("2403");
    QTest::newRow("update version") << QByteArray(gallery::UpdateVersion) << QStringLiteral("2403.1.7");
    // testVersion() leaves the milestone unset, which the window must show as this placeholder and
    // not as a blank label.
    QTest::newRow("milestone, missing") << QByteArray(gallery::Milestone) << QStringLiteral("(none)");
    QTest::newRow("build id") << QByteArray(gallery::BuildId) << QStringLiteral("b-118");
}

void GalleryTest::systemVersion()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, expected);

    auto *label = part<QLabel>(name.constData());
    QVERIFY(label);
    QCOMPARE(label->text(), expected);
}

QTEST_MAIN(GalleryTest)
#include "tst_gallery.moc"
