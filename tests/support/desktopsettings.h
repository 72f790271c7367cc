// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_DESKTOPSETTINGS_H
#define UBEX_TESTS_DESKTOPSETTINGS_H

#include <zunt/drevagsettings.h>

#include <QGSettings>
#include <QSignalSpy>
#include <QtTest>

// Sets the desktop's system font size, as a settings panel would, and waits
// until the process-wide watcher has told everyone about it.
inline void setSystemFontSize(double size)
{
    QGSettings settings(QByteArrayLiteral("org.dreva.style"));
    if (settings.get(QStringLiteral("systemFontSize")).toDouble() == size)
        return;
    QSignalSpy spy(zunt::DrevaGsettings::getInstance(), &zunt::DrevaGsettings::fontSizeChange);
    settings.set(QStringLiteral("systemFontSize"), size);
    QVERIFY(spy.wait(2000));
}

#endif
