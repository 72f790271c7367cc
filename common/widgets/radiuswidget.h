// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef ZUNT_RADIUSWIDGET_H
#define ZUNT_RADIUSWIDGET_H

/**
 * \file radiuswidget.h
 * A panel with rounded corners in a colour of the application palette.
 */

#include <zunt/zunt_export.h>

#include <QPalette>
#include <QWidget>

namespace zunt {

/**
 * A panel that fills itself with one rounded rectangle in a colour of the
 * application palette, chosen by role. The setters only store; call
 * update() to show a change on a visible panel.
 *
 * The rectangle covers the whole widget, antialiased and without an outline;
 * outside its corners the panel paints nothing, so in a parent widget what
 * lies beneath shows through. Child widgets and layouts sit on it as on any
 * QWidget.
 *
 * The colour comes from the application palette (QGuiApplication::palette())
 * at each paint, not from the panel's own palette: panels follow the theme
 * whatever palette their surroundings were given, and setPalette() on the
 * panel does not change its fill.
 *
 * Like every widget, it belongs to the GUI thread.
 *
 * \code
 * auto *panel = new zunt::RadiusWidget(dialog);
 * panel->setColorRole(QPalette::AlternateBase);
 * panel->setRadius(8);
 * \endcode
 *
 * \headerfile radiuswidget.h <zunt/radiuswidget.h>
 */
class ZUNT_EXPORT RadiusWidget : public QWidget
{
    Q_OBJECT
    /**
     * The palette role whose colour fills the panel; QPalette::Base unless set.
     * \sa colorRole(), setColorRole()
     */
    Q_PROPERTY(QPalette::ColorRole colorRole READ colorRole WRITE setColorRole) // clazy:exclude=qproperty-without-notify (for forms; nothing binds to it)
    /**
     * The corner radius in pixels; 0 (square corners) unless set.
     * \sa radius(), setRadius()
     */
    Q_PROPERTY(int radius READ radius WRITE setRadius) // clazy:exclude=qproperty-without-notify (for forms; nothing binds to it)

public:
    /**
     * Builds a panel filled with QPalette::Base and with square corners.
     *
     * \param parent the parent widget, or nullptr for a window of its own
     */
    explicit RadiusWidget(QWidget *parent = nullptr);
    /** Destroys the panel and its children. */
    ~RadiusWidget() override;

    /**
     * Stores the palette role whose colour the next paint fills the panel with.
     * The colour is looked up in the application palette at each paint.
     * A value that is no role (QPalette::NColorRoles, or any other value
     * outside QPalette's roles) is ignored and the stored role stays.
     *
     * \param role any role of QPalette
     * \sa colorRole()
     */
    void setColorRole(QPalette::ColorRole role);
    /**
     * The palette role last given to setColorRole(), QPalette::Base before that.
     *
     * \return the stored role
     * \sa setColorRole()
     */
    QPalette::ColorRole colorRole() const;
    /**
     * The corner radius in pixels, horizontal and vertical.
     *
     * \param radius the radius; 0 or less gives square corners, and a radius
     *        of more than half the panel's width or height is held at that
     *        half, which rounds the short sides fully
     * \sa radius()
     */
    void setRadius(int radius);
    /**
     * The corner radius last given to setRadius(), 0 before that.
     *
     * \return the stored radius, as given (also when it is negative or
     *         larger than the panel allows)
     * \sa setRadius()
     */
    int radius() const;

protected:
    /**
     * Fills the whole panel with the rounded rectangle in the colour of
     * colorRole() from the application palette.
     *
     * \param event unused: the whole panel is painted each time
     */
    void paintEvent(QPaintEvent *event) override;

private:
    QPalette::ColorRole m_colorRole = QPalette::Base;
    int m_radius = 0;
};

} // namespace zunt

#endif
