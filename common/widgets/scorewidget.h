// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef ZUNT_SCOREWIDGET_H
#define ZUNT_SCOREWIDGET_H

/**
 * \file scorewidget.h
 * A score from 1 to 5 shown as five images and chosen with the mouse.
 */

#include <zunt/zunt_export.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

class QLabel;

namespace zunt {

/**
 * A score from 1 to 5 shown as five 16 x 16 images, filled up to the score
 * and empty above it. A mouse press on a position sets the score.
 *
 * The widget has a fixed size of 112 x 16 pixels, across which the five
 * positions sit side by side, the first on the left. Both images are scaled
 * to 16 x 16 without keeping their aspect ratio and without smoothing, so
 * that small icons stay crisp. Until images are set, and wherever an image
 * is null, a position shows nothing.
 *
 * A press of any mouse button on position n sets the score to n, as
 * setScore(n) does. The press itself goes on as usual, to the position and
 * from there to this widget. Releases, double clicks and moves change
 * nothing. The widget emits no signal when the score changes: read score()
 * when the value is needed.
 *
 * Like every widget, it belongs to the GUI thread.
 *
 * \code
 * auto *score = new zunt::ScoreWidget(dialog);
 * score->setImages(QImage(QStringLiteral(":/star-filled.png")), QImage(QStringLiteral(":/star-empty.png")));
 * score->setScore(3);
 * \endcode
 *
 * \headerfile scorewidget.h <zunt/scorewidget.h>
 */
class ZUNT_EXPORT ScoreWidget : public QWidget
{
    Q_OBJECT
    /**
     * The image of a position at or below the score, scaled to 16 x 16.
     * A pixmap, not an image, so that forms can edit it; it leaves the
     * score as it is.
     * \sa filledImage(), setFilledImage(), setImages()
     */
    Q_PROPERTY(QPixmap filledImage READ filledImage WRITE setFilledImage) // clazy:exclude=qproperty-without-notify (for forms; nothing binds to it)
    /**
     * The image of a position above the score, scaled to 16 x 16.
     * A pixmap, not an image, so that forms can edit it; it leaves the
     * score as it is.
     * \sa emptyImage(), setEmptyImage(), setImages()
     */
    Q_PROPERTY(QPixmap emptyImage READ emptyImage WRITE setEmptyImage) // clazy:exclude=qproperty-without-notify (for forms; nothing binds to it)
    /**
     * The score, shown when it is 1 to 5; 5 unless set.
     * \sa score(), setScore()
     */
    Q_PROPERTY(int score READ score WRITE setScore) // clazy:exclude=qproperty-without-notify (for forms; nothing binds to it)

public:
    /**
     * Builds the widget at its fixed size with the score 5 and no images,
     * so that all five positions are blank.
     *
     * \param parent the parent widget, or nullptr for a window of its own
     */
    explicit ScoreWidget(QWidget *parent = nullptr);
    /** Destroys the widget and its five positions. */
    ~ScoreWidget() override;

    /**
     * Stores both images and shows the full score of 5.
     *
     * The score becomes 5 whatever it was; call setScore() afterwards to
     * show another one.
     *
     * \param filled the image of positions at or below the score; a null
     *        image leaves those positions blank
     * \param empty the image of positions above the score; a null image
     *        leaves those positions blank
     * \sa setFilledImage(), setEmptyImage()
     */
    void setImages(const QImage &filled, const QImage &empty);
    /**
     * Stores @p filled as the image of filled positions and shows it, keeping
     * the empty image and the score.
     *
     * With a score outside 1 to 5 the positions show the full score of 5,
     * while score() keeps returning the stored value.
     *
     * \param filled the new image; a null pixmap leaves filled positions blank
     * \sa filledImage(), setImages()
     */
    void setFilledImage(const QPixmap &filled);
    /**
     * The image of filled positions last stored, as a pixmap; a null pixmap
     * before any was set.
     *
     * \return the image as given, not scaled
     * \sa setFilledImage(), setImages()
     */
    QPixmap filledImage() const;
    /**
     * Stores @p empty as the image of empty positions and shows it, keeping
     * the filled image and the score.
     *
     * With a score outside 1 to 5 the positions show the full score of 5,
     * while score() keeps returning the stored value.
     *
     * \param empty the new image; a null pixmap leaves empty positions blank
     * \sa emptyImage(), setImages()
     */
    void setEmptyImage(const QPixmap &empty);
    /**
     * The image of empty positions last stored, as a pixmap; a null pixmap
     * before any was set.
     *
     * \return the image as given, not scaled
     * \sa setEmptyImage(), setImages()
     */
    QPixmap emptyImage() const;
    /**
     * Stores @p score; shows it when it is 1 to 5, else leaves the images as they are.
     *
     * \param score the score; 0, negative values and values above 5 are
     *        stored and returned by score(), but what the positions show
     *        does not change
     * \sa score()
     */
    void setScore(int score);
    /**
     * The score last stored by setScore(), a press or setImages(); 5 before any.
     *
     * \return the stored score, which may lie outside 1 to 5 when setScore()
     *         was given such a value
     * \sa setScore()
     */
    int score() const;

private:
    // The positions' filter, which the constructor installs: a mouse press
    // on one, with any button, sets the score; every event goes on.
    bool eventFilter(QObject *watched, QEvent *event) override;

    QLabel *m_position1;
    QLabel *m_position2;
    QLabel *m_position3;
    QLabel *m_position4;
    QLabel *m_position5;
    QImage m_filled;
    QImage m_empty;
    int m_score = 5;
};

} // namespace zunt

#endif
