// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// pova::KDialog on the offscreen platform: its own title bar, its buttons,
// its icon, dragging it where the window manager cannot, and closing it.

#include "testmain.h"

#include <kdialog.h>
#include <qtcompat.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

QPushButton *titleButton(const pova::KDialog &dialog, const QString &which)
{
    if (which == QLatin1String("minimise"))
        return dialog.minimumButton();
    if (which == QLatin1String("maximise"))
        return dialog.maximumButton();
    return dialog.closeButton();
}

QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name) : QString();
}

QList<QLabel *> titleLabels(const pova::KDialog &dialog, const QString &text)
{
    QList<QLabel *> found;
    for (QLabel *label : dialog.titleBar()->findChildren<QLabel *>()) {
        if (label->text() == text)
            found.append(label);
    }
    return found;
}

QLabel *iconLabel(const pova::KDialog &dialog)
{
    for (QLabel *label : dialog.titleBar()->findChildren<QLabel *>()) {
        if (label->text().isEmpty())
            return label;
    }
    return nullptr;
}

QRgb centre(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
}

// An icon theme of one icon in one colour; false if it could not be written.
bool writeTheme(const QString &root, const QString &name, Qt::GlobalColor colour)
{
    QDir dir(root);
    if (!dir.mkpath(name + QLatin1String("/24x24/apps")))
        return false;
    QFile index(dir.filePath(name + QLatin1String("/index.theme")));
    const QByteArray text = "[Icon Theme]\nName=" + name.toUtf8()
        + "\nDirectories=24x24/apps\n\n[24x24/apps]\nSize=24\nType=Fixed\nContext=Applications\n";
    if (!index.open(QIODevice::WriteOnly) || index.write(text) != text.size())
        return false;
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(colour);
    return image.save(dir.filePath(name + QLatin1String("/24x24/apps/pova-probe-icon.png")));
}

} // namespace

Q_DECLARE_METATYPE(Qt::MouseButton)

class KDialogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void isFramelessWithTitleBarAboveContent();
    void titleButtonsAreNamed_data();
    void titleButtonsAreNamed();
    void titleButtonsChangeWindowState();
    void doubleClickWithoutMaximiseButtonKeepsSize();
    void titleIsWindowTitle_data();
    void titleIsWindowTitle();
    void iconComesFromTheme();
    void draggingTitleBarMovesWindow_data();
    void draggingTitleBarMovesWindow();
    void closingEndsEventLoop_data();
    void closingEndsEventLoop();

private:
    QTemporaryDir m_themes;
};

void KDialogTest::initTestCase()
{
    QVERIFY(m_themes.isValid());
    QVERIFY(writeTheme(m_themes.path(), QStringLiteral("pova-red"), Qt::red));
    QVERIFY(writeTheme(m_themes.path(), QStringLiteral("pova-green"), Qt::green));
    QIcon::setThemeSearchPaths({m_themes.path()});
}

void KDialogTest::cleanup()
{
    QIcon::setThemeName(QString());
}

void KDialogTest::isFramelessWithTitleBarAboveContent()
{
    pova::KDialog dialog;
    dialog.resize(400, 300);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QVERIFY(dialog.isWindow());
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    // The application's own window, which a window manager minimises as
    // any other; a dialog only as another window's.
    QCOMPARE(dialog.windowType(), Qt::Window);
    pova::KDialog owned(&dialog);
    QCOMPARE(owned.windowType(), Qt::Dialog);
    QVERIFY(owned.isWindow());
    QVERIFY(owned.windowFlags().testFlag(Qt::FramelessWindowHint));

    QWidget *bar = dialog.titleBar();
    QWidget *content = dialog.mainWidget();
    QVERIFY(bar && content && bar != content);
    QCOMPARE(bar->parentWidget(), &dialog);
    QCOMPARE(content->parentWidget(), &dialog);
    QVERIFY(bar->isVisible() && content->isVisible());
    QCOMPARE(bar->geometry().top(), 0);
    QCOMPARE(bar->width(), dialog.width());
    QCOMPARE(content->geometry().top(), bar->geometry().bottom() + 1);
    QCOMPARE(content->geometry().bottom(), dialog.rect().bottom());

    // The buttons sit in the bar, in the order every desktop puts them.
    QPushButton *min = dialog.minimumButton();
    QPushButton *max = dialog.maximumButton();
    QPushButton *close = dialog.closeButton();
    for (QPushButton *button : {min, max, close}) {
        QVERIFY(button);
        QVERIFY(bar->isAncestorOf(button));
        QVERIFY(button->isVisible());
    }
    QVERIFY(min->x() < max->x());
    QVERIFY(max->x() < close->x());
    QVERIFY(iconLabel(dialog));
}

