// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef ZUNT_ZUNTLABEL_H
#define ZUNT_ZUNTLABEL_H

/**
 * \file zuntlabel.h
 * A single-line status label with coloured figures, shortened with a
 * tooltip when it does not fit.
 */

#include <zunt/zunt_export.h>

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
 *
 * The text is shown by an inner QLabel that fills this one. This label's
 * own QLabel text holds the whole text and is never drawn: it gives layouts
 * the size hint of the whole text.
 *
 * <b>Numbers.</b> A run is a stretch of characters for which
 * QChar::isNumber() holds: digits of any script, full-width digits and
 * circled numbers count, ideographic numerals do not, and "3.5" is two runs.
 * The first run takes firstNumberColor(), the second secondNumberColor(), the
 * third thirdNumberColor(); later runs stay uncoloured. An invalid colour
 * leaves its run uncoloured, and the third colour only applies when the
 * first or the second colour is valid. A colour's alpha plays no part.
 *
 * <b>Shortening.</b> The text is measured in whole pixels with the label's
 * font against the label's width. A text that fits, also exactly, is shown
 * whole without a tooltip. A wider one is cut at the right to fit, with
 * "…" at the end, and the inner label's tooltip holds the whole text; it is
 * measured again at each repaint, so resizing the label shortens or restores
 * it.
 *
 * <b>Markup.</b> The text goes into rich text as it is, not escaped: markup
 * in it is interpreted, and counted as characters when the text is measured.
 * Escape text from outside with QString::toHtmlEscaped() first.
 *
 * <b>Font and colours.</b> setText() gives this label and the inner one the
 * application's default font, made bold if isBold(), at the point size that
 * scaledFontPointSize() gives for fontSize(), and the application palette
 * with the window-text colour at textAlpha(). A font or palette set on the
 * label from outside is replaced. When the desktop reports no system font
 * size (no style schema, see DrevaGsettings) the default font's size stays.
 * When the desktop's system font size changes, the label calls setText()
 * with its text again, so values stored since then take effect too.
 *
 * Like every widget, it belongs to the GUI thread.
 *
 * \code
 * auto *status = new zunt::ZuntLabel(dialog);
 * status->setFontSize(14);
 * status->setFirstNumberColor(QColor(0x1d, 0x6f, 0xe6));
 * status->setText(tr("%1 of %2 files checked").arg(done).arg(total));
 * \endcode
 *
 * \headerfile zuntlabel.h <zunt/zuntlabel.h>
 * \sa DrevaGsettings, scaledFontPointSize()
 */
class ZUNT_EXPORT ZuntLabel : public QLabel
{
    Q_OBJECT
    /**
     * The whole text, before any shortening; replaces QLabel's property so
     * that forms reach setText() of this class.
     * \sa text(), setText()
     */
    Q_PROPERTY(QString text READ text WRITE setText) // clazy:exclude=qproperty-without-notify (for forms; nothing binds to it)
    /**
     * The alignment of this label and the inner one; replaces QLabel's
     * property so that forms reach setAlignment() of this class.
     * \sa setAlignment()
     */
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment) // clazy:exclude=qproperty-without-notify (for forms; nothing binds to it)
    /**
     * Whether the text is bold; false unless set.
     * \sa isBold(), setBold()
     */
    Q_PROPERTY(bool bold READ isBold WRITE setBold) // clazy:exclude=qproperty-without-notify (for forms; nothing binds to it)
    /**
     * The design font size in pixels; 14 unless set.
     * \sa fontSize(), setFontSize()
     */
    Q_PROPERTY(int fontSize READ fontSize WRITE setFontSize) // clazy:exclude=qproperty-without-notify (for forms; nothing binds to it)
    /**
     * The colour of the first run of number characters; invalid (uncoloured) unless set.
     * \sa firstNumberColor(), setFirstNumberColor()
     */
    Q_PROPERTY(QColor firstNumberColor READ firstNumberColor WRITE setFirstNumberColor) // clazy:exclude=qproperty-without-notify (for forms; nothing binds to it)
    /**
     * The colour of the second run of number characters; invalid (uncoloured) unless set.
     * \sa secondNumberColor(), setSecondNumberColor()
     */
    Q_PROPERTY(QColor secondNumberColor READ secondNumberColor WRITE setSecondNumberColor) // clazy:exclude=qproperty-without-notify (for forms; nothing binds to it)
    /**
     * The colour of the third run of number characters; invalid (uncoloured) unless set.
     * \sa thirdNumberColor(), setThirdNumberColor()
     */
    Q_PROPERTY(QColor thirdNumberColor READ thirdNumberColor WRITE setThirdNumberColor) // clazy:exclude=qproperty-without-notify (for forms; nothing binds to it)
    /**
     * The opacity of the uncoloured text, 0.0 to 1.0; 1.0 unless set. A
     * double, which form editors offer, over the stored float.
     * \sa textAlpha(), setTextAlpha()
     */
    Q_PROPERTY(double textAlpha READ textAlpha WRITE setTextAlpha) // clazy:exclude=qproperty-without-notify (for forms; nothing binds to it)

