// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TOOL_ACCESSIBLERADIOBUTTON_H
#define UBEX_TOOL_ACCESSIBLERADIOBUTTON_H

#include <QAccessibleWidget>

class QAbstractButton;

namespace ubex_tool {

/**
 * What a screen reader sees of a radio button. Qt's own interface toggles
 * the button without a click, so choosing with a screen reader would check
 * a choice that nothing applies; here every action is a real click. And all
 * choices of a row are named by the row's caption, not only the first.
 */
class AccessibleRadioButton : public QAccessibleWidget
{
public:
    explicit AccessibleRadioButton(QWidget *widget);

    /** Serves the process's radio buttons once installed with QAccessible::installFactory. */
    static QAccessibleInterface *factory(const QString &className, QObject *object);
    /** Installs the factory, once per process. */
    static void installFactory();

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    /** Adds the caption of the form row that holds the button as its label. */
    QVector<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

private:
    QAbstractButton *button() const;
};

} // namespace ubex_tool

#endif
