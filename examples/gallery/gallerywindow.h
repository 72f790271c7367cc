// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef ZUNT_GALLERYWINDOW_H
#define ZUNT_GALLERYWINDOW_H

#include <QWidget>

#include <zunt/zunt.h>

class QLabel;

namespace zunt {
class ScoreWidget;
}

// One window with every public widget of zunt, the desktop font size as the
// style watcher follows it and the system's version as given.
class GalleryWindow : public QWidget
{
    Q_OBJECT

public:
    // main() passes zunt::getSystemVersion().
    explicit GalleryWindow(const zunt::SystemVersionInfo &version, QWidget *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *labelSection();
    QWidget *panelSection();
    QWidget *scoreSection();
    QWidget *fontSizeSection();
    QWidget *systemVersionSection(const zunt::SystemVersionInfo &version);

    void showScore();
    void showFontSize();

    zunt::ScoreWidget *m_score = nullptr;
    QLabel *m_scoreValue = nullptr;
    QLabel *m_fontSize = nullptr;
};

#endif
