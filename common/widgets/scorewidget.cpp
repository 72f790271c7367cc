// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "scorewidget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

namespace zunt {

namespace {
// Draws a score as a row of labels whose pixmaps are rebuilt from two stored images when a score
// in range is set. A mouse press on a label arrives through eventFilter(), which turns the label's
// place in the row into a number and hands it to setScore(). The single-image setters go through
// setImages(), which resets the score, so they save it first and store it again afterwards.
constexpr int Positions = 5;
constexpr int ImageSize = 16;
constexpr int WidgetWidth = 112;
} // namespace

ScoreWidget::ScoreWidget(QWidget *parent)
    : QWidget(parent)
{
    // With no spacing, 112 pixels over five labels give about 22 each, so the gaps between the
    // 16-pixel images come from the labels' own width.
    setFixedSize(WidgetWidth, ImageSize);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QLabel **position : {&m_position1, &m_position2, &m_position3, &m_position4, &m_position5}) {
        *position = new QLabel(this);
        layout->addWidget(*position);
    }
    for (QLabel *position : {m_position1, m_position2, m_position3, m_position4, m_position5})
        position->installEventFilter(this);
}

ScoreWidget::~ScoreWidget() = default;

void ScoreWidget::setImages(const QImage &filled, const QImage &empty)
{
    m_filled = filled;
    m_empty = empty;
    // Has to follow both assignments, because setScore() draws from the stored images.
    setScore(Positions);
}

void ScoreWidget::setFilledImage(const QPixmap &filled)
{
    // setImages() shows the full score; a form that sets the score before
    // the images would otherwise lose it.
    const int score = m_score;
    setImages(filled.toImage(), m_empty);
    setScore(score);
}

QPixmap ScoreWidget::filledImage() const
{
    return QPixmap::fromImage(m_filled);
}

void ScoreWidget::setEmptyImage(const QPixmap &empty)
{
    const int score = m_score;
    setImages(m_filled, empty.toImage());
    setScore(score);
}

QPixmap ScoreWidget::emptyImage() const
{
    return QPixmap::fromImage(m_empty);
}

void ScoreWidget::setScore(int score)
{
    m_score = score;
    if (score < 1 || score > Positions)
        return;
    int position = 1;
    for (QLabel *label : {m_position1, m_position2, m_position3, m_position4, m_position5}) {
        // With a score of 3, positions 1 to 3 take the filled image and 4 and 5 the empty one.
        const QImage &image = position <= score ? m_filled : m_empty;
        // A missing image shows as a blank position (Qt would warn about scaling it).
        label->setPixmap(image.isNull() ? QPixmap()
                                        : QPixmap::fromImage(image.scaled(ImageSize, ImageSize, Qt::IgnoreAspectRatio,
                                                                          Qt::FastTransformation),
                                                             Qt::AutoColor));
        ++position;
    }
}

int ScoreWidget::score() const
{
    return m_score;
}

bool ScoreWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        int position = 1;
        for (QLabel *label : {m_position1, m_position2, m_position3, m_position4, m_position5}) {
            // Counting runs in the layout's order, so a press on the third label arrives here with
            // position 3.
            if (watched == label) {
                setScore(position);
                break;
            }
            ++position;
        }
    }
    // The press still reaches the label.
    return QWidget::eventFilter(watched, event);
}

} // namespace zunt
