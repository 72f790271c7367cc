// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef ZUNT_ZUNTLABEL_P_H
#define ZUNT_ZUNTLABEL_P_H

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QLabel;

namespace zunt {

class ZuntLabel;

class ZuntLabelPrivate
{
public:
    explicit ZuntLabelPrivate(ZuntLabel *owner);
    virtual ~ZuntLabelPrivate();

    /** Rebuilds the inner label's font, palette, tooltip and text. */
    void updateDisplay();
    /** The inner label's rich text for @p display: number runs coloured, nothing escaped. */
    QString buildRichText(QString &display);

    QFont buildFont() const;
    QPalette buildPalette() const;

    ZuntLabel *owner;
    QLabel *label;
    QString text;
    bool bold = false;
    int fontSize = 14;
    float alpha = 1.0f;
    QColor firstColor;
    QColor secondColor;
    QColor thirdColor;
};

} // namespace zunt

#endif
