// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "kdialog.h"

#include "x11window.h"

#include <qtcompat.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

#if defined(POVA_QT_WINDOW_SYSTEM_INTERFACE)
#include <qpa/qwindowsysteminterface.h>
#endif

namespace pova {

namespace {
constexpr int TitleBarHeight = 40;
constexpr int TitleIconSize = 24;
constexpr int TitleButtonSize = 30;

// Once the window manager has taken a drag over, the button's release is its
// own and never reaches us: Qt would go on believing the button held, and
// take the next press, which changes nothing it knows of, for a motion (the
// first click after a drag was lost wherever the pointer reached the window
// no sooner than the press did). Qt is told that the button came up, after
// the press it is handling now.
void releaseTakenOver(QWindow *window, QPoint globalPos)
{
#if defined(POVA_QT_WINDOW_SYSTEM_INTERFACE)
    QWindowSystemInterface::handleMouseEvent(window, QPointF(window->mapFromGlobal(globalPos)), QPointF(globalPos),
                                             Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
#else
    Q_UNUSED(window)
    Q_UNUSED(globalPos)
#endif
}
} // namespace

// Holds the dialog's parts and its icon and drag state. The widgets belong to their Qt parents, so
// these pointers free nothing. Functions that need the window take it as q, since no pointer back
// is kept.
class KDialogPrivate
{
public:
    QPushButton *makeButton(const QString &accessibleName);
    void updateMaximumButton(KDialog *q);
    void reloadIcons(KDialog *q);

