// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TOOL_MAINWINDOW_H
#define UBEX_TOOL_MAINWINDOW_H

#include <kdialog.h>

class QAbstractButton;
class QRadioButton;

namespace ubex_tool {

/**
 * The tool's only window: a warning line and two rows of radio buttons, the
 * place and the P2P download switch, checked as the two ini files record.
 */
class MainWindow : public pova::KDialog
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    /**
     * Reads the recorded state below @p systemRoot instead of the file
     * system's root; the fixed paths are kept beneath it.
     */
    MainWindow(const QString &systemRoot, QWidget *parent);
    ~MainWindow() override;

private Q_SLOTS:
    void onPlaceRadioButtonClicked();
    void onP2PRadioButtonClicked();

private:
    void showSwitchFailed();

    QRadioButton *m_p2pOnRadioButton;
    QRadioButton *m_p2pOffRadioButton;
    // What the services last applied (or the files recorded), so that a
    // failed switch puts back exactly the choice from before the click.
    QAbstractButton *m_appliedPlace = nullptr;
    QAbstractButton *m_appliedP2P = nullptr;
};

} // namespace ubex_tool

#endif
