// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef POVA_QTCOMPAT_H
#define POVA_QTCOMPAT_H

// The few places where Qt 5.15 and Qt 6 need different spellings; the rest
// of the code is written once, in spellings both majors have.

#include <QtGlobal>

#include <QGuiApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QMouseEvent>
#include <QPixmap>
#include <QPoint>
#include <QString>

namespace qtcompat {

/** Where the pointer was on the screen, in whole pixels (rounded, as Qt 5's globalPos() gives it). */
inline QPoint globalPos(const QMouseEvent *event)
{
#if QT_VERSION_MAJOR >= 6
    return event->globalPosition().toPoint();
#else
    return event->globalPos();
#endif
}

/** Where the pointer was in the receiving widget, in whole pixels. */
inline QPoint position(const QMouseEvent *event)
{
#if QT_VERSION_MAJOR >= 6
    return event->position().toPoint();
#else
    return event->pos();
#endif
}

/** The pixmap a label shows, by value; null when it shows none. */
inline QPixmap labelPixmap(const QLabel *label)
{
#if QT_VERSION_MAJOR >= 6
    return label->pixmap();
#else
    return label->pixmap(Qt::ReturnByValue);
#endif
}

/** The result parameter of QAbstractNativeEventFilter::nativeEventFilter(). */
#if QT_VERSION_MAJOR >= 6
using NativeEventResult = qintptr;
#else
using NativeEventResult = long;
#endif

/** Where Qt's own translation catalogues are installed. */
inline QString translationsPath()
{
#if QT_VERSION_MAJOR >= 6
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#else
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#endif
}

/**
 * Before the application object: scale to the screen's resolution, with
 * high-DPI pixmaps. Qt 6 always does both (the attributes are deprecated
 * there and do nothing); where Qt 5 rounds a fractional screen factor
 * (150 %) to a whole one, Qt 6 uses it as it is, fonts included.
 */
inline void enableHighDpiScaling()
{
#if QT_VERSION_MAJOR < 6
    QGuiApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QGuiApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
#endif
}

} // namespace qtcompat

#endif
