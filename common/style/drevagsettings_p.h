// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef ZUNT_DREVAGSETTINGS_P_H
#define ZUNT_DREVAGSETTINGS_P_H

#include <QVariant>

#include <memory>

class QGSettings;

namespace zunt {

class DrevaGsettings;

// The one key this watcher follows, in the form gsettings-qt presents keys.
inline constexpr char SystemFontSizeKey[] = "systemFontSize";

class DrevaGsettingsPrivate
{
public:
    DrevaGsettingsPrivate();
    ~DrevaGsettingsPrivate();

    // The process-wide watcher, for the one static object that holds it.
    static DrevaGsettings build();

    QVariant getFontSize() const;

    std::unique_ptr<QGSettings> settings;
};

} // namespace zunt

#endif
