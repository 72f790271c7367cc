#ifndef ZUNT_SCOREWIDGET_H
#define ZUNT_SCOREWIDGET_H

#include <QImage>
#include <QPixmap>
#include <QWidget>

class QLabel;

namespace zunt {

/**
 * A score from 1 to 5 shown as five 16 x 16 images, filled up to the score
 * and empty above it. A mouse press on a position sets the score.
 */
class ScoreWidget : public QWidget
{
    Q_OBJECT
    /**
     * The image of a position at or below the score, scaled to 16 x 16.
     * A pixmap, not an image, so that forms can edit it; it leaves the
     * score as it is.
     * \sa filledImage(), setFilledImage(), setImages()
     */
    Q_PROPERTY(QPixmap filledImage READ filledImage WRITE setFilledImage)
    /**
     * The image of a position above the score, scaled to 16 x 16.
     * A pixmap, not an image, so that forms can edit it; it leaves the
     * score as it is.
     * \sa emptyImage(), setEmptyImage(), setImages()
     */
    Q_PROPERTY(QPixmap emptyImage READ emptyImage WRITE setEmptyImage)
    /**
     * The score, shown when it is 1 to 5; 5 unless set.
     * \sa score(), setScore()
     */
    Q_PROPERTY(int score READ score WRITE setScore)

public:
    explicit ScoreWidget(QWidget *parent = nullptr);
    ~ScoreWidget() override;

    /**
     * Stores both images and shows the full score of 5.
     * \sa setFilledImage(), setEmptyImage()
     */
    void setImages(const QImage &filled, const QImage &empty);
    /**
     * Stores @p filled as the image of filled positions and shows it, keeping
     * the empty image and the score.
     * \sa filledImage(), setImages()
     */
    void setFilledImage(const QPixmap &filled);
    /**
     * The image of filled positions last stored, as a pixmap; a null pixmap
     * before any was set.
     * \sa setFilledImage(), setImages()
     */
    QPixmap filledImage() const;
    /**
     * Stores @p empty as the image of empty positions and shows it, keeping
     * the filled image and the score.
     * \sa emptyImage(), setImages()
     */
    void setEmptyImage(const QPixmap &empty);
    /**
     * The image of empty positions last stored, as a pixmap; a null pixmap
     * before any was set.
     * \sa setEmptyImage(), setImages()
     */
    QPixmap emptyImage() const;
    /**
     * Stores @p score; shows it when it is 1 to 5, else leaves the images as they are.
     * \sa score()
     */
    void setScore(int score);
    /**
     * The score last stored by setScore(), a press or setImages(); 5 before any.
     * \sa setScore()
     */
    int score() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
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
