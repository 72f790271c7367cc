#ifndef ZUNT_ZUNTLABEL_H
#define ZUNT_ZUNTLABEL_H

#include <QLabel>

#include <memory>

namespace zunt {

class ZuntLabelPrivate;

/**
 * A single-line label for short status texts with figures in them. The
 * first three runs of number characters can each have a colour of their own;
 * the rest keeps the palette's window-text colour at a chosen opacity. Text
 * wider than the label is cut at the right with an ellipsis and offered
 * whole as a tooltip. The font follows the desktop's system font size.
 *
 * The setters only store: values take effect at the next setText() (this
 * label and the inner one) or repaint (the inner label).
 */
class ZuntLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ZuntLabel(QWidget *parent = nullptr);
    ~ZuntLabel() override;

    /** Stores @p text and rebuilds font, palette and display. Hides QLabel::setText. */
    void setText(const QString &text);
    /** Aligns this label and the inner one at once. Hides QLabel::setAlignment. */
    void setAlignment(Qt::Alignment alignment);

    void setBold(bool bold);
    /** The design size in pixels, converted with scaledFontPointSize(). */
    void setFontSize(int size);
    void setFirstNumberColor(const QColor &color);
    void setSecondNumberColor(const QColor &color);
    void setThirdNumberColor(const QColor &color);
    /** Opacity of the uncoloured text, 0.0 to 1.0. */
    void setTextAlpha(float alpha);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<ZuntLabelPrivate> const d;
};

} // namespace zunt

#endif
