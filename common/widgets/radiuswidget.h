#ifndef ZUNT_RADIUSWIDGET_H
#define ZUNT_RADIUSWIDGET_H

#include <QPalette>
#include <QWidget>

namespace zunt {

/**
 * A panel that fills itself with one rounded rectangle in a colour of the
 * application palette, chosen by role. The setters only store; call
 * update() to show a change on a visible panel.
 */
class RadiusWidget : public QWidget
{
    Q_OBJECT
    /**
     * The palette role whose colour fills the panel; QPalette::Base unless set.
     * \sa colorRole(), setColorRole()
     */
    Q_PROPERTY(QPalette::ColorRole colorRole READ colorRole WRITE setColorRole)
    /**
     * The corner radius in pixels; 0 (square corners) unless set.
     * \sa radius(), setRadius()
     */
    Q_PROPERTY(int radius READ radius WRITE setRadius)

public:
    explicit RadiusWidget(QWidget *parent = nullptr);
    ~RadiusWidget() override;

    /**
     * Stores the palette role whose colour the next paint fills the panel with.
     * The colour is looked up in the application palette at each paint.
     * \sa colorRole()
     */
    void setColorRole(QPalette::ColorRole role);
    /**
     * The palette role last given to setColorRole(), QPalette::Base before that.
     * \sa setColorRole()
     */
    QPalette::ColorRole colorRole() const;
    /**
     * The corner radius in pixels, horizontal and vertical.
     * \sa radius()
     */
    void setRadius(int radius);
    /**
     * The corner radius last given to setRadius(), 0 before that.
     * \sa setRadius()
     */
    int radius() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPalette::ColorRole m_colorRole = QPalette::Base;
    int m_radius = 0;
};

} // namespace zunt

#endif
