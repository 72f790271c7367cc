// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "kmessagebox.h"

#include "x11window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

namespace pova {

namespace {

// Qt centres a box over where it believes the parent is. On X11 that belief
// may be the first place of a window manager's frame, (0,0), for a window
// shown a moment before; the box is centred over the parent where the X
// server has it instead.
class MessageBox : public QMessageBox
{
    Q_OBJECT

public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        // Sizes the box for its text and buttons, then places it by Qt's belief.
        QMessageBox::showEvent(event);
        if (!event->spontaneous() && !testAttribute(Qt::WA_Moved))
            centreOverParent();
    }

private:
    void centreOverParent()
    {
        QWidget *parent = parentWidget() ? parentWidget()->window() : nullptr;
        const std::optional<QPoint> at = parent ? X11Window::position(parent->windowHandle()) : std::nullopt;
        if (!at)
            return;
        QRect box(QPoint(), size());
        box.moveCenter(QRect(*at, parent->size()).center());
        // Inside the screen's free area, as Qt keeps it.
        const QScreen *screen = QGuiApplication::screenAt(box.center());
        if (!screen)
            screen = parent->screen();
        const QRect area = screen->availableGeometry();
        box.moveLeft(qMax(area.left(), qMin(box.left(), area.right() - box.width() + 1)));
        box.moveTop(qMax(area.top(), qMin(box.top(), area.bottom() - box.height() + 1)));
        move(box.topLeft());
        // Not a place of the caller's: shown again, it is centred again.
        setAttribute(Qt::WA_Moved, false);
    }
};

} // namespace

KMessageBox::StandardButton KMessageBox::critical(QWidget *parent, const QString &title, const QString &text,
                                                  QFlags<StandardButton> buttons, StandardButton defaultButton)
{
    MessageBox box(QMessageBox::Critical, title, text,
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

#include "kmessagebox.moc"