    QWidget *titleBar = nullptr;
    QLabel *iconLabel = nullptr;
    QLabel *titleLabel = nullptr;
    QPushButton *minimumButton = nullptr;
    QPushButton *maximumButton = nullptr;
    QPushButton *closeButton = nullptr;
    QWidget *mainWidget = nullptr;
    // Only one of iconName and icon is in use at a time: each setWindowIcon() overload empties the
    // other, and a name that is not empty wins.
    QString iconName;
    QIcon icon;
    // Where in the window the drag began, when the window manager cannot move it for us.
    QPoint dragOffset;
    bool dragging = false;
};

// Needs titleBar to exist, as it becomes the button's parent. The caller adds the icon, the
// connection and the place in the layout.
QPushButton *KDialogPrivate::makeButton(const QString &accessibleName)
{
    auto *button = new QPushButton(titleBar);
    button->setFlat(true);
    button->setFixedSize(TitleButtonSize, TitleButtonSize);
    // Reachable with the Tab key, while a click leaves the focus where it was in the content.
    button->setFocusPolicy(Qt::TabFocus);
    // Push buttons in a QDialog are auto-default otherwise, and Enter in an input field could then
    // minimise or close the window.
    button->setAutoDefault(false);
    button->setToolTip(accessibleName);
    button->setAccessibleName(accessibleName);
    return button;
}

// Makes the button offer the opposite of the current state. It reads that state from the window,
// so it is also right after the window manager has changed it.
void KDialogPrivate::updateMaximumButton(KDialog *q)
{
    const bool maximized = q->isMaximized();
    const QString name = maximized ? KDialog::tr("Restore") : KDialog::tr("Maximize");
    maximumButton->setIcon(q->style()->standardIcon(maximized ? QStyle::SP_TitleBarNormalButton
                                                              : QStyle::SP_TitleBarMaxButton));
    maximumButton->setToolTip(name);
    maximumButton->setAccessibleName(name);
}

void KDialogPrivate::reloadIcons(KDialog *q)
{
    // A name is looked up afresh on each call, which is how a changed icon theme reaches the title
    // bar.
    const QIcon shown = iconName.isEmpty() ? icon : QIcon::fromTheme(iconName);
    iconLabel->setPixmap(shown.pixmap(TitleIconSize, TitleIconSize));
    // The QDialog:: prefix is essential: KDialog's own setWindowIcon() calls reloadIcons(), so the
    // two would call each other without end.
    q->QDialog::setWindowIcon(shown);
    minimumButton->setIcon(q->style()->standardIcon(QStyle::SP_TitleBarMinButton));
    closeButton->setIcon(q->style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    updateMaximumButton(q);
}

KDialog::KDialog(QWidget *parent)
    // Without a parent it is the application's window: typed as a normal
    // one, as several window managers (Mutter among them) minimise no
    // dialog. With one it stays a dialog, transient for its parent.
    : QDialog(parent, (parent ? Qt::Dialog : Qt::Window) | Qt::FramelessWindowHint)
    , d(std::make_unique<KDialogPrivate>())
{
    d->titleBar = new QWidget(this);
    d->titleBar->setObjectName(QStringLiteral("pova_titlebar"));
    d->titleBar->setFixedHeight(TitleBarHeight);
    d->titleBar->installEventFilter(this);

    d->iconLabel = new QLabel(d->titleBar);
    d->iconLabel->setFixedSize(TitleIconSize, TitleIconSize);
    d->iconLabel->setAccessibleName(tr("Application icon"));
    d->titleLabel = new QLabel(d->titleBar);
    d->titleLabel->setTextFormat(Qt::PlainText);

    d->minimumButton = d->makeButton(tr("Minimize"));
    d->maximumButton = d->makeButton(tr("Maximize"));
    d->closeButton = d->makeButton(tr("Close"));
    connect(d->minimumButton, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(d->maximumButton, &QPushButton::clicked, this, [this] {
        if (isMaximized())
            showNormal();
        else
            showMaximized();
    });
    connect(d->closeButton, &QPushButton::clicked, this, &QWidget::close);

    auto *titleLayout = new QHBoxLayout(d->titleBar);
    titleLayout->setContentsMargins(8, 4, 4, 4);
    titleLayout->setSpacing(4);
    titleLayout->addWidget(d->iconLabel);
    titleLayout->addSpacing(4);
    titleLayout->addWidget(d->titleLabel, 1);
    titleLayout->addWidget(d->minimumButton);
    titleLayout->addWidget(d->maximumButton);
    titleLayout->addWidget(d->closeButton);

    d->mainWidget = new QWidget(this);
    d->mainWidget->setObjectName(QStringLiteral("pova_mainwidget"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->titleBar);
    layout->addWidget(d->mainWidget, 1);

    installEventFilter(this);
    d->reloadIcons(this);
    changeTheme();
}

KDialog::~KDialog() = default;

void KDialog::setWindowIcon(const QString &iconName)
{
    d->iconName = iconName;
    d->icon = QIcon();
    d->reloadIcons(this);
}

void KDialog::setWindowIcon(const QIcon &icon)
{
    // Cleared because reloadIcons() prefers a name and would go on showing the old theme icon.
    d->iconName.clear();
    d->icon = icon;
    d->reloadIcons(this);
}

void KDialog::setWindowTitle(const QString &title)
{
    d->titleLabel->setText(title);
    // Window managers, task bars and screen readers read the window's own title.
    QDialog::setWindowTitle(title);
}

QPushButton *KDialog::minimumButton() const
{
    return d->minimumButton;
}

QPushButton *KDialog::maximumButton() const
{
    return d->maximumButton;
}

QPushButton *KDialog::closeButton() const
{
    return d->closeButton;
}

QWidget *KDialog::titleBar() const
{
    return d->titleBar;
}

QWidget *KDialog::mainWidget() const
{
    return d->mainWidget;
}

bool KDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        switch (event->type()) {
        case QEvent::WindowStateChange:
            d->updateMaximumButton(this);
            break;
        case QEvent::WindowTitleChange:
            // setWindowTitle() is not virtual: code holding a QWidget * sets
            // the window's title alone, and the bar must follow it.
            d->titleLabel->setText(windowTitle());
            break;
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
            changeTheme();
            break;
        case QEvent::ThemeChange:
            changeIconStyle();
            break;
        default:
            break;
        }
        return QDialog::eventFilter(watched, event);
    }

    if (watched == d->titleBar) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton)
                break;
            // Let the window manager move us where it can; it knows about
            // screen edges and other windows. It is told where the press
            // was by where Qt believes the window is, which right after
            // mapping may be the frame's first place at (0,0); while Qt is
            // told better, this drag is ours.
            if (!X11Window::correctPosition(windowHandle()) && windowHandle() && windowHandle()->startSystemMove()) {
                releaseTakenOver(windowHandle(), qtcompat::globalPos(mouse));
                return true;
            }
            // The grip's place in the frame, from the event alone: Qt's idea
            // of where the frame is may be stale, the frame's margins are not.
            d->dragging = true;
            d->dragOffset = d->titleBar->mapTo(this, qtcompat::position(mouse)) + (geometry().topLeft() - pos());
            return true;
        }
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (d->dragging && (mouse->buttons() & Qt::LeftButton)) {
                move(qtcompat::globalPos(mouse) - d->dragOffset);
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            d->dragging = false;
            break;
        case QEvent::MouseButtonDblClick:
            if (maximumButton()->isVisible())
                maximumButton()->click();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Sets palette roles instead of fixed colours, so the bar and the content area follow a new
// palette. Repeated calls do no harm.
void KDialog::changeTheme()
{
    d->titleBar->setAutoFillBackground(true);
    d->titleBar->setBackgroundRole(QPalette::Window);
    d->mainWidget->setAutoFillBackground(true);
    d->mainWidget->setBackgroundRole(QPalette::Base);
}

void KDialog::changeIconStyle()
{
    d->reloadIcons(this);
}

} // namespace pova
