#ifndef POVA_QTCOMPAT_H
#define POVA_QTCOMPAT_H

// The few places where Qt 5.15 and Qt 6 need different spellings, or where
// Qt 6 would by default behave differently from what this code did on Qt 5.
// Everything else is written once, in spellings both majors have.

#include <QtGlobal>

#include <QByteArray>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMouseEvent>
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
 * high-DPI pixmaps. Qt 6 always does both (the attributes are deprecated there and do nothing);
 * where Qt 5 rounded a fractional screen factor (150 %) to a whole one,
 * Qt 6 uses it as it is, fonts included.
 */
inline void enableHighDpiScaling()
{
#if QT_VERSION_MAJOR < 6
    QGuiApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QGuiApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
#endif
}

/**
 * Before the application object: Qt 5 opened the X display through Xlib,
 * which takes "unix:N" for the local display N; Qt 6 connects through xcb,
 * which takes that for a host named "unix" and fails to start. The local
 * form ":N" names the same server for both and for every child process.
 */
inline void useLocalX11DisplayName()
{
#if QT_VERSION_MAJOR >= 6
    const QByteArray display = qgetenv("DISPLAY");
    if (display.startsWith("unix:"))
        qputenv("DISPLAY", display.mid(int(qstrlen("unix"))));
#endif
}

} // namespace qtcompat

#endif
