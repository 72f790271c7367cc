// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "textlabel.h"

#include "utils.h"

#include <zunt/drevagsettings.h>
#include <zunt/settingsschema.h>

#include <QFontMetrics>
#include <QGSettings>
#include <QHBoxLayout>
#include <QTimer>

#include <cmath>

namespace ubex_tool {

namespace {
// The desktop style schema's font family key as GSettings and as
// gsettings-qt spell it, since either may be reported.
const QLatin1String SystemFontKey("system-font");
const QLatin1String SystemFontCamelKey("systemFont");
} // namespace

TextLabel::TextLabel(QWidget *parent)
    : QLabel(parent)
    , m_label(new QLabel(this))
{
    auto *layout = new QHBoxLayout;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    setLayout(layout);

    connect(zunt::DrevaGsettings::getInstance(), &zunt::DrevaGsettings::fontSizeChange, this,
            [this] { setFontSize(m_fontSize, m_bold); });

    // Opening a schema that is not installed aborts the process inside GLib:
    // without the desktop's schema the label follows the size watcher alone.
    const QByteArray schemaId(zunt::StyleSchemaId);
    if (isSchemaInstalled(schemaId)) {
        auto *style = new QGSettings(schemaId, QByteArray(), this);
        connect(style, &QGSettings::changed, this, [this](const QString &key) {
            if (key == SystemFontKey || key == SystemFontCamelKey)
                setFontSize(m_fontSize, m_bold);
        });
    }

    QTimer::singleShot(0, Qt::PreciseTimer, this, [this] { setFontSize(m_fontSize, m_bold); });
}

TextLabel::~TextLabel() = default;

void TextLabel::setText(const QString &text)
{
    m_fullText = text;
    // Never drawn (see paintEvent); it gives layouts the whole text's size hint.
    QLabel::setText(text);
    update();
}

void TextLabel::setTextColor(const QColor &color)
{
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::Text, color);
    setPalette(palette);
    m_label->setPalette(palette);
}

void TextLabel::setTextFilter(const TextFilter &filter)
{
    m_textFilter = filter;
}

void TextLabel::setFontSize(double size, bool bold)
{
    m_fontSize = size;
    m_bold = bold;

    QFont font;
    const double points = scaledFontPointSize(size);
    // Without a usable system font size the application's default size stays.
    if (std::isfinite(points) && points > 0.0)
        font.setPointSizeF(points);
    font.setBold(bold);
    setFont(font);
    m_label->setFont(font);
    update();
}

void TextLabel::paintEvent(QPaintEvent *)
{
    // Decided afresh on every paint, so a resize re-shortens without bookkeeping.
    QString displayText;
    const QFontMetrics metrics(m_label->font());
    const int available = m_label->width();
    if (metrics.horizontalAdvance(m_fullText) - available > 0) {
        displayText = metrics.elidedText(m_fullText, Qt::ElideRight, available, 0);
        m_label->setToolTip(m_fullText);
    } else {
        displayText = m_fullText;
        m_label->setToolTip(QString());
    }
    if (m_textFilter)
        displayText = m_textFilter(displayText);
    m_label->setText(displayText);
}

} // namespace ubex_tool
