// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "gallerywindow.h"

#include "gallerynames.h"

#include <zunt/zunt.h>

#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaEnum>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Side of a star image in pixels. star() derives the centre from it, but its two radii are fixed
// numbers that fit 16, so they have to change together with it.
constexpr int ImageSize = 16;
// The design size in pixels that the font size sample is drawn for.
constexpr int SampleFontSize = 14;
// Narrow enough that the long text must be shortened.
constexpr int ShortenedWidth = 150;
// Must stay above twice the largest radius in Panels: 2 * 24 = 48 leaves 24 pixels of straight
// edge on each side.
constexpr int PanelSize = 72;

struct Panel
{
    int radius;
    QPalette::ColorRole role;
};
// Each entry becomes one column, left to right. Radius and role together form the panel's object
// name, so no pair may occur twice.
constexpr Panel Panels[] = {
    {0, QPalette::Base},
    {6, QPalette::Highlight},
    {12, QPalette::Mid},
    {24, QPalette::Dark},
};

// Draws a five-pointed star by joining ten points that lie in turn on an outer and an inner
// circle.
QImage star(const QColor &fill, const QColor &outline)
{
    QImage image(ImageSize, ImageSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the star does not cover the corners.
    image.fill(Qt::transparent);
    QPainterPath path;
    // The half pixel down balances the star's height: with the centre at y = 8.5 the top tip is at
    // 1.0 and the two lowest tips are near 14.6.
    const QPointF centre(ImageSize / 2.0, ImageSize / 2.0 + 0.5);
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 ? 3.2 : 7.5;
        // Starts at -90 degrees, which is straight up because y grows downwards, and goes on in
        // steps of 36. At i = 5 the angle is 90 degrees, the inner point at the bottom, y = 8.5 +
        // 3.2 = 11.7.
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point = centre + QPointF(std::cos(angle), std::sin(angle)) * radius;
        i == 0 ? path.moveTo(point) : path.lineTo(point);
    }
    // Adds the edge from the tenth point back to the first; the fill would close by itself, but
    // the outline would have a gap.
    path.closeSubpath();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(outline);
    painter.setBrush(fill);
    painter.drawPath(path);
    return image;
}

QString orNone(const QString &value)
{
    // A free function has no tr() of its own, so the text is looked up in GalleryWindow's
    // translation context.
    return value.isEmpty() ? GalleryWindow::tr("(none)") : value;
}

