// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "gallerywindow.h"

#include <zunt/zunt.h>

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    GalleryWindow window(zunt::getSystemVersion());
    window.show();
    return app.exec();
}
