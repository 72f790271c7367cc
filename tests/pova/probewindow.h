// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_PROBEWINDOW_H
#define UBEX_TESTS_PROBEWINDOW_H

#include <QSize>
#include <QString>

// The window singleapp_probe shows: the tests find it on the compositor by
// its title and expect it at its own size.
namespace povatest {

inline const QString ProbeTitle = QStringLiteral("singleapp probe");
inline const QSize ProbeSize(420, 300);

} // namespace povatest

#endif
