// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include <QLabel>
#include <QMetaProperty>
#include <QPluginLoader>
#include <QUiLoader>
#include <QtTest>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <algorithm>
#include <memory>

// The built plugin as Designer and form loaders meet it: the library's
// widgets are only reached through the plugin's interfaces and QObject's
// property system, never through the library's own headers.
class DesignerPluginTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, so the plugin and the loaded form are shared by the tests below. If it fails,
    // QtTest runs none of them.
    void initTestCase();
    void cleanupTestCase();

    // Shares its name with the private lookup helper. QtTest calls only private slots without
    // arguments, so the helper is not taken for a test.
    void widgetInterface_data();
    void widgetInterface();
    void propertiesEditable_data();
    void propertiesEditable();
    void formProperties_data();
    void formProperties();
    void formPaintsPanel();
    void formPaintsScore();
    void formPaintsLabel();
    // QtTest runs slots in the order they are declared, so a test added after this one would meet
    // an initialised score plugin.
    void sampleImagesOnlyInDesigner();

private:
    QDesignerCustomWidgetInterface *widgetInterface(const QString &className) const;
    QWidget *formChild(const char *name) const;

    QPluginLoader m_loader;
    // Points into the plugin's root object, which belongs to the loaded library, so it must not be
    // deleted here.
    QDesignerCustomWidgetCollectionInterface *m_collection = nullptr;
    // The form is loaded without a parent, which makes this its only owner. Tests should leave it
    // as they found it, as later ones read the same widgets.
    std::unique_ptr<QWidget> m_form;
};

void DesignerPluginTest::initTestCase()
{
    // The macro must expand to a string literal, as QStringLiteral accepts nothing else; the build
    // has to define it, and ZUNT_FORM likewise.
    m_loader.setFileName(QStringLiteral(ZUNT_DESIGNER_PLUGIN));
    QVERIFY2(m_loader.load(), qPrintable(m_loader.errorString()));
    // Both a missing instance and one without the collection interface give null here, so the
    // single check below covers the two cases.
    m_collection = qobject_cast<QDesignerCustomWidgetCollectionInterface *>(m_loader.instance());
    QVERIFY(m_collection);

    // Only the built plugin: never whatever the machine has in Qt's own
    // plugin folder.
    QUiLoader loader;
    loader.clearPluginPaths();
    // The loader searches directories, so the plugin's file name is cut off and its folder passed.
    loader.addPluginPath(QFileInfo(QStringLiteral(ZUNT_DESIGNER_PLUGIN)).absolutePath());
    const QStringList available = loader.availableWidgets();
    // Checked before loading the form, so that a class the loader cannot find is reported by name.
    for (const char *name : {"zunt::ZuntLabel", "zunt::RadiusWidget", "zunt::ScoreWidget"})
        QVERIFY2(available.contains(QLatin1String(name)), name);

    QFile form(QStringLiteral(ZUNT_FORM));
    QVERIFY2(form.open(QIODevice::ReadOnly), qPrintable(form.fileName()));
    // load() returns null on failure, and the loader's error text then becomes the failure
    // message. The finished form does not depend on the local loader, which goes away when this
    // function returns.
    m_form.reset(loader.load(&form));
    QVERIFY2(m_form, qPrintable(loader.errorString()));
    m_form->show();
    // The painting tests need a form that has been laid out and shown, with its children at their
    // final geometry.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void DesignerPluginTest::cleanupTestCase()
{
    // QtTest calls this even when initTestCase failed; resetting an empty pointer does nothing.
    m_form.reset();
}

QDesignerCustomWidgetInterface *DesignerPluginTest::widgetInterface(const QString &className) const
{
    // Held in a local so that begin() and end() belong to the same list; calling customWidgets()
    // for each could yield iterators of two different copies.
    const QList<QDesignerCustomWidgetInterface *> widgets = m_collection->customWidgets();
    // Compares the full class name, so the namespace is part of the key: "ZuntLabel" alone finds
    // nothing and the result is null.
    const auto found = std::find_if(widgets.begin(), widgets.end(),
                                    [&](QDesignerCustomWidgetInterface *w) { return w->name() == className; });
    return found == widgets.end() ? nullptr : *found;
}

QWidget *DesignerPluginTest::formChild(const char *name) const
{
    // Searches the form recursively by the object name given in the form file. It returns null if
    // the name is absent, which each caller turns into a test failure.
    return m_form->findChild<QWidget *>(QLatin1String(name));
}

void DesignerPluginTest::widgetInterface_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("includeFile");
    QTest::addColumn<QString>("baseClass");

    QTest::newRow("label") << QStringLiteral("zunt::ZuntLabel") << QStringLiteral("zunt/zuntlabel.h")
                           << QStringLiteral("QLabel");
    QTest::newRow("panel") << QStringLiteral("zunt::RadiusWidget") << QStringLiteral("zunt/radiuswidget.h")
                           << QStringLiteral("QWidget");
    QTest::newRow("score") << QStringLiteral("zunt::ScoreWidget") << QStringLiteral("zunt/scorewidget.h")
                           << QStringLiteral("QWidget");
}

