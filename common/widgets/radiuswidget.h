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

public:
    explicit RadiusWidget(QWidget *parent = nullptr);
    ~RadiusWidget() override;

    void setColorRole(QPalette::ColorRole role);
    /** The corner radius in pixels, horizontal and vertical. */
    void setRadius(int radius);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPalette::ColorRole m_colorRole = QPalette::Base;
    int m_radius = 0;
};

} // namespace zunt

#endif
