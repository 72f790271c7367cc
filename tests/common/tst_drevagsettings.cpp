// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include <zunt/drevagsettings.h>

#include <QGSettings>
#include <QList>
#include <QMutex>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>

using zunt::DrevaGsettings;

namespace {
const QByteArray SchemaId = QByteArrayLiteral("org.dreva.style");

// Which desktop this run stands for, set by the suite: "full" (the schema
// with its font size), "nokey" (the schema without it) or "none".
QString expectedSchema()
{
    return QString::fromLatin1(qgetenv("UBEX_EXPECT_SCHEMA"));
}

DrevaGsettings *s_instanceBeforeApp = nullptr;

// A system font other than the one set now, so that setting it is a change.
QString otherFont(const QGSettings &settings)
{
    const QString font = QStringLiteral("Other Sans");
    return settings.get(QStringLiteral("systemFont")).toString() == font ? QStringLiteral("Another Sans") : font;
}
} // namespace

class DrevaGsettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sameInstanceAlways();
    void fontSizeChanges_data();
    void fontSizeChanges();
    void otherKeysEmitNothing();
    void missingValueIsEmptyText();
    void deliversOnTheMainThread();

private:
    bool hasFontSize() const { return expectedSchema() == QLatin1String("full"); }
    std::unique_ptr<QGSettings> writer() const { return std::make_unique<QGSettings>(SchemaId); }
};

void DrevaGsettingsTest::initTestCase()
{
    const QString schema = expectedSchema();
    QVERIFY2(schema == QLatin1String("full") || schema == QLatin1String("nokey") || schema == QLatin1String("none"),
             "UBEX_EXPECT_SCHEMA must say which schema the suite installed");
    // The run must really stand for that desktop.
    QCOMPARE(QGSettings::isSchemaInstalled(SchemaId), schema != QLatin1String("none"));
}

void DrevaGsettingsTest::sameInstanceAlways()
{
    QVERIFY(s_instanceBeforeApp);
    QCOMPARE(DrevaGsettings::getInstance(), s_instanceBeforeApp);
    QCOMPARE(DrevaGsettings::getInstance(), DrevaGsettings::getInstance());
    QCOMPARE(DrevaGsettings::getInstance()->metaObject()->className(), "zunt::DrevaGsettings");
    QCOMPARE(DrevaGsettings::getInstance()->thread(), QCoreApplication::instance()->thread());
}

void DrevaGsettingsTest::fontSizeChanges_data()
{
    QTest::addColumn<double>("size");

    QTest::newRow("12") << 12.0;
    QTest::newRow("10.5") << 10.5;
    QTest::newRow("negative") << -3.0;
    QTest::newRow("zero") << 0.0;
    QTest::newRow("back to 11") << 11.0;
}

void DrevaGsettingsTest::fontSizeChanges()
{
    if (!hasFontSize()) {
        // Nothing to change: the watcher stays silent whatever happens.
        QSignalSpy spy(DrevaGsettings::getInstance(), &DrevaGsettings::fontSizeChange);
        if (QGSettings::isSchemaInstalled(SchemaId)) {
            auto settings = writer();
            QSignalSpy seen(settings.get(), &QGSettings::changed);
            settings->set(QStringLiteral("systemFont"), otherFont(*settings));
            // The change went round: this later watcher of the schema is
            // told after the process-wide one.
            QTRY_COMPARE(seen.count(), 1);
        }
        QCOMPARE(spy.count(), 0);
        return;
    }

    QFETCH(double, size);
    auto settings = writer();
    if (settings->get(QStringLiteral("systemFontSize")).toDouble() == size) {
        // Setting the same value again is no change; move away first.
        QSignalSpy moved(DrevaGsettings::getInstance(), &DrevaGsettings::fontSizeChange);
        settings->set(QStringLiteral("systemFontSize"), size + 1.0);
        QVERIFY(moved.wait(2000));
    }

    QSignalSpy spy(DrevaGsettings::getInstance(), &DrevaGsettings::fontSizeChange);
    QSignalSpy seen(settings.get(), &QGSettings::changed);
    QVariant seenRightAfter;
    // The connection goes with this row's scope however the row ends: a
    // failed check returns early, and a handler left connected would write
    // to this row's dead stack at the next test's change.
    QObject scope;
    connect(DrevaGsettings::getInstance(), &DrevaGsettings::fontSizeChange, &scope,
            [&] { seenRightAfter = DrevaGsettings::getInstance()->getFontSize(); });
    settings->set(QStringLiteral("systemFontSize"), size);

    QVERIFY(spy.wait(2000));
    // Once the writer, a later watcher of the schema, has been told too,
    // the process-wide watcher has said all it says about this change.
    QTRY_COMPARE(seen.count(), 1);
    QCOMPARE(spy.count(), 1);
    const QVariant carried = spy.at(0).at(0);
    QCOMPARE(carried.toDouble(), size);
    QCOMPARE(carried, seenRightAfter);
    QCOMPARE(DrevaGsettings::getInstance()->getFontSize().toDouble(), size);
}

