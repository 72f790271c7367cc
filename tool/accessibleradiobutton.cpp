// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "accessibleradiobutton.h"

#include <QFormLayout>
#include <QRadioButton>

#include <utility>

namespace ubex_tool {

// Qt asks the installed factory for an accessible interface, and for a radio button gets an object
// that answers for its name, state, relations and actions. The answers build on those of
// QAccessibleWidget and are read from the live button on request, so nothing is cached here. For
// relations, the form layouts around the button are searched for the caption of its row.
AccessibleRadioButton::AccessibleRadioButton(QWidget *widget)
    : QAccessibleWidget(widget, QAccessible::RadioButton)
{
}

QAccessibleInterface *AccessibleRadioButton::factory(const QString &className, QObject *object)
{
    // Qt tries the class names up the inheritance chain, so subclasses of QRadioButton are served
    // too. A null result lets Qt go on to other factories.
    if (className == QLatin1String("QRadioButton") && object && object->isWidgetType())
        return new AccessibleRadioButton(static_cast<QWidget *>(object));
    return nullptr;
}

void AccessibleRadioButton::installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(&AccessibleRadioButton::factory);
        return true;
    }();
    Q_UNUSED(installed)
}

QAbstractButton *AccessibleRadioButton::button() const
{
    // The cast is unchecked: it holds because the factory makes this interface for QRadioButton
    // objects only. Other callers of the constructor must pass a button as well.
    return static_cast<QAbstractButton *>(widget());
}

QString AccessibleRadioButton::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name) {
        const QString name = widget()->accessibleName();
        return name.isEmpty() ? button()->text() : name;
    }
    return QAccessibleWidget::text(t);
}

QAccessible::State AccessibleRadioButton::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = button()->isChecked();
    return state;
}

namespace {

bool layoutHolds(QLayout *layout, QWidget *widget)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget || (item->layout() && layoutHolds(item->layout(), widget)))
            return true;
    }
    return false;
}

// The caption of the form row whose field holds @p widget.
QWidget *rowCaption(QWidget *widget)
{
    // Widgets in a layout are children of the widget that carries it, so the form is found below
    // the button's parent, even when nested in other layouts.
    QWidget *parent = widget->parentWidget();
    if (!parent)
        return nullptr;
    const QList<QFormLayout *> forms = parent->findChildren<QFormLayout *>();
    for (QFormLayout *form : forms) {
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem *field = form->itemAt(row, QFormLayout::FieldRole);
            QLayoutItem *label = form->itemAt(row, QFormLayout::LabelRole);
            if (!field || !label || !label->widget())
                continue;
            // A field is either the button itself or a layout around it, such as a QHBoxLayout
            // with several choices.
            if (field->widget() == widget || (field->layout() && layoutHolds(field->layout(), widget)))
                return label->widget();
        }
    }
    return nullptr;
}

} // namespace

QVector<QPair<QAccessibleInterface *, QAccessible::Relation>>
AccessibleRadioButton::relations(QAccessible::Relation match) const
{
    auto relations = QAccessibleWidget::relations(match);
    if (!(match & QAccessible::Label))
        return relations;
    QWidget *caption = rowCaption(widget());
    if (!caption)
        return relations;
    // The base class may already report the caption, for instance as a buddy label; adding it
    // again would list the same label twice.
    for (const auto &relation : std::as_const(relations)) {
        if (relation.second == QAccessible::Label && relation.first->object() == caption)
            return relations;
    }
    if (QAccessibleInterface *label = QAccessible::queryAccessibleInterface(caption))
        relations.append(qMakePair(label, QAccessible::Relation(QAccessible::Label)));
    return relations;
}

QStringList AccessibleRadioButton::actionNames() const
{
    return QStringList{toggleAction(), pressAction()} + QAccessibleWidget::actionNames();
}

void AccessibleRadioButton::doAction(const QString &actionName)
{
    if (actionName == toggleAction() || actionName == pressAction()) {
        if (button()->isEnabled())
            button()->click();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

} // namespace ubex_tool
