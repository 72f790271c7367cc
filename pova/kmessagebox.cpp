// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "kmessagebox.h"

namespace pova {

KMessageBox::StandardButton KMessageBox::critical(QWidget *parent, const QString &title, const QString &text,
                                                  QFlags<StandardButton> buttons, StandardButton defaultButton)
{
    QMessageBox box(QMessageBox::Critical, title, text,
                    QMessageBox::StandardButtons(int(buttons)), parent);
    box.setObjectName(QStringLiteral("pova_messagebox"));
    box.setTextFormat(Qt::PlainText);
    if (defaultButton != NoButton)
        box.setDefaultButton(QMessageBox::StandardButton(defaultButton));
    // Never a box the user cannot close.
    if (box.buttons().isEmpty())
        box.addButton(QMessageBox::Ok);
    return StandardButton(box.exec());
}

} // namespace pova
