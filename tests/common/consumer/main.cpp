// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include <zunt/zunt.h>

// The library's headers are reached through their folder only: its generic
// names must not shadow a program's own headers.
#if __has_include(<fontsize.h>) || __has_include(<drevagsettings.h>)
#error "the library's header folder is on the include path"
#endif

#include "ui_zuntform.h"

#include <QApplication>
#include <QLabel>
#include <QTextStream>

#ifdef ZUNT_DESIGNER_DIR
#include <QFile>
#include <QUiLoader>

#include <memory>
#endif

// Uses the library as an outside program would: it makes widgets directly, then through a
// uic-generated form, and prints one line of values for each group to stdout. With
// ZUNT_DESIGNER_DIR defined it also loads a form at run time through the plugin. No window is
// shown and no event loop runs, and the exit code is 0 whatever was printed, so the result lies in
// the output alone.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);

    zunt::ZuntLabel label;
    label.resize(400, 30);
    label.setFirstNumberColor(QColor(255, 0, 0));
    label.setText(QStringLiteral("a1b"));
    // findChild() looks at descendants only, so the text comes from a QLabel inside the widget,
    // not from the widget itself.
    out << "label " << label.metaObject()->className() << ' ' << label.findChild<QLabel *>()->text() << '\n';

    zunt::RadiusWidget panel;
    panel.setRadius(4);
    out << "panel " << panel.metaObject()->className() << '\n';

    zunt::ScoreWidget score;
    score.setScore(3);
    out << "score " << score.score() << ' ' << score.width() << 'x' << score.height() << '\n';

    QWidget form;
    Ui::ZuntForm ui;
    ui.setupUi(&form);
    out << "form " << ui.label->text() << ' ' << ui.label->firstNumberColor().name() << ' ' << ui.label->fontSize()
        << ' ' << ui.label->textAlpha() << ' ' << ui.panel->radius() << ' ' << int(ui.panel->colorRole()) << ' '
        << ui.score->score() << ' ' << ui.score->filledImage().toImage().pixelColor(8, 8).name() << ' '
        << ui.score->emptyImage().toImage().pixelColor(8, 8).name() << '\n';

    out << "watcher " << (zunt::DrevaGsettings::getInstance() != nullptr) << '\n';
    out << "points " << zunt::scaledFontPointSize(14.0) << '\n';

#ifdef ZUNT_DESIGNER_DIR
    // The installed plugin's label is this program's ZuntLabel only when both
    // load the one shared library.
    QUiLoader loader;
    // Drops the default search paths, so that a plugin installed elsewhere cannot supply the
    // label.
    loader.clearPluginPaths();
    loader.addPluginPath(QStringLiteral(ZUNT_DESIGNER_DIR));
    QFile oneLabel(QStringLiteral(ZUNT_ONE_LABEL_FORM));
    std::unique_ptr<QWidget> loaded(oneLabel.open(QIODevice::ReadOnly) ? loader.load(&oneLabel) : nullptr);
    // Looked up as a plain QWidget first: qobject_cast compares meta-objects, so a label from a
    // second copy of the library gives null and prints "none", as does a form that fails to open
    // or load.
    auto *loadedLabel = loaded ? qobject_cast<zunt::ZuntLabel *>(loaded->findChild<QWidget *>(QStringLiteral("label"))) : nullptr;
    out << "loaded " << (loadedLabel ? loadedLabel->text() : QStringLiteral("none")) << '\n';
#endif
    return 0;
}
