// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef POVA_KDIALOG_H
#define POVA_KDIALOG_H

#include <QDialog>

#include <memory>

class QPushButton;

namespace pova {

class KDialogPrivate;

/**
 * A frameless top-level dialog that draws its own title bar (icon, title,
 * minimise, maximise and close) above a content widget. Callers put their
 * layout on mainWidget().
 */
class KDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KDialog(QWidget *parent = nullptr);
    ~KDialog() override;

    /** Shows the theme icon @p iconName in the title bar and as the window icon. */
    void setWindowIcon(const QString &iconName);
    void setWindowIcon(const QIcon &icon);

    /** Sets the title bar's text and the top-level window's own title. */
    void setWindowTitle(const QString &title);

    QPushButton *minimumButton() const;
    QPushButton *maximumButton() const;
    QPushButton *closeButton() const;

    /** The title bar widget, which also is the handle to drag the window by. */
    QWidget *titleBar() const;

    /** The content area below the title bar. */
    QWidget *mainWidget() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    /** Called when the palette or style changes; re-applies the title bar's look. */
    virtual void changeTheme();
    /** Called when the icon theme changes; reloads the title bar's icons. */
    virtual void changeIconStyle();

private:
    std::unique_ptr<KDialogPrivate> const d;
};

} // namespace pova

#endif
