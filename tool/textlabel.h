// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TOOL_TEXTLABEL_H
#define UBEX_TOOL_TEXTLABEL_H

#include <QLabel>

#include <functional>

namespace ubex_tool {

/**
 * A single-line caption that never overflows: text wider than the label is
 * cut at the right with an ellipsis and offered whole as a tooltip. An
 * optional filter rewrites the shown text just before display.
 *
 * The label keeps the full text as its own QLabel text, for its size hint,
 * but draws nothing itself: an inner QLabel shows the (shortened) text.
 *
 * Its font follows the desktop: a design size converted to points by the
 * system font size, re-applied when that size or the system font changes.
 * The first font is applied on the first pass of the event loop.
 */
class TextLabel : public QLabel
{
    Q_OBJECT

public:
    using TextFilter = std::function<QString(QString)>;

    explicit TextLabel(QWidget *parent = nullptr);
    ~TextLabel() override;

    /** Stores @p text and repaints; hides QLabel::setText. */
    void setText(const QString &text);

    /** Sets the QPalette::Text colour of this label and the inner one. */
    void setTextColor(const QColor &color);

    /** Replaces the filter; takes effect at the next repaint. An empty filter removes it. */
    void setTextFilter(const TextFilter &filter);

    /**
     * Stores the design size @p size (pixels) and the weight, and applies the
     * font built from them; later desktop changes keep both.
     */
    void setFontSize(double size, bool bold);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_fullText;
    TextFilter m_textFilter;
    QLabel *m_label;
    double m_fontSize = 14.0;
    bool m_bold = false;
};

} // namespace ubex_tool

#endif
