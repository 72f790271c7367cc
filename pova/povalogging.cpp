// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "povalogging.h"

Q_LOGGING_CATEGORY(lcPovaSingleApplication, "pova.singleapplication", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPovaPlatform, "pova.platform", QtWarningMsg)
