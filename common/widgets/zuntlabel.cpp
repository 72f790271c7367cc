// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "zuntlabel.h"
#include "zuntlabel_p.h"

#include <zunt/drevagsettings.h>
#include <zunt/fontsize.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>

#include <cmath>
#include <utility>

namespace zunt {

// Shows a text through an inner label, shortened to the outer label's width and with its number
// runs coloured. The setters for weight, size, colours and opacity only store into the private
// object. setText() rebuilds font and palette on the outer label, then updateDisplay() styles the
// inner one, measures, shortens and colours the text; paintEvent() repeats that last step, which
// picks up a new width. The inner label is a Qt child of the outer one, which deletes it.
ZuntLabelPrivate::ZuntLabelPrivate(ZuntLabel *owner)
    : owner(owner)
    , label(new QLabel(owner))
{
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(label);
}

ZuntLabelPrivate::~ZuntLabelPrivate() = default;

QFont ZuntLabelPrivate::buildFont() const
{
    QFont font;
    font.setBold(bold);
    const double points = scaledFontPointSize(double(fontSize));
    // Without a usable system font size the application's default size stays.
    if (std::isfinite(points) && points > 0.0)
        font.setPointSizeF(points);
    return font;
}

QPalette ZuntLabelPrivate::buildPalette() const
{
    // Starts from the application palette on each call, so an opacity applied earlier is not built
    // upon.
    QPalette palette = QGuiApplication::palette();
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(double(alpha));
    // Without a colour group, setColor() writes to all groups, so a disabled label gets the same
    // text colour as an active one.
    palette.setColor(QPalette::WindowText, color);
    return palette;
}

void ZuntLabelPrivate::updateDisplay()
{
    const QFont font = buildFont();
    label->setFont(font);
    label->setPalette(buildPalette());

    const QFontMetrics metrics(font);
    const int available = owner->width();
    QString display;
    // A text exactly as wide as the label fits: measured in whole pixels, it
    // must not be handed to elidedText(), which measures in fractions and may
    // cut it by a sliver.
    if (metrics.horizontalAdvance(text) - available <= 0) {
        display = text;
        label->setToolTip(QString());
    } else {
        // Shortening comes before the colour markup is added, so the added tags are not measured
        // and cannot be cut in half.
        display = metrics.elidedText(text, Qt::ElideRight, available, 0);
        label->setToolTip(display == text ? QString() : text);
    }
    label->setText(buildRichText(display));
}

QString ZuntLabelPrivate::buildRichText(QString &display)
{
    QString result = QStringLiteral("<html><head/><body><p>");
    // The third colour alone colours nothing: it only extends a colouring
    // that the first or second colour started.
    if (!firstColor.isValid() && !secondColor.isValid()) {
        result += display;
        return result + QStringLiteral("</p></body></html>");
    }

    const QColor *colors[] = {&firstColor, &secondColor, &thirdColor};
    int runs = 0;
    bool inRun = false;
    bool spanOpen = false;
    for (const QChar c : std::as_const(display)) {
        // In "3 of 12" the 3 starts run 1, the space ends it, the 1 starts run 2 and the 2
        // continues it.
        if (c.isNumber()) {
            if (!inRun) {
                ++runs;
                inRun = true;
                // The bound is tested before the index: a fourth run would read past the array. A
                // run with an invalid colour is still counted, so the next run keeps its own
                // colour.
                if (runs <= 3 && colors[runs - 1]->isValid()) {
                    result += QStringLiteral("<span style=\"color:%1;\">").arg(colors[runs - 1]->name());
                    spanOpen = true;
                }
            }
        } else {
            inRun = false;
            // Tracked apart from inRun, since a run without a colour has no span to close.
            if (spanOpen) {
                result += QStringLiteral("</span>");
                spanOpen = false;
            }
        }
        result += c;
    }
    return result + QStringLiteral("</p></body></html>");
}

ZuntLabel::ZuntLabel(QWidget *parent)
    : QLabel(parent)
    , d(std::make_unique<ZuntLabelPrivate>(this))
{
    // The signal's value is ignored, as setText() works out the point size again through
    // buildFont(). Passing this as context ends the connection with the label.
    connect(DrevaGsettings::getInstance(), &DrevaGsettings::fontSizeChange, this,
            [this](const QVariant &) { setText(d->text); });
}

ZuntLabel::~ZuntLabel() = default;

void ZuntLabel::setText(const QString &text)
{
    d->text = text;
    // The size hint depends on this label's own font, which updateDisplay() does not touch.
    setFont(d->buildFont());
    setPalette(d->buildPalette());
    // Never drawn (see paintEvent); it gives layouts the whole text's size hint.
    QLabel::setText(text);
    d->updateDisplay();
}

QString ZuntLabel::text() const
{
    return d->text;
}

void ZuntLabel::setAlignment(Qt::Alignment alignment)
{
    QLabel::setAlignment(alignment);
    // The inner label places the visible text; the call above keeps the value that alignment()
    // returns.
    d->label->setAlignment(alignment);
}

void ZuntLabel::setBold(bool bold)
{
    d->bold = bold;
}

bool ZuntLabel::isBold() const
{
    return d->bold;
}

void ZuntLabel::setFontSize(int size)
{
    d->fontSize = size;
}

int ZuntLabel::fontSize() const
{
    return d->fontSize;
}

void ZuntLabel::setFirstNumberColor(const QColor &color)
{
    d->firstColor = color;
}

QColor ZuntLabel::firstNumberColor() const
{
    return d->firstColor;
}

void ZuntLabel::setSecondNumberColor(const QColor &color)
{
    d->secondColor = color;
}

QColor ZuntLabel::secondNumberColor() const
{
    return d->secondColor;
}

void ZuntLabel::setThirdNumberColor(const QColor &color)
{
    d->thirdColor = color;
}

QColor ZuntLabel::thirdNumberColor() const
{
    return d->thirdColor;
}

void ZuntLabel::setTextAlpha(float alpha)
{
    d->alpha = alpha;
}

float ZuntLabel::textAlpha() const
{
    return d->alpha;
}

// QLabel::paintEvent() is not called, as it would draw the whole text behind the inner label's.
void ZuntLabel::paintEvent(QPaintEvent *)
{
    d->updateDisplay();
}

} // namespace zunt
