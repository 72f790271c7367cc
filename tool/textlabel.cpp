#include "textlabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>

namespace ubex_tool {

TextLabel::TextLabel(QWidget *parent)
    : QLabel(parent)
    , m_label(new QLabel(this))
{
    auto *layout = new QHBoxLayout;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    setLayout(layout);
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