public:
    /**
     * Builds an empty label: not bold, design size 14, no number colours,
     * full opacity, aligned left and centred vertically. It follows the
     * desktop's system font size from now on.
     *
     * \param parent the parent widget, or nullptr for a window of its own
     */
    explicit ZuntLabel(QWidget *parent = nullptr);
    /** Destroys the label and its inner label. */
    ~ZuntLabel() override;

    /**
     * Stores @p text and rebuilds font, palette and display. Hides QLabel::setText.
     *
     * Everything stored by the other setters takes effect here. Reached
     * through a QLabel pointer or a connection to QLabel's slot by name,
     * QLabel::setText() changes only the size hint, nothing that is shown.
     *
     * \param text the whole text; rich-text markup in it is interpreted
     *        (see the class description)
     * \sa text()
     */
    void setText(const QString &text);
    /**
     * The whole text last given to setText(), before any shortening. Hides QLabel::text.
     *
     * \return the text as given; an empty string before any call
     * \sa setText()
     */
    QString text() const;
    /**
     * Aligns this label and the inner one at once. Hides QLabel::setAlignment.
     * QLabel::alignment() returns it.
     *
     * Takes effect at once, unlike the other setters.
     *
     * \param alignment the alignment; Qt::AlignLeft | Qt::AlignVCenter
     *        unless set
     */
    void setAlignment(Qt::Alignment alignment);

    /**
     * Stores whether the text is bold.
     *
     * \param bold true for a bold font from the next setText() on
     * \sa isBold()
     */
    void setBold(bool bold);
    /**
     * Whether setBold() last stored bold; false before any call.
     *
     * \return the stored value
     * \sa setBold()
     */
    bool isBold() const;
    /**
     * The design size in pixels, converted with scaledFontPointSize().
     *
     * \param size the size in pixels at the system font size 10; one for
     *        which no point size above 0 comes out, such as 0 or a negative
     *        size, leaves the application's default size
     * \sa fontSize()
     */
    void setFontSize(int size);
    /**
     * The design size in pixels last given to setFontSize(), 14 before any call.
     *
     * \return the stored size, as given
     * \sa setFontSize()
     */
    int fontSize() const;
    /**
     * Stores the colour of the first run of number characters.
     *
     * \param color the colour; an invalid QColor leaves the run uncoloured
     * \sa firstNumberColor()
     */
    void setFirstNumberColor(const QColor &color);
    /**
     * The colour last given to setFirstNumberColor(), invalid before any call.
     *
     * \return the stored colour
     * \sa setFirstNumberColor()
     */
    QColor firstNumberColor() const;
    /**
     * Stores the colour of the second run of number characters.
     *
     * \param color the colour; an invalid QColor leaves the run uncoloured
     * \sa secondNumberColor()
     */
    void setSecondNumberColor(const QColor &color);
    /**
     * The colour last given to setSecondNumberColor(), invalid before any call.
     *
     * \return the stored colour
     * \sa setSecondNumberColor()
     */
    QColor secondNumberColor() const;
    /**
     * Stores the colour of the third run of number characters.
     *
     * \param color the colour; it only applies when the first or the second
     *        colour is valid, and an invalid QColor leaves the run uncoloured
     * \sa thirdNumberColor()
     */
    void setThirdNumberColor(const QColor &color);
    /**
     * The colour last given to setThirdNumberColor(), invalid before any call.
     *
     * \return the stored colour
     * \sa setThirdNumberColor()
     */
    QColor thirdNumberColor() const;
    /**
     * Opacity of the uncoloured text, 0.0 to 1.0.
     *
     * \param alpha the opacity of the palette's window-text colour in every
     *        colour group, for this label and the inner one; the coloured
     *        runs keep full strength. QColor holds a value outside 0.0 to 1.0
     *        at the nearer end, with a warning each time the label builds
     *        its palette (at setText() and at each repaint).
     * \sa textAlpha()
     */
    void setTextAlpha(float alpha);
    /**
     * The opacity last given to setTextAlpha(), 1.0 before any call.
     *
     * \return the stored value, as given
     * \sa setTextAlpha()
     */
    float textAlpha() const;

protected:
    /**
     * Brings the inner label up to date with the stored values and the
     * label's current width: its font, palette, text and tooltip. This label
     * paints nothing itself.
     *
     * \param event unused
     */
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<ZuntLabelPrivate> const d;
};

} // namespace zunt

#endif
