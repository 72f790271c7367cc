// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "radiuswidget.h"

#include <QGuiApplication>
#include <QPainter>

namespace zunt {

RadiusWidget::RadiusWidget(QWidget *parent)
    : QWidget(parent)
{
}

RadiusWidget::~RadiusWidget() = default;

void RadiusWidget::setColorRole(QPalette::ColorRole role)
{
    // QPalette::NColorRoles and values cast past it name no colour: the
    // palette would be read past its end at the next paint.
    if (role < 0 || role >= QPalette::NColorRoles)
        return;
    m_colorRole = role;
}

QPalette::ColorRole RadiusWidget::colorRole() const
{
    return m_colorRole;
}

void RadiusWidget::setRadius(int radius)
{
    m_radius = radius;
}

int RadiusWidget::radius() const
{
    return m_radius;
}

void RadiusWidget::paintEvent(QPaintEvent *)
{
    // The application palette, not the widget's: panels follow the theme
    // whatever palette their surroundings were given.
    const QColor color = QGuiApplication::palette().color(m_colorRole);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QBrush(color, Qt::SolidPattern));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(rect(), double(m_radius), double(m_radius), Qt::AbsoluteSize);
}

} // namespace zunt
