// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_TOOLWINDOW_H
#define UBEX_TESTS_TOOLWINDOW_H

#include "systemroot.h"

#include <mainwindow.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QtTest>

#include <memory>

// The tool's window as the tests build it: from the two ini files below a
// stand-in system root, with every message box it opens caught and closed.
namespace toolwindow {

inline QRadioButton *button(const QWidget &window, const QString &text)
{
    for (QRadioButton *b : window.findChildren<QRadioButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// The checked buttons in the order the window holds them: the place, then P2P.
inline QStringList checked(const QWidget &window)
{
    QStringList texts;
    for (QRadioButton *b : window.findChildren<QRadioButton *>()) {
        if (b->isChecked())
            texts << b->text();
    }
    return texts;
}

inline QStringList checkedPair(const QString &place, const QString &p2p)
{
    return QStringList{place, p2p};
}

// What Qt's offscreen platform, which the widget tests run on, logs as a
// message box fixes its size on showing: one line for each box.
inline const QString BoxSized = QStringLiteral("warning This plugin does not support propagateSizeHints()");

// What a message box showed, caught as it opened.
struct SeenBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    QWidget *parent = nullptr;
    bool modal = false;
    // Which radio buttons of its parent were checked while it was open.
    QStringList checked;
};

// From its construction on, records every message box of the application as
// it shows and closes it with OK from within the box's own event loop. A box
// nobody expected then ends in a failed comparison instead of a test that
// waits on it for ever.
class BoxWatcher : public QObject
{
public:
    BoxWatcher() { qApp->installEventFilter(this); }
    ~BoxWatcher() override { qApp->removeEventFilter(this); }

    QList<SeenBox> boxes() const { return m_boxes; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = event->type() == QEvent::Show ? qobject_cast<QMessageBox *>(watched) : nullptr;
        if (!box)
            return false;
        SeenBox seen;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.parent = box->parentWidget();
        seen.modal = box->isModal();
        for (QAbstractButton *b : box->buttons())
            seen.buttons << box->standardButton(b);
        if (seen.parent)
            seen.checked = toolwindow::checked(*seen.parent);
        m_boxes << seen;
        QMetaObject::invokeMethod(
            box,
            [box = QPointer<QMessageBox>(box)] {
                if (!box)
                    return;
                if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                    ok->click();
                else
                    box->reject();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    QList<SeenBox> m_boxes;
};

// The window built and shown on the records given, below a root of its own,
// watched for boxes from before it exists.
class ToolWindow
{
    SystemRoot m_root;
    BoxWatcher m_boxes;

public:
    ToolWindow(int place, bool p2p)
    {
        m_root.record(place, p2p);
        window = std::make_unique<ubex_tool::MainWindow>(m_root.path(), nullptr);
        window->show();
    }

    QRadioButton *button(const QString &text) const { return toolwindow::button(*window, text); }
    QStringList checked() const { return toolwindow::checked(*window); }
    QList<SeenBox> boxes() const { return m_boxes.boxes(); }

    std::unique_ptr<ubex_tool::MainWindow> window;
};

} // namespace toolwindow

#endif
