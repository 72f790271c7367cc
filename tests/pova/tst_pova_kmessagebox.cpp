// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// pova::KMessageBox::critical as a caller meets it: a modal box on the
// parent that blocks until a button is chosen, found and answered from a
// timer while it is open.

#include "testmain.h"

#include <kmessagebox.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using pova::KMessageBox;

namespace {

// Click presses the button in the row's press column. Escape sends a key event, so the box itself
// works out which button that stands for. Reject ends the dialog from code with no button
// involved.
enum class Answer { Click, Escape, Reject };

// What the box looked like while it was open.
struct Seen
{
    // Stays false if the timer never met a box. It is checked first, so a missing box is reported
    // as such and not as a wrong icon or title.
    bool found = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    Qt::TextFormat textFormat = Qt::AutoText;
    int buttons = 0;
    int defaultButton = 0;
    bool modal = false;
    // Compared by address only, never dereferenced.
    QWidget *parent = nullptr;
    int topLevelBoxes = 0;
};

// A message box with a parent is still a window of its own, so it is listed among the top-level
// widgets. Hidden boxes are skipped, which lets the same function confirm after the call that
// nothing is left on screen.
QList<QMessageBox *> openBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            boxes.append(box);
    }
    return boxes;
}

} // namespace

// Needed to carry an Answer in a test data column. It stands outside the unnamed namespace because
// the macro specialises a Qt template, which has to happen at global scope.
Q_DECLARE_METATYPE(Answer)

class KMessageBoxTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buttonValuesAreQtValues_data();
    void buttonValuesAreQtValues();
    void criticalShowsModalBoxAndReturnsChoice_data();
    void criticalShowsModalBoxAndReturnsChoice();
};

void KMessageBoxTest::buttonValuesAreQtValues_data()
{
    QTest::addColumn<int>("pova");
    QTest::addColumn<int>("qt");
// The macro uses the name three times: as the row's label and as the enumerator on either side.
// The casts to int are needed because the two enums are different types, while both columns hold
// int.
#define POVA_BUTTON_ROW(name) QTest::newRow(#name) << int(KMessageBox::name) << int(QMessageBox::name)
    POVA_BUTTON_ROW(NoButton);
    POVA_BUTTON_ROW(Ok);
    POVA_BUTTON_ROW(Save);
    POVA_BUTTON_ROW(SaveAll);
    POVA_BUTTON_ROW(Open);
    POVA_BUTTON_ROW(Yes);
    POVA_BUTTON_ROW(YesToAll);
    POVA_BUTTON_ROW(No);
    POVA_BUTTON_ROW(NoToAll);
    POVA_BUTTON_ROW(Abort);
    POVA_BUTTON_ROW(Retry);
    POVA_BUTTON_ROW(Ignore);
    POVA_BUTTON_ROW(Close);
    POVA_BUTTON_ROW(Cancel);
    POVA_BUTTON_ROW(Discard);
    POVA_BUTTON_ROW(Help);
    POVA_BUTTON_ROW(Apply);
    POVA_BUTTON_ROW(Reset);
    POVA_BUTTON_ROW(RestoreDefaults);
#undef POVA_BUTTON_ROW
    // Written down once more as numbers: callers store and compare them.
    QTest::newRow("Ok is 0x400") << int(KMessageBox::Ok) << 0x400;
    QTest::newRow("Cancel is 0x400000") << int(KMessageBox::Cancel) << 0x400000;
}

void KMessageBoxTest::buttonValuesAreQtValues()
{
    QFETCH(int, pova);
    QFETCH(int, qt);
    QCOMPARE(pova, qt);
}

