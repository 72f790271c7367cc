// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef POVA_KMESSAGEBOX_H
#define POVA_KMESSAGEBOX_H

#include <QFlags>
#include <QMessageBox>

class QString;
class QWidget;

namespace pova {

/** Modal message boxes in the toolkit's look. Button values are Qt's own. */
class KMessageBox
{
public:
    enum StandardButton {
        NoButton = QMessageBox::NoButton,
        Ok = QMessageBox::Ok,
        Save = QMessageBox::Save,
        SaveAll = QMessageBox::SaveAll,
        Open = QMessageBox::Open,
        Yes = QMessageBox::Yes,
        YesToAll = QMessageBox::YesToAll,
        No = QMessageBox::No,
        NoToAll = QMessageBox::NoToAll,
        Abort = QMessageBox::Abort,
        Retry = QMessageBox::Retry,
        Ignore = QMessageBox::Ignore,
        Close = QMessageBox::Close,
        Cancel = QMessageBox::Cancel,
        Discard = QMessageBox::Discard,
        Help = QMessageBox::Help,
        Apply = QMessageBox::Apply,
        Reset = QMessageBox::Reset,
        RestoreDefaults = QMessageBox::RestoreDefaults,
    };
    Q_DECLARE_FLAGS(StandardButtons, StandardButton)

    /**
     * Shows a modal critical box on @p parent and returns the button that
     * closed it (NoButton when it was closed otherwise).
     */
    static StandardButton critical(QWidget *parent, const QString &title, const QString &text,
                                   QFlags<StandardButton> buttons = Ok,
                                   StandardButton defaultButton = NoButton);
};

} // namespace pova

Q_DECLARE_OPERATORS_FOR_FLAGS(pova::KMessageBox::StandardButtons)

#endif
