// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include <zunt/drevagsettings.h>
#include <zunt/radiuswidget.h>
#include <zunt/scorewidget.h>
#include <zunt/zuntlabel.h>

#include "ui_zuntform.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QUiLoader>
#include <QtTest>

#include <memory>

// A program that links the library and uses the Designer plugin as well, as
// a program that loads forms at run time does: the plugin's widgets are the
// program's own types, and follow the program's one watcher, only when the
// plugin and the program share one copy of the library. With a copy each, a
// widget of the plugin has a ZuntLabel::staticMetaObject of its own, which
// qobject_cast and findChild do not take for the program's.
class DesignerLinkedTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void loadedLabelHasTheProgramsType();
    void loadedLabelFollowsTheProgramsWatcher();
    void uicFormBuildsTheLibrarysWidgets();

private:
    std::unique_ptr<QWidget> m_form;
};

void DesignerLinkedTest::initTestCase()
{
    // Only the built plugin: never whatever the machine has in Qt's own
    // plugin folder.
    QUiLoader loader;
    loader.clearPluginPaths();
    loader.addPluginPath(QStringLiteral(ZUNT_DESIGNER_BUILD_DIR));
    QVERIFY(loader.availableWidgets().contains(QLatin1String("zunt::ZuntLabel")));

    QFile form(QStringLiteral(ZUNT_ONE_LABEL_FORM));
    QVERIFY2(form.open(QIODevice::ReadOnly), qPrintable(form.fileName()));
    m_form.reset(loader.load(&form));
    QVERIFY2(m_form, qPrintable(loader.errorString()));
}

void DesignerLinkedTest::cleanupTestCase()
{
    m_form.reset();
}

void DesignerLinkedTest::loadedLabelHasTheProgramsType()
{
    auto *child = m_form->findChild<QWidget *>(QStringLiteral("label"));
    QVERIFY(child);
    // The plugin made a ZuntLabel either way; whose is the question.
    QCOMPARE(child->metaObject()->className(), "zunt::ZuntLabel");
    QVERIFY(child->metaObject() == &zunt::ZuntLabel::staticMetaObject);

    auto *label = qobject_cast<zunt::ZuntLabel *>(child);
    QVERIFY(label);
    QCOMPARE(m_form->findChild<zunt::ZuntLabel *>(), label);
    QCOMPARE(label->text(), QStringLiteral("Total 42 files"));
}

void DesignerLinkedTest::loadedLabelFollowsTheProgramsWatcher()
{
    // Reached as a QLabel, Qt's type, so that this holds apart from the
    // type check above.
    auto *label = m_form->findChild<QLabel *>(QStringLiteral("label"));
    QVERIFY(label);
    QFont outside(QStringLiteral("Monospace"));
    outside.setPointSizeF(37);
    label->setFont(outside);
    QCOMPARE(label->font().pointSizeF(), 37.0);

    // A change announced by the watcher this program reaches makes the label
    // rebuild its font, which replaces one set from outside. A label that
    // followed a watcher of its own copy would not hear it. Emitted here
    // rather than through GSettings, which every copy's watcher would hear.
    zunt::DrevaGsettings *watcher = zunt::DrevaGsettings::getInstance();
    Q_EMIT watcher->fontSizeChange(watcher->getFontSize());
    QVERIFY(label->font().pointSizeF() != 37.0);
}

void DesignerLinkedTest::uicFormBuildsTheLibrarysWidgets()
{
    // uic wrote this form's code from the headers the plugin names,
    // <zunt/zuntlabel.h> and the others, compiled here against the build
    // tree as installed users compile it.
    QWidget form;
    Ui::ZuntForm ui;
    ui.setupUi(&form);
    QVERIFY(ui.label->metaObject() == &zunt::ZuntLabel::staticMetaObject);
    QCOMPARE(ui.label->text(), QStringLiteral("Total 42 files"));
    QCOMPARE(ui.label->fontSize(), 20);
    QVERIFY(ui.label->isBold());
    QCOMPARE(ui.panel->radius(), 12);
    QCOMPARE(ui.score->score(), 2);
}

QTEST_MAIN(DesignerLinkedTest)
#include "tst_designerlinked.moc"
