// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include <textlabel.h>

#include <zunt/drevagsettings.h>
#include <timelimit.h>

#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

// The desktop's settings changed by another process, as a user's settings
// panel would: the change must reach the running program's watcher and labels.
class DesktopFontTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void changeFromAnotherProcess_data();
    void changeFromAnotherProcess();

private:
    bool gsettingsSet(const QString &key, const QString &value);
    bool setFontSize(const QString &value);
};

bool DesktopFontTest::gsettingsSet(const QString &key, const QString &value)
{
    QProcess gsettings;
    return testsupport::runWithTimeLimit(gsettings, QStringLiteral("gsettings"),
                                         {QStringLiteral("set"), QStringLiteral("org.dreva.style"), key, value}, 10000)
        && gsettings.exitStatus() == QProcess::NormalExit
        && gsettings.exitCode() == 0;
}

// Sets the desktop's font size from another process, unless it is that
// already, and waits until this process's watcher has it.
bool DesktopFontTest::setFontSize(const QString &value)
{
    zunt::DrevaGsettings *watcher = zunt::DrevaGsettings::getInstance();
    if (watcher->getFontSize().toDouble() == value.toDouble())
        return true;
    QSignalSpy spy(watcher, &zunt::DrevaGsettings::fontSizeChange);
    return gsettingsSet(QStringLiteral("system-font-size"), value) && spy.wait(5000)
        && watcher->getFontSize().toDouble() == value.toDouble();
}

void DesktopFontTest::initTestCase()
{
    QCOMPARE(qgetenv("GSETTINGS_BACKEND"), QByteArrayLiteral("keyfile"));
    QVERIFY(!qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"));
}

void DesktopFontTest::changeFromAnotherProcess_data()
{
    // Each row starts from its own size, whatever an earlier row or run
    // left in the key file.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("value");
    QTest::addColumn<double>("points");

    QTest::newRow("13") << QStringLiteral("10") << QStringLiteral("13") << 13.65;
    QTest::newRow("9.5") << QStringLiteral("13") << QStringLiteral("9.5") << 9.975;
    QTest::newRow("10") << QStringLiteral("9.5") << QStringLiteral("10") << 10.5;
}

void DesktopFontTest::changeFromAnotherProcess()
{
    QFETCH(QString, from);
    QFETCH(QString, value);
    QFETCH(double, points);
    QVERIFY(from.toDouble() != value.toDouble());
    QVERIFY2(setFontSize(from), qPrintable(from));

    QWidget window;
    auto *label = new ubex_tool::TextLabel(&window);
    label->setText(QStringLiteral("园区切换"));
    window.show();
    QCoreApplication::processEvents();

    QSignalSpy spy(zunt::DrevaGsettings::getInstance(), &zunt::DrevaGsettings::fontSizeChange);
    QVERIFY(gsettingsSet(QStringLiteral("system-font-size"), value));
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.last().at(0).toDouble(), value.toDouble());

    QLabel *inner = label->findChild<QLabel *>();
    QVERIFY(qFuzzyCompare(inner->font().pointSizeF(), points));
    QVERIFY(qFuzzyCompare(label->font().pointSizeF(), points));
}

QTEST_MAIN(DesktopFontTest)
#include "tst_desktopfont.moc"
