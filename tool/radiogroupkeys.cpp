// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "radiogroupkeys.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QKeyEvent>

namespace ubex_tool {

// Filters the events of a group's buttons to steer focus and arrow keys. One filter object, owned
// by the group, serves the buttons present at installation. Focus events are passed on after a
// possible redirect, while arrow keys are consumed.
void RadioGroupKeys::install(QButtonGroup *group)
{
    auto *keys = new RadioGroupKeys(group);
    const QList<QAbstractButton *> buttons = group->buttons();
    for (QAbstractButton *button : buttons)
        button->installEventFilter(keys);
}

RadioGroupKeys::RadioGroupKeys(QButtonGroup *group)
    : QObject(group)
    , m_group(group)
{
}

bool RadioGroupKeys::eventFilter(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!button)
        return false;

    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        QAbstractButton *checked = m_group->checkedButton();
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && checked && checked != button
            && checked->isEnabled() && checked->isVisible())
            checked->setFocus(reason);
        return false;
    }

    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool forward = key == Qt::Key_Down || key == Qt::Key_Right;
    const bool back = key == Qt::Key_Up || key == Qt::Key_Left;
    if (!forward && !back)
        return false;
    const int step = forward ? 1 : -1;

    const QList<QAbstractButton *> buttons = m_group->buttons();
    int index = buttons.indexOf(button) + step;
    while (index >= 0 && index < buttons.size()) {
        QAbstractButton *candidate = buttons.at(index);
        if (candidate->isEnabled() && candidate->isVisible()) {
            candidate->setFocus(Qt::OtherFocusReason);
            candidate->click();
            break;
        }
        index += step;
    }
    // At either end the key does nothing, and never leaves the group.
    return true;
}

} // namespace ubex_tool