void DrevaGsettingsTest::otherKeysEmitNothing()
{
    if (expectedSchema() == QLatin1String("none"))
        QVERIFY(!QGSettings::isSchemaInstalled(SchemaId));

    QSignalSpy spy(DrevaGsettings::getInstance(), &DrevaGsettings::fontSizeChange);
    if (QGSettings::isSchemaInstalled(SchemaId)) {
        auto settings = writer();
        QSignalSpy seen(settings.get(), &QGSettings::changed);
        settings->set(QStringLiteral("systemFont"), otherFont(*settings));
        // The change did go round: another watcher of the schema saw it.
        QVERIFY(seen.wait(2000));
        QCOMPARE(seen.at(0).at(0).toString(), QStringLiteral("systemFont"));
    }
    QCOMPARE(spy.count(), 0);
}

void DrevaGsettingsTest::missingValueIsEmptyText()
{
    const QVariant value = DrevaGsettings::getInstance()->getFontSize();
    if (hasFontSize()) {
        QCOMPARE(value.userType(), int(QMetaType::Double));
        return;
    }
    QCOMPARE(value.userType(), int(QMetaType::QString));
    QCOMPARE(value.toString(), QString());
    QVERIFY(!value.toString().isNull());
    QCOMPARE(value.toDouble(), 0.0);
}

void DrevaGsettingsTest::deliversOnTheMainThread()
{
    // A direct connection runs on whichever thread emits, so it records
    // where the watcher itself emits; a queued or context connection would
    // move the call to the receiver's thread and hide an emit from elsewhere.
    QMutex lock;
    QList<QThread *> seenOn;
    QObject receiver;
    connect(
        DrevaGsettings::getInstance(), &DrevaGsettings::fontSizeChange, &receiver,
        [&] {
            const QMutexLocker locked(&lock);
            seenOn << QThread::currentThread();
        },
        Qt::DirectConnection);
    const auto delivered = [&] {
        const QMutexLocker locked(&lock);
        return seenOn;
    };

    if (expectedSchema() == QLatin1String("none")) {
        // Nothing can change, so nothing may come, from any thread, once
        // both event loops have been through all they had.
        QVERIFY(!QGSettings::isSchemaInstalled(SchemaId));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCOMPARE(delivered(), QList<QThread *>());
        return;
    }

    auto settings = writer();
    QSignalSpy seen(settings.get(), &QGSettings::changed);
    if (hasFontSize())
        settings->set(QStringLiteral("systemFontSize"),
                      settings->get(QStringLiteral("systemFontSize")).toDouble() + 2.0);
    else
        settings->set(QStringLiteral("systemFont"), otherFont(*settings));
    // Once the writer, a later watcher of the schema, has been told, the
    // process-wide watcher has delivered all it delivers of the change:
    // once, on the main thread, where the key is there; else nothing, on
    // no thread.
    QTRY_COMPARE(seen.count(), 1);
    const QList<QThread *> expected = hasFontSize() ? QList<QThread *>{QCoreApplication::instance()->thread()}
                                                    : QList<QThread *>();
    QCOMPARE(delivered(), expected);
}

int main(int argc, char **argv)
{
    // Asked before any application object exists.
    s_instanceBeforeApp = DrevaGsettings::getInstance();
    QCoreApplication app(argc, argv);
    DrevaGsettingsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_drevagsettings.moc"
