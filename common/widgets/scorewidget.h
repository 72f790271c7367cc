#ifndef ZUNT_SCOREWIDGET_H
#define ZUNT_SCOREWIDGET_H

#include <QImage>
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

public:
    explicit ScoreWidget(QWidget *parent = nullptr);
    ~ScoreWidget() override;

    /** Stores both images and shows the full score of 5. */
    void setImages(const QImage &filled, const QImage &empty);
    /** Stores @p score; shows it when it is 1 to 5, else leaves the images as they are. */
    void setScore(int score);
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
