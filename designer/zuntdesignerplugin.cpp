// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "zuntdesignerplugin.h"

#include "designerwidget.h"

#include <zunt/zunt.h>

#include <QImage>

namespace zunt {

namespace {

// Stand-ins that Designer shows until the form sets images of its own.
const char *const SampleFilledImage = ":/zunt/designer/star-filled.png";
const char *const SampleEmptyImage = ":/zunt/designer/star-empty.png";

// Decodes the literal as UTF-8 on every call. Neighbouring literals in one call are joined before
// it runs, so a long text or XML form arrives as a single string.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Builds one entry per widget. The braces fill the description's fields by position, so an entry
// must keep the order of the type's declaration. Each class name stands twice, as the first text
// and in the XML's class attribute, and the two must agree for Designer to accept the widget. The
// last field is an optional function; only ScoreWidget gives one.
QList<DesignerWidget::Description> descriptions()
{
    return {
        {
            text("zunt::ZuntLabel"),
            text("zunt/zuntlabel.h"),
            text(":/zunt/designer/zuntlabel.png"),
            text("Single-line label with coloured numbers"),
            text("A single-line label for short status texts. The first three runs of digits can each have a "
                 "colour of their own; the rest of the text keeps the window-text colour at a chosen opacity. "
                 "Text wider than the label ends in an ellipsis and shows whole in a tooltip. The font follows "
                 "the desktop's system font size."),
            text("<ui language=\"c++\" displayname=\"ZuntLabel\">"
                 " <widget class=\"zunt::ZuntLabel\" name=\"zuntLabel\">"
                 "  <property name=\"geometry\"><rect><x>0</x><y>0</y><width>160</width><height>24</height></rect></property>"
                 "  <property name=\"text\"><string>42 of 100</string></property>"
                 " </widget>"
                 "</ui>"),
            [](QWidget *parent) -> QWidget * { return new ZuntLabel(parent); },
            {},
        },
        {
            text("zunt::RadiusWidget"),
            text("zunt/radiuswidget.h"),
            text(":/zunt/designer/radiuswidget.png"),
            text("Rounded panel in a palette colour"),
            text("A panel filled with one rounded rectangle in a colour of the application palette, chosen by "
                 "its role; the corner radius is in pixels."),
            text("<ui language=\"c++\" displayname=\"RadiusWidget\">"
                 " <widget class=\"zunt::RadiusWidget\" name=\"radiusWidget\">"
                 "  <property name=\"geometry\"><rect><x>0</x><y>0</y><width>120</width><height>80</height></rect></property>"
                 "  <property name=\"radius\"><number>8</number></property>"
                 " </widget>"
                 "</ui>"),
            [](QWidget *parent) -> QWidget * { return new RadiusWidget(parent); },
            {},
        },
        {
            text("zunt::ScoreWidget"),
            text("zunt/scorewidget.h"),
            text(":/zunt/designer/scorewidget.png"),
            text("Score from 1 to 5 as five images"),
            text("A score from 1 to 5 shown as five 16 x 16 images, filled up to the score and empty above it; "
                 "a click on a position sets the score. Designer shows sample stars until the filled and empty "
                 "images are set; a program shows nothing for an image it was not given."),
            text("<ui language=\"c++\" displayname=\"ScoreWidget\">"
                 " <widget class=\"zunt::ScoreWidget\" name=\"scoreWidget\">"
                 "  <property name=\"score\"><number>3</number></property>"
                 " </widget>"
                 "</ui>"),
            [](QWidget *parent) -> QWidget * { return new ScoreWidget(parent); },
            [](QWidget *widget) {
                // The cast is unchecked, so this function must only be handed a widget made by the
                // factory just above it.
                auto *score = static_cast<ScoreWidget *>(widget);
                // Read before the images change and written back afterwards, so a score of 4 is
                // still 4 at the end, whatever setImages() does to it.
                const int kept = score->score();
                score->setImages(QImage(QLatin1String(SampleFilledImage)), QImage(QLatin1String(SampleEmptyImage)));
                score->setScore(kept);
            },
        },
    };
}

} // namespace

// Turns each description into a DesignerWidget, in list order. The plugin passes itself along with
// each one, and m_widgets holds plain pointers.
ZuntDesignerPlugin::ZuntDesignerPlugin(QObject *parent)
    : QObject(parent)
{
    // The reference is not const on purpose: moving from a const element would copy its strings
    // instead. The temporary list lives until the loop ends.
    for (DesignerWidget::Description &description : descriptions())
        m_widgets.append(new DesignerWidget(std::move(description), this));
}

ZuntDesignerPlugin::~ZuntDesignerPlugin() = default;

// Returns a copy of the list, but with the same pointers in it. Every call therefore gives the
// same objects, and the caller must not delete them.
QList<QDesignerCustomWidgetInterface *> ZuntDesignerPlugin::customWidgets() const
{
    return m_widgets;
}

} // namespace zunt
