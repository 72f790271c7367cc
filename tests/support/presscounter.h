// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef UBEX_TESTS_PRESSCOUNTER_H
#define UBEX_TESTS_PRESSCOUNTER_H

#include <QEvent>
#include <QObject>

// An event filter that counts the mouse presses its object is given, and
// lets every one of them through.
class PressCounter : public QObject
{
public:
    using QObject::QObject;
    int presses = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

#endif