void DesignerPluginTest::widgetInterface()
{
    QFETCH(QString, className);
    QFETCH(QString, includeFile);
    QFETCH(QString, baseClass);

    // An exact count, so a widget added to the plugin must be entered here and should get a row in
    // the table above.
    QCOMPARE(m_collection->customWidgets().size(), 3);
    QDesignerCustomWidgetInterface *widget = widgetInterface(className);
    QVERIFY(widget);
    QCOMPARE(widget->group(), QStringLiteral("zunt"));
    QCOMPARE(widget->includeFile(), includeFile);
    QVERIFY(!widget->icon().isNull());
    // An icon made from a missing file is not null itself, but it yields a null pixmap; only this
    // check shows that the image can be loaded.
    QVERIFY(!widget->icon().pixmap(22, 22).isNull());
    QVERIFY(!widget->toolTip().isEmpty());
    // The longer text must say more than the tool tip, so neither leaving it empty nor repeating
    // the tool tip passes.
    QVERIFY(widget->whatsThis().size() > widget->toolTip().size());
    QVERIFY(!widget->isContainer());
    // What a drop from the widget box inserts is a form of that class.
    QVERIFY2(widget->domXml().contains(QStringLiteral("class=\"%1\"").arg(className)), qPrintable(widget->domXml()));

    // Owns the created widget and deletes it at the end of the test, which is why the parent check
    // below matters.
    QWidget parent;
    QWidget *created = widget->createWidget(&parent);
    QVERIFY(created);
    QCOMPARE(created->parent(), &parent);
    QCOMPARE(QString::fromLatin1(created->metaObject()->className()), className);
    // superClass() gives the nearest base known to the meta-object system, so a Q_OBJECT class put
    // between the widget and this base would fail here.
    QCOMPARE(QString::fromLatin1(created->metaObject()->superClass()->className()), baseClass);
}

void DesignerPluginTest::propertiesEditable_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QByteArray>("property");
    // Holds the exact meta-type id, or -1 for enumeration and flag properties, which are checked
    // by their keys instead.
    QTest::addColumn<int>("type");

    const QString label = QStringLiteral("zunt::ZuntLabel");
    QTest::newRow("label text") << label << QByteArray("text") << int(QMetaType::QString);
    QTest::newRow("label bold") << label << QByteArray("bold") << int(QMetaType::Bool);
    QTest::newRow("label fontSize") << label << QByteArray("fontSize") << int(QMetaType::Int);
    QTest::newRow("label firstNumberColor") << label << QByteArray("firstNumberColor") << int(QMetaType::QColor);
    QTest::newRow("label secondNumberColor") << label << QByteArray("secondNumberColor") << int(QMetaType::QColor);
    QTest::newRow("label thirdNumberColor") << label << QByteArray("thirdNumberColor") << int(QMetaType::QColor);
    // Designer's property editor has a field for double, none for float.
    QTest::newRow("label textAlpha") << label << QByteArray("textAlpha") << int(QMetaType::Double);
    QTest::newRow("label alignment") << label << QByteArray("alignment") << -1;
    const QString panel = QStringLiteral("zunt::RadiusWidget");
    QTest::newRow("panel radius") << panel << QByteArray("radius") << int(QMetaType::Int);
    QTest::newRow("panel colorRole") << panel << QByteArray("colorRole") << -1;
    const QString score = QStringLiteral("zunt::ScoreWidget");
    QTest::newRow("score score") << score << QByteArray("score") << int(QMetaType::Int);
    // QImage has no editor in Designer, QPixmap has.
    QTest::newRow("score filledImage") << score << QByteArray("filledImage") << int(QMetaType::QPixmap);
    QTest::newRow("score emptyImage") << score << QByteArray("emptyImage") << int(QMetaType::QPixmap);
}

