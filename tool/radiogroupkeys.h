// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TOOL_RADIOGROUPKEYS_H
#define UBEX_TOOL_RADIOGROUPKEYS_H

#include <QObject>

class QButtonGroup;

namespace ubex_tool {

/**
 * Keyboard use of an exclusive group of radio buttons as people expect it:
 * Tab lands on the checked choice, not the first one, and every arrow key
 * moves the choice (Qt itself only moves along the row's direction). A move
 * checks the next button by clicking it, so it acts exactly like a click.
 */
class RadioGroupKeys : public QObject
{
    Q_OBJECT

public:
    /** Watches the buttons of @p group; lives as long as the group. */
    static void install(QButtonGroup *group);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit RadioGroupKeys(QButtonGroup *group);

    QButtonGroup *m_group;
};

} // namespace ubex_tool

#endif