void KDialogTest::titleButtonsAreNamed_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::newRow("minimise") << QStringLiteral("minimise") << QStringLiteral("Minimize");
    QTest::newRow("maximise") << QStringLiteral("maximise") << QStringLiteral("Maximize");
    QTest::newRow("close") << QStringLiteral("close") << QStringLiteral("Close");
}

void KDialogTest::titleButtonsAreNamed()
{
    QFETCH(QString, button);
    QFETCH(QString, name);

    pova::KDialog dialog;
    QPushButton *target = titleButton(dialog, button);
    QCOMPARE(target->accessibleName(), name);
    QCOMPARE(accessibleName(target), name);
    QCOMPARE(target->toolTip(), name);
    // Reachable from the keyboard, but a click does not steal the focus.
    QCOMPARE(target->focusPolicy(), Qt::TabFocus);
}

void KDialogTest::titleButtonsChangeWindowState()
{
    pova::KDialog dialog;
    dialog.resize(400, 300);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRect normal = dialog.geometry();

    QTest::mouseClick(dialog.maximumButton(), Qt::LeftButton);
    QTRY_VERIFY(dialog.isMaximized());
    QTRY_VERIFY(dialog.geometry() != normal);
    const QRect maximized = dialog.geometry();
    QCOMPARE(accessibleName(dialog.maximumButton()), QStringLiteral("Restore"));

    // Back in its place. Its size is the platform's to give back: with a
    // window manager it comes back (the X11 test); offscreen platforms
    // differ, and one was seen to give it back to a plain window but not to
    // this one, so a plain window is no probe of it. The dialog asks for no
    // more than the platform's restore, so it never lands anywhere else.
    QTest::mouseClick(dialog.maximumButton(), Qt::LeftButton);
    QTRY_VERIFY(!dialog.isMaximized());
    QTRY_VERIFY2(dialog.geometry() == normal || dialog.geometry() == QRect(normal.topLeft(), maximized.size()),
                 qPrintable(QStringLiteral("restored to %1,%2 %3x%4")
                                .arg(dialog.geometry().x())
                                .arg(dialog.geometry().y())
                                .arg(dialog.geometry().width())
                                .arg(dialog.geometry().height())));
    QCOMPARE(accessibleName(dialog.maximumButton()), QStringLiteral("Maximize"));

    // A double click on the bar is the same as the button.
    QTest::mouseDClick(dialog.titleBar(), Qt::LeftButton, {}, QPoint(dialog.titleBar()->width() / 2, 10));
    QTRY_VERIFY(dialog.isMaximized());
    QTest::mouseDClick(dialog.titleBar(), Qt::LeftButton, {}, QPoint(dialog.titleBar()->width() / 2, 10));
    QTRY_VERIFY(!dialog.isMaximized());

    QTest::mouseClick(dialog.minimumButton(), Qt::LeftButton);
    QTRY_VERIFY(dialog.isMinimized());
    QVERIFY(dialog.isVisible());
}

// The tool hides the maximise button of its fixed-size window: then a
// double click on the bar maximises nothing either, and is still taken
// (it starts no drag).
void KDialogTest::doubleClickWithoutMaximiseButtonKeepsSize()
{
    pova::KDialog dialog;
    dialog.resize(400, 300);
    dialog.maximumButton()->hide();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRect normal = dialog.geometry();

    QTest::mouseDClick(dialog.titleBar(), Qt::LeftButton, {}, QPoint(dialog.titleBar()->width() / 2, 10));
    QVERIFY(!dialog.isMaximized());
    QCOMPARE(dialog.geometry(), normal);
    QVERIFY(dialog.maximumButton()->isHidden());

    // The same double click with the button shown maximises, and is handled
    // after whatever the first one queued: had that maximised the dialog, at
    // once or on its way through the event queue, this one would find it
    // maximised and restore it.
    dialog.maximumButton()->show();
    QTest::mouseDClick(dialog.titleBar(), Qt::LeftButton, {}, QPoint(dialog.titleBar()->width() / 2, 10));
    QTRY_VERIFY(dialog.isMaximized());
}

void KDialogTest::titleIsWindowTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("throughQWidget");
    QTest::newRow("plain") << QStringLiteral("Ubex settings") << false;
    QTest::newRow("non-latin") << QStringLiteral("Ubex – 设置 ✓") << false;
    QTest::newRow("markup stays text") << QStringLiteral("<b>Save</b> & quit") << false;
    // Code that holds the dialog as a plain widget, as generic code does.
    QTest::newRow("set through QWidget") << QStringLiteral("Ubex settings") << true;
}

