#include "povalogging.h"

Q_LOGGING_CATEGORY(lcPovaSingleApplication, "pova.singleapplication", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPovaPlatform, "pova.platform", QtWarningMsg)