void KMessageBoxTest::criticalShowsModalBoxAndReturnsChoice_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<Answer>("answer");
    // Read only for Answer::Click; the Escape and Reject rows put 0 here.
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("shownButtons");
    QTest::addColumn<int>("result");

    QTest::newRow("Ok") << QStringLiteral("The disk is full.") << int(KMessageBox::Ok) << int(KMessageBox::NoButton)
                        << Answer::Click << int(KMessageBox::Ok) << int(QMessageBox::Ok) << int(KMessageBox::Ok);
    // The button clicked is not the default one, so returning the default instead of the user's
    // choice would fail here.
    QTest::newRow("Yes or No, No by default")
        << QStringLiteral("Discard the changes?") << int(KMessageBox::Yes | KMessageBox::No) << int(KMessageBox::No)
        << Answer::Click << int(KMessageBox::Yes) << int(QMessageBox::Yes | QMessageBox::No) << int(KMessageBox::Yes);
    // Retry is the default, yet Escape must give Cancel: the key stands for the cancelling button,
    // not for the preselected one.
    QTest::newRow("Escape picks Cancel")
        << QStringLiteral("Could not switch.") << int(KMessageBox::Retry | KMessageBox::Cancel)
        << int(KMessageBox::Retry) << Answer::Escape << 0 << int(QMessageBox::Retry | QMessageBox::Cancel)
        << int(KMessageBox::Cancel);
    QTest::newRow("no buttons asked for: Ok all the same")
        << QStringLiteral("Something failed.") << int(KMessageBox::NoButton) << int(KMessageBox::NoButton)
        << Answer::Click << int(KMessageBox::Ok) << int(QMessageBox::Ok) << int(KMessageBox::Ok);
    // Cancel is on offer, but reject() clicks nothing, so the result is NoButton. That sets this
    // row apart from the Escape row, where a button is chosen.
    QTest::newRow("closed by the program")
        << QStringLiteral("Going away.") << int(KMessageBox::Ok | KMessageBox::Cancel) << int(KMessageBox::Ok)
        << Answer::Reject << 0 << int(QMessageBox::Ok | QMessageBox::Cancel) << int(KMessageBox::NoButton);
    // With automatic format detection these tags would be rendered. The test therefore checks both
    // that the text is unchanged and that the format is plain text.
    QTest::newRow("markup is shown as written")
        << QStringLiteral("<b>/etc/ubex</b> & <i>more</i>") << int(KMessageBox::Ok) << int(KMessageBox::NoButton)
        << Answer::Click << int(KMessageBox::Ok) << int(QMessageBox::Ok) << int(KMessageBox::Ok);
}

void KMessageBoxTest::criticalShowsModalBoxAndReturnsChoice()
{
    QFETCH(QString, text);
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(Answer, answer);
    QFETCH(int, press);
    QFETCH(int, shownButtons);
    QFETCH(int, result);

    QWidget parent;
    parent.resize(300, 200);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));

    Seen seen;
    QTimer finder;
    // critical() blocks in its own event loop, so the box can only be reached from a timer started
    // beforehand. The timer repeats because the box may not be visible yet at the first tick.
    finder.setInterval(10);
    connect(&finder, &QTimer::timeout, this, [&] {
        const QList<QMessageBox *> boxes = openBoxes();
        if (boxes.isEmpty())
            return;
        // Stopped before the box is answered, so that no later tick records or answers it a second
        // time.
        finder.stop();
        QMessageBox *box = boxes.first();
        seen.found = true;
        seen.topLevelBoxes = boxes.size();
        seen.icon = box->icon();
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.textFormat = box->textFormat();
        seen.buttons = int(box->standardButtons());
        seen.defaultButton = box->defaultButton() ? int(box->standardButton(box->defaultButton())) : 0;
        // isModal() only reports the window's setting; activeModalWidget() shows that this box is
        // the one now blocking input.
        seen.modal = box->isModal() && QApplication::activeModalWidget() == box;
        seen.parent = box->parentWidget();
        // Answering may close the box, so everything about it has been recorded by this point.
        switch (answer) {
        case Answer::Click:
            // A button the box does not have gives null. Nothing is clicked then, and the
            // ten-second timer below ends the wait.
            if (QAbstractButton *button = box->button(QMessageBox::StandardButton(press)))
                button->click();
            break;
        case Answer::Escape:
            QTest::keyClick(box, Qt::Key_Escape);
            break;
        case Answer::Reject:
            box->reject();
            break;
        }
    });
    finder.start();
    // Whatever happens above, the box does not outlive the test.
    QTimer stuck;
    stuck.setSingleShot(true);
    connect(&stuck, &QTimer::timeout, this, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    stuck.start(10000);

    // Control stays in this call until one of the timers has closed the box. The checks come
    // afterwards, on the copies in seen, since the box may no longer exist.
    const KMessageBox::StandardButton chosen =
        KMessageBox::critical(&parent, QStringLiteral("Ubex"), text, KMessageBox::StandardButtons(buttons),
                              KMessageBox::StandardButton(defaultButton));

    QVERIFY(seen.found);
    QCOMPARE(seen.topLevelBoxes, 1);
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.title, QStringLiteral("Ubex"));
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.textFormat, Qt::PlainText);
    QCOMPARE(seen.buttons, shownButtons);
    // Rows that ask for no default leave open which button, if any, the box preselects.
    if (defaultButton != KMessageBox::NoButton)
        QCOMPARE(seen.defaultButton, defaultButton);
    QVERIFY(seen.modal);
    QCOMPARE(seen.parent, &parent);
    QCOMPARE(int(chosen), result);
    QVERIFY(openBoxes().isEmpty());
}

POVA_TEST_MAIN(KMessageBoxTest)

#include "tst_pova_kmessagebox.moc"
