// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// Built with nothing but what `pkg-config --cflags --libs` says (with
// --static for a static build).
#include <zunt/zunt.h>

#include <QApplication>
#include <QLabel>
#include <QTextStream>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);

    zunt::ZuntLabel label;
    label.resize(400, 30);
    label.setSecondNumberColor(QColor(0, 0, 255));
    label.setFirstNumberColor(QColor(255, 0, 0));
    label.setText(QStringLiteral("1 2"));
    out << "pkg-config label " << label.findChild<QLabel *>()->text() << '\n';
    // The settings backend works: inside the shared library, or from
    // Requires.private at the link of a static one.
    out << "pkg-config watcher " << zunt::DrevaGsettings::getInstance()->getFontSize().toString().isEmpty() << '\n';
    return 0;
}