// What Designer's property sheet needs of a property to offer it: declared
// by the widget's own class, designable and writable; enumerations with
// their keys, so the editor can list them.
void DesignerPluginTest::propertiesEditable()
{
    QFETCH(QString, className);
    QFETCH(QByteArray, property);
    QFETCH(int, type);

    QWidget parent;
    QWidget *widget = widgetInterface(className)->createWidget(&parent);
    const QMetaObject *meta = widget->metaObject();
    const int index = meta->indexOfProperty(property.constData());
    // propertyOffset() is the index of the first property declared by the class itself. The
    // comparison therefore rejects both an unknown name, which gives -1, and an inherited
    // property: QLabel's own text and alignment would not do for the label.
    QVERIFY(index >= meta->propertyOffset());
    const QMetaProperty metaProperty = meta->property(index);
    QVERIFY(metaProperty.isWritable());
    QVERIFY(metaProperty.isDesignable());
    // Rows with a plain type end here; only alignment and colorRole go on to the enumeration
    // checks.
    if (type >= 0) {
        QCOMPARE(metaProperty.userType(), type);
        return;
    }
    QVERIFY(metaProperty.isEnumType());
    const QMetaEnum enumerator = metaProperty.enumerator();
    QVERIFY(enumerator.isValid());
    // The other branch takes it for granted that the property is a QPalette role, so another row
    // with type -1 would need a branch of its own.
    if (property == "alignment") {
        // Alignment combines a horizontal and a vertical value, so it must be registered as a flag
        // type and not as a plain enumeration.
        QVERIFY(enumerator.isFlag());
        QCOMPARE(enumerator.keyToValue("AlignRight"), int(Qt::AlignRight));
    } else {
        QCOMPARE(QByteArray(enumerator.scope()), QByteArray("QPalette"));
        QCOMPARE(enumerator.keyToValue("Highlight"), int(QPalette::Highlight));
        // Looks up the opposite way, from value to key, which is what writing the choice as text
        // relies on.
        QCOMPARE(QByteArray(enumerator.valueToKey(QPalette::Base)), QByteArray("Base"));
    }
}

void DesignerPluginTest::formProperties_data()
{
    QTest::addColumn<QByteArray>("child");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("expected");

    // The expected values repeat what the form file sets, so the form and this table have to be
    // changed together.
    QTest::newRow("label text") << QByteArray("label") << QByteArray("text") << QVariant(QStringLiteral("Total 42 files"));
    QTest::newRow("label alignment") << QByteArray("label") << QByteArray("alignment")
                                     << QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    QTest::newRow("label bold") << QByteArray("label") << QByteArray("bold") << QVariant(true);
    QTest::newRow("label fontSize") << QByteArray("label") << QByteArray("fontSize") << QVariant(20);
    QTest::newRow("label firstNumberColor") << QByteArray("label") << QByteArray("firstNumberColor")
                                            << QVariant(QColor(255, 0, 0));
    // The form leaves this colour out, so loading must keep the property's default, an invalid
    // colour.
    QTest::newRow("label secondNumberColor unset") << QByteArray("label") << QByteArray("secondNumberColor")
                                                   << QVariant(QColor());
    QTest::newRow("label textAlpha") << QByteArray("label") << QByteArray("textAlpha") << QVariant(0.5);
    QTest::newRow("panel radius") << QByteArray("panel") << QByteArray("radius") << QVariant(12);
    // Wrapped as the enumeration type, so that the value read from the property is compared with
    // one of the same kind.
    QTest::newRow("panel colorRole") << QByteArray("panel") << QByteArray("colorRole")
                                     << QVariant::fromValue(QPalette::Highlight);
    // The form sets the score before the images; setting them keeps it.
    QTest::newRow("score score") << QByteArray("score") << QByteArray("score") << QVariant(2);
}

void DesignerPluginTest::formProperties()
{
    QFETCH(QByteArray, child);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, expected);

    QWidget *widget = formChild(child.constData());
    // Without this check a renamed child would crash the run instead of failing its row.
    QVERIFY(widget);
    QCOMPARE(widget->property(property.constData()), expected);
}

