// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// The toolkit's own catalogues travel inside the library; an application
// built on QtSingleApplication finds them as resources.

#include "testmain.h"

#include <kdialog.h>
#include <qtsingleapplication.h>

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

// Checks the compiled-in gui_*.qm resources at two levels: a data-driven test loads a catalogue by
// its path, then another installs the Chinese one and reads a dialog's title bar button names. An
// installed translator applies to the whole application, so that test also takes it out again.
class TranslationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void catalogueLoads_data();
    void catalogueLoads();
    void catalogueTranslatesTitleBar();
};

void TranslationsTest::catalogueLoads_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("available");
    QTest::newRow("zh_CN") << QStringLiteral("zh_CN") << true;
    QTest::newRow("unknown locale") << QStringLiteral("xx_YY") << false;
}

void TranslationsTest::catalogueLoads()
{
    QFETCH(QString, locale);
    QFETCH(bool, available);

    // Spelt the way the tool asks for it.
    const QString path = QLatin1String(":/translations/gui_") + locale + QLatin1String(".qm");
    QCOMPARE(QFile::exists(path), available);
    QTranslator translator;
    // A failed lookup makes QTranslator cut the name at "_" and "." and try again, so false for
    // xx_YY also means that no gui_xx.qm stepped in.
    QCOMPARE(translator.load(path, QString(), QString(), QString()), available);
    QCOMPARE(translator.isEmpty(), !available);
}

void TranslationsTest::catalogueTranslatesTitleBar()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/translations/gui_zh_CN.qm"), QString(), QString(), QString()));
    QVERIFY(QCoreApplication::installTranslator(&translator));

    pova::KDialog dialog;
    QCOMPARE(dialog.minimumButton()->accessibleName(), QStringLiteral("最小化"));
    QCOMPARE(dialog.maximumButton()->accessibleName(), QStringLiteral("最大化"));
    QCOMPARE(dialog.closeButton()->accessibleName(), QStringLiteral("关闭"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.showMaximized();
    // The window system may apply the maximised state later, hence the retry; the same button then
    // changes from 最大化 to 还原.
    QTRY_COMPARE(dialog.maximumButton()->accessibleName(), QStringLiteral("还原"));

    QVERIFY(QCoreApplication::removeTranslator(&translator));
    // A fresh dialog, so the check does not depend on the open one renaming its buttons once the
    // translator is gone.
    pova::KDialog untranslated;
    QCOMPARE(untranslated.closeButton()->accessibleName(), QStringLiteral("Close"));
}

// The catalogues are registered by the application object.
POVA_TEST_MAIN_WITH_APP(TranslationsTest, pova::QtSingleApplication)

#include "tst_pova_translations.moc"