void KDialogTest::titleIsWindowTitle()
{
    QFETCH(QString, title);
    QFETCH(bool, throughQWidget);

    pova::KDialog dialog;
    dialog.setWindowTitle(QStringLiteral("before"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    if (throughQWidget)
        static_cast<QWidget &>(dialog).setWindowTitle(title);
    else
        dialog.setWindowTitle(title);
    const QList<QLabel *> labels = titleLabels(dialog, title);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first()->textFormat(), Qt::PlainText);
    QVERIFY(labels.first()->isVisible());
    QVERIFY(titleLabels(dialog, QStringLiteral("before")).isEmpty());
    // What task bars and screen readers are told.
    QCOMPARE(dialog.windowTitle(), title);
    QCOMPARE(dialog.windowHandle()->title(), title);
}

void KDialogTest::iconComesFromTheme()
{
    QIcon::setThemeName(QStringLiteral("pova-red"));
    pova::KDialog dialog;
    dialog.setWindowIcon(QStringLiteral("pova-probe-icon"));
    QLabel *label = iconLabel(dialog);
    QVERIFY(label);
    QVERIFY(!qtcompat::labelPixmap(label).isNull());
    QCOMPARE(centre(qtcompat::labelPixmap(label)), QColor(Qt::red).rgb());
    QVERIFY(!dialog.windowIcon().isNull());
    QCOMPARE(centre(dialog.windowIcon().pixmap(24, 24)), QColor(Qt::red).rgb());

    // Another icon theme: the same name, the new look.
    QIcon::setThemeName(QStringLiteral("pova-green"));
    QEvent themeChange(QEvent::ThemeChange);
    QCoreApplication::sendEvent(&dialog, &themeChange);
    QCOMPARE(centre(qtcompat::labelPixmap(label)), QColor(Qt::green).rgb());

    // An icon given as such stays what it is.
    QPixmap blue(24, 24);
    blue.fill(Qt::blue);
    dialog.setWindowIcon(QIcon(blue));
    QCOMPARE(centre(qtcompat::labelPixmap(label)), QColor(Qt::blue).rgb());
    QCoreApplication::sendEvent(&dialog, &themeChange);
    QCOMPARE(centre(qtcompat::labelPixmap(label)), QColor(Qt::blue).rgb());

    dialog.setWindowIcon(QStringLiteral("no-such-icon-anywhere"));
    QVERIFY(qtcompat::labelPixmap(label).isNull());
}

void KDialogTest::draggingTitleBarMovesWindow_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("moves");
    QTest::newRow("left button") << Qt::LeftButton << true;
    QTest::newRow("right button") << Qt::RightButton << false;
}

// Offscreen there is no window manager to move the window, which is the
// case the dialog handles itself.
void KDialogTest::draggingTitleBarMovesWindow()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, moves);

    pova::KDialog dialog;
    dialog.resize(400, 300);
    dialog.move(100, 100);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QWindow *window = dialog.windowHandle();
    QVERIFY(!window->startSystemMove());
    const QPoint start = dialog.pos();

    // Window-relative positions: the window moves under the pointer, so the
    // grip point stays where it is in the window.
    const QPoint grip = dialog.titleBar()->mapTo(&dialog, QPoint(dialog.titleBar()->width() / 2, 10));
    QVERIFY(dialog.childAt(grip) == dialog.titleBar() || dialog.titleBar()->isAncestorOf(dialog.childAt(grip)));
    QTest::mousePress(window, button, {}, grip);
    QTest::mouseMove(window, grip + QPoint(30, 20));
    QTest::mouseMove(window, grip + QPoint(50, -10));
    QTest::mouseRelease(window, button, {}, grip);

    const QPoint expected = moves ? start + QPoint(80, 10) : start;
    QTRY_COMPARE(dialog.pos(), expected);

    // Once let go, the pointer moves alone.
    QTest::mouseMove(window, grip + QPoint(40, 40));
    QCOMPARE(dialog.pos(), expected);
}

void KDialogTest::closingEndsEventLoop_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("close button") << false;
    QTest::newRow("Escape") << true;
}

void KDialogTest::closingEndsEventLoop()
{
    QFETCH(bool, byEscape);

    pova::KDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    QSignalSpy rejected(&dialog, &QDialog::rejected);

    QTimer::singleShot(0, &dialog, [&dialog, byEscape] {
        if (byEscape)
            QTest::keyClick(dialog.windowHandle(), Qt::Key_Escape);
        else
            QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
    });
    // Should the dialog stay, the loop still ends, with a code that tells.
    QTimer stuck;
    stuck.setSingleShot(true);
    connect(&stuck, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    stuck.start(10000);

    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(rejected.size(), 1);
    QCOMPARE(lastClosed.size(), 1);
}

POVA_TEST_MAIN(KDialogTest)

#include "tst_pova_kdialog.moc"
