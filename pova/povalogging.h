// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef POVA_POVALOGGING_H
#define POVA_POVALOGGING_H

#include <QLoggingCategory>

// The toolkit's own categories, apart from the application's default one,
// so that a user can hear more of them (QT_LOGGING_RULES="pova.*=true")
// without the application's lines changing. Warnings are on by default:
// each one names something that failed.
Q_DECLARE_LOGGING_CATEGORY(lcPovaSingleApplication)
Q_DECLARE_LOGGING_CATEGORY(lcPovaPlatform)

#endif