void DesignerPluginTest::formPaintsPanel()
{
    QWidget *panel = formChild("panel");
    QVERIFY(panel);
    // Grabbed from the form and not from the panel, so that the corners show what the form paints
    // behind them. The rectangle is in the form's coordinates, which holds as long as the panel is
    // its direct child.
    const QImage image = m_form->grab(panel->geometry()).toImage();
    const QColor highlight = QGuiApplication::palette().color(QPalette::Highlight);
    // If the two colours were equal, the checks of filled and unfilled pixels could not tell them
    // apart.
    QVERIFY(highlight != m_form->palette().color(QPalette::Window));
    QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), highlight);
    // Straight edges filled, the corner outside the 12 px arc left to the form.
    QCOMPARE(image.pixelColor(image.width() / 2, 0), highlight);
    // With a 12 px radius the centre of the corner pixel lies 11.5 px from the arc's centre on
    // both axes, about 16.3 px away in all. It is well outside the arc, so no smoothed edge colour
    // reaches it.
    for (const QPoint &corner : {QPoint(0, 0), QPoint(image.width() - 1, image.height() - 1)})
        QCOMPARE(image.pixelColor(corner), m_form->palette().color(QPalette::Window));
}

void DesignerPluginTest::formPaintsScore()
{
    QWidget *score = formChild("score");
    QVERIFY(score);
    QList<QLabel *> positions = score->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(positions.size(), 5);
    // findChildren does not promise left-to-right order, and the pattern below is read by position
    // on screen.
    std::sort(positions.begin(), positions.end(), [](QLabel *a, QLabel *b) { return a->x() < b->x(); });

    const QImage image = score->grab().toImage();
    QString shown;
    for (QLabel *position : positions) {
        // Samples a point 8 px in from the left edge of each position and 8 px below the widget's
        // top, which has to fall inside the image shown there.
        const QColor c = image.pixelColor(position->x() + 8, 8);
        // Pure red counts as filled, pure blue as empty and anything else as '?', so a failure
        // prints the whole row and shows which position is wrong.
        shown += c == QColor(255, 0, 0) ? QLatin1Char('F') : c == QColor(0, 0, 255) ? QLatin1Char('E') : QLatin1Char('?');
    }
    // A score of 2 out of five positions gives two filled ones from the left, then three empty
    // ones.
    QCOMPARE(shown, QStringLiteral("FFEEE"));
}

void DesignerPluginTest::formPaintsLabel()
{
    QWidget *label = formChild("label");
    QVERIFY(label);
    const QImage image = label->grab().toImage();

    // Red only in the number, which the right alignment puts in the right
    // half; the rest of the text is drawn in a half-transparent window-text
    // colour.
    int red = 0;
    // Starts past the last column so that the first red pixel always replaces it.
    int leftmostRed = image.width();
    int other = 0;
    // Right-aligned text leaves the top left corner free, so this pixel gives the plain
    // background.
    const QColor background = image.pixelColor(0, 0);
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // The limits accept nearly pure red and leave out the blended edges of the digits,
            // which fall into the other count.
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) {
                ++red;
                leftmostRed = std::min(leftmostRed, x);
            } else if (c != background) {
                ++other;
            }
        }
    }
    // This has to come before the position check: with no red at all leftmostRed would still equal
    // the image width and pass as being in the right half.
    QVERIFY(red > 20);
    QVERIFY(other > 20);
    QVERIFY2(leftmostRed > image.width() / 2, qPrintable(QString::number(leftmostRed)));
}

// Designer initialises its plugins, form loaders do not: only there does a
// new score widget show sample images, so a loaded form shows what the
// compiled one does. Last, as it initialises the plugin for good.
void DesignerPluginTest::sampleImagesOnlyInDesigner()
{
    QDesignerCustomWidgetInterface *score = widgetInterface(QStringLiteral("zunt::ScoreWidget"));
    QVERIFY(score);
    // Guards the precondition of the first half: neither loading the form nor creating widgets in
    // earlier tests may have initialised the plugin.
    QVERIFY(!score->isInitialized());
    QWidget parent;
    QWidget *loaded = score->createWidget(&parent);
    QVERIFY(loaded->property("filledImage").value<QPixmap>().isNull());
    QVERIFY(loaded->property("emptyImage").value<QPixmap>().isNull());

    // Called without a form editor, so initialisation must work with a null one.
    score->initialize(nullptr);
    QVERIFY(score->isInitialized());
    // Created by the same interface as the first widget, so the images can only come from the
    // initialisation in between. The parent on the stack deletes both.
    QWidget *inDesigner = score->createWidget(&parent);
    QCOMPARE(inDesigner->property("filledImage").value<QPixmap>().size(), QSize(16, 16));
    QCOMPARE(inDesigner->property("emptyImage").value<QPixmap>().size(), QSize(16, 16));
    // Five is also the number of positions that formPaintsScore counts, so the sample widget
    // appears completely filled.
    QCOMPARE(inDesigner->property("score").toInt(), 5);
}

QTEST_MAIN(DesignerPluginTest)
#include "tst_designerplugin.moc"
