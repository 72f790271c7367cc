#ifndef ZUNT_ZUNTLABEL_H
#define ZUNT_ZUNTLABEL_H

#include <QColor>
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
    /**
     * The whole text, before any shortening; replaces QLabel's property so
     * that forms reach setText() of this class.
     * \sa text(), setText()
     */
    Q_PROPERTY(QString text READ text WRITE setText)
    /**
     * The alignment of this label and the inner one; replaces QLabel's
     * property so that forms reach setAlignment() of this class.
     * \sa setAlignment()
     */
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
    /**
     * Whether the text is bold; false unless set.
     * \sa isBold(), setBold()
     */
    Q_PROPERTY(bool bold READ isBold WRITE setBold)
    /**
     * The design font size in pixels; 14 unless set.
     * \sa fontSize(), setFontSize()
     */
    Q_PROPERTY(int fontSize READ fontSize WRITE setFontSize)
    /**
     * The colour of the first run of number characters; invalid (uncoloured) unless set.
     * \sa firstNumberColor(), setFirstNumberColor()
     */
    Q_PROPERTY(QColor firstNumberColor READ firstNumberColor WRITE setFirstNumberColor)
    /**
     * The colour of the second run of number characters; invalid (uncoloured) unless set.
     * \sa secondNumberColor(), setSecondNumberColor()
     */
    Q_PROPERTY(QColor secondNumberColor READ secondNumberColor WRITE setSecondNumberColor)
    /**
     * The colour of the third run of number characters; invalid (uncoloured) unless set.
     * \sa thirdNumberColor(), setThirdNumberColor()
     */
    Q_PROPERTY(QColor thirdNumberColor READ thirdNumberColor WRITE setThirdNumberColor)
    /**
     * The opacity of the uncoloured text, 0.0 to 1.0; 1.0 unless set. A
     * double, which form editors offer, over the stored float.
     * \sa textAlpha(), setTextAlpha()
     */
    Q_PROPERTY(double textAlpha READ textAlpha WRITE setTextAlpha)

public:
    explicit ZuntLabel(QWidget *parent = nullptr);
    ~ZuntLabel() override;

    /**
     * Stores @p text and rebuilds font, palette and display. Hides QLabel::setText.
     * \sa text()
     */
    void setText(const QString &text);
    /**
     * The whole text last given to setText(), before any shortening. Hides QLabel::text.
     * \sa setText()
     */
    QString text() const;
    /**
     * Aligns this label and the inner one at once. Hides QLabel::setAlignment.
     * QLabel::alignment() returns it.
     */
    void setAlignment(Qt::Alignment alignment);

    /**
     * Stores whether the text is bold.
     * \sa isBold()
     */
    void setBold(bool bold);
    /**
     * Whether setBold() last stored bold; false before any call.
     * \sa setBold()
     */
    bool isBold() const;
    /**
     * The design size in pixels, converted with scaledFontPointSize().
     * \sa fontSize()
     */
    void setFontSize(int size);
    /**
     * The design size in pixels last given to setFontSize(), 14 before any call.
     * \sa setFontSize()
     */
    int fontSize() const;
    /**
     * Stores the colour of the first run of number characters.
     * \sa firstNumberColor()
     */
    void setFirstNumberColor(const QColor &color);
    /**
     * The colour last given to setFirstNumberColor(), invalid before any call.
     * \sa setFirstNumberColor()
     */
    QColor firstNumberColor() const;
    /**
     * Stores the colour of the second run of number characters.
     * \sa secondNumberColor()
     */
    void setSecondNumberColor(const QColor &color);
    /**
     * The colour last given to setSecondNumberColor(), invalid before any call.
     * \sa setSecondNumberColor()
     */
    QColor secondNumberColor() const;
    /**
     * Stores the colour of the third run of number characters.
     * \sa thirdNumberColor()
     */
    void setThirdNumberColor(const QColor &color);
    /**
     * The colour last given to setThirdNumberColor(), invalid before any call.
     * \sa setThirdNumberColor()
     */
    QColor thirdNumberColor() const;
    /**
     * Opacity of the uncoloured text, 0.0 to 1.0.
     * \sa textAlpha()
     */
    void setTextAlpha(float alpha);
    /**
     * The opacity last given to setTextAlpha(), 1.0 before any call.
     * \sa setTextAlpha()
     */
    float textAlpha() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<ZuntLabelPrivate> const d;
};

} // namespace zunt

#endif