// The label has no parent yet; the caller must add it to a layout, which gives it one.
QLabel *valueLabel(const char *objectName, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QLatin1String(objectName));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// Stacks the sections from top to bottom. Each section function returns a box without a parent,
// and addWidget() makes it the window's child. The score and font size sections also set the
// member pointers that showScore() and showFontSize() write through.
GalleryWindow::GalleryWindow(const zunt::SystemVersionInfo &version, QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(tr("zunt gallery"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(labelSection());
    layout->addWidget(panelSection());
    layout->addWidget(scoreSection());
    layout->addWidget(fontSizeSection());
    layout->addWidget(systemVersionSection(version));
    layout->addStretch();
}

QWidget *GalleryWindow::labelSection()
{
    auto *box = new QGroupBox(tr("ZuntLabel: coloured numbers, shortened text"));
    auto *layout = new QVBoxLayout(box);

    auto *label = new zunt::ZuntLabel;
    label->setObjectName(QLatin1String(gallery::ColourLabel));
    label->setFirstNumberColor(QColor(0xe0, 0x40, 0x2c));
    label->setSecondNumberColor(QColor(0x2c, 0x7b, 0xe0));
    label->setThirdNumberColor(QColor(0x2c, 0xa0, 0x40));
    // Three runs of digits, one for each colour: 1284 takes the first, 356 the second and 12 the
    // third.
    label->setText(tr("Cleaned 1284 files, freed 356 MB in 12 s"));
    layout->addWidget(label);

    auto *shortened = new zunt::ZuntLabel;
    shortened->setObjectName(QLatin1String(gallery::ShortenedLabel));
    shortened->setFixedWidth(ShortenedWidth);
    shortened->setFirstNumberColor(QColor(0xe0, 0x40, 0x2c));
    shortened->setTextAlpha(0.7f);
    shortened->setText(tr("4 updates wait; the whole text shows in a tooltip"));
    layout->addWidget(shortened);
    return box;
}

QWidget *GalleryWindow::panelSection()
{
    auto *box = new QGroupBox(tr("RadiusWidget: radius and palette colour role"));
    auto *layout = new QGridLayout(box);
    // Gives the roles' names as text, used both in the object names and in the captions.
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    int column = 0;
    for (const Panel &spec : Panels) {
        const QString role = QLatin1String(roles.valueToKey(spec.role));
        auto *panel = new zunt::RadiusWidget;
        // Gives "panel-6-Highlight" for the second entry, the form that outside programs look for.
        panel->setObjectName(QLatin1String(gallery::PanelPrefix) + QString::number(spec.radius) + QLatin1Char('-')
                             + role);
        panel->setRadius(spec.radius);
        panel->setColorRole(spec.role);
        panel->setFixedSize(PanelSize, PanelSize);
        layout->addWidget(panel, 0, column, Qt::AlignHCenter);
        layout->addWidget(new QLabel(tr("%1 px\n%2").arg(spec.radius).arg(role)), 1, column, Qt::AlignHCenter);
        ++column;
    }
    return box;
}

QWidget *GalleryWindow::scoreSection()
{
    auto *box = new QGroupBox(tr("ScoreWidget: click a star"));
    auto *layout = new QHBoxLayout(box);
    m_score = new zunt::ScoreWidget;
    m_score->setObjectName(QLatin1String(gallery::Score));
    m_score->setImages(star(QColor(0xf0, 0xb4, 0x00), QColor(0xa0, 0x78, 0x00)),
                       star(QColor(0xdd, 0xdd, 0xdd), QColor(0x99, 0x99, 0x99)));
    m_score->setScore(3);
    // The widget tells nobody about a click; its positions do get the press,
    // and the score is set once the press has been handled.
    for (QObject *position : m_score->children()) {
        // children() also lists objects that are not widgets, such as a layout, and those get no
        // mouse presses.
        if (position->isWidgetType())
            position->installEventFilter(this);
    }
    // Has to exist before showScore() below, which writes into it.
    m_scoreValue = valueLabel(gallery::ScoreValue, QString());
    layout->addWidget(m_score);
    layout->addWidget(m_scoreValue, 1);
    showScore();
    return box;
}

QWidget *GalleryWindow::fontSizeSection()
{
    auto *box = new QGroupBox(tr("DrevaGsettings: the desktop's system font size, live"));
    auto *layout = new QFormLayout(box);
    m_fontSize = valueLabel(gallery::FontSize, QString());
    layout->addRow(tr("System font size:"), m_fontSize);
    auto *sample = new zunt::ZuntLabel;
    sample->setObjectName(QLatin1String(gallery::FontSizeSample));
    sample->setFontSize(SampleFontSize);
    sample->setText(tr("A design size of %1 px follows it").arg(SampleFontSize));
    layout->addRow(tr("ZuntLabel:"), sample);
    // The signal only tells of later changes, so showFontSize() is also called once below for the
    // first value. With this window as the receiver, the connection ends when the window is
    // destroyed.
    connect(zunt::DrevaGsettings::getInstance(), &zunt::DrevaGsettings::fontSizeChange, this,
            &GalleryWindow::showFontSize);
    showFontSize();
    return box;
}

QWidget *GalleryWindow::systemVersionSection(const zunt::SystemVersionInfo &version)
{
    auto *box = new QGroupBox(tr("getSystemVersion(): this system's version"));
    auto *layout = new QFormLayout(box);
    layout->addRow(tr("System version:"), valueLabel(gallery::OsVersion, orNone(version.osVersion)));
    layout->addRow(tr("Update:"), valueLabel(gallery::UpdateVersion, orNone(version.updateVersion)));
    layout->addRow(tr("Milestone:"), valueLabel(gallery::Milestone, orNone(version.milestone)));
    layout->addRow(tr("Build:"), valueLabel(gallery::BuildId, orNone(version.buildId)));
    return box;
}

bool GalleryWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A filter runs before the watched widget sees the event, so the score is still the old one
    // here: with 3 set and the fifth star clicked, a direct call would show 3 again. The queued
    // call runs after the press has been handled.
    if (event->type() == QEvent::MouseButtonPress)
        QMetaObject::invokeMethod(this, &GalleryWindow::showScore, Qt::QueuedConnection);
    // The press is not consumed here; if it were, the star would never get it and the score would
    // not change.
    return QWidget::eventFilter(watched, event);
}

// Needs both m_score and m_scoreValue, so it may only run once scoreSection() has created them.
void GalleryWindow::showScore()
{
    m_scoreValue->setText(tr("Score: %1 of 5").arg(m_score->score()));
}

void GalleryWindow::showFontSize()
{
    const QVariant size = zunt::DrevaGsettings::getInstance()->getFontSize();
    // The watcher hands out an empty text when the desktop has no such setting.
    if (size.userType() == QMetaType::Double)
        m_fontSize->setText(QString::number(size.toDouble()));
    else
        m_fontSize->setText(tr("not set (no desktop style schema)"));
}
