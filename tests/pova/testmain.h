// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_TESTMAIN_H
#define UBEX_TESTS_TESTMAIN_H

// Qt's platform start-up looks at the user's runtime directory, creating a
// fallback one when none is set. A test program gets a fresh private one of
// its own instead, so that no run ever touches the machine's.

#include <runtimedir.h>

#include <QApplication>
#include <QTest>

#define POVA_TEST_MAIN_WITH_APP(TestObject, Application)                                                               \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        testsupport::RuntimeDir runtimeDir;                                                                            \
        if (!runtimeDir.isValid())                                                                                     \
            return 1;                                                                                                  \
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().c_str());                                                         \
        Application app(argc, argv);                                                                                   \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

#define POVA_TEST_MAIN(TestObject) POVA_TEST_MAIN_WITH_APP(TestObject, QApplication)

#endif
