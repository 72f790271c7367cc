// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef ZUNT_DREVAGSETTINGS_H
#define ZUNT_DREVAGSETTINGS_H

/**
 * \file drevagsettings.h
 * The process-wide watcher of the desktop's style settings.
 */

#include <zunt/zunt_export.h>

#include <QObject>
#include <QVariant>

#include <memory>

namespace zunt {

class DrevaGsettingsPrivate;

/**
 * The process-wide watcher of the desktop's style settings. It hands out the
 * system font size and announces each change of it.
 *
 * Exactly one instance exists, built before main() and alive until after it;
 * reach it through getInstance(). Without the desktop's style schema the
 * watcher is inert: getFontSize() gives an empty text and nothing is emitted.
 *
 * The schema is #StyleSchemaId and the key is \c systemFontSize, a number
 * (10 is the size that design sizes are drawn for, see scaledFontPointSize()).
 * Whether the schema is there is decided once, when the instance is built:
 * a schema installed later is not picked up until the next start.
 *
 * The instance lives on the main thread. Changes arrive through GLib's main
 * context, which Qt's event loop dispatches (with Qt's GLib-based event
 * dispatcher, the default on Linux; not with \c QT_NO_GLIB set), so
 * fontSizeChange() is only emitted while the main thread's event loop runs,
 * and it is emitted on that thread. Use the watcher from the main thread
 * only.
 *
 * Following the size with a label of one's own:
 * \code
 * QObject::connect(zunt::DrevaGsettings::getInstance(), &zunt::DrevaGsettings::fontSizeChange, label,
 *                  [label] {
 *                      const double points = zunt::scaledFontPointSize(14);
 *                      if (points > 0) { // else the desktop gives no size: keep the font
 *                          QFont font = label->font();
 *                          font.setPointSizeF(points);
 *                          label->setFont(font);
 *                      }
 *                  });
 * \endcode
 *
 * \sa scaledFontPointSize(), ZuntLabel
 * \headerfile drevagsettings.h <zunt/drevagsettings.h>
 */
class ZUNT_EXPORT DrevaGsettings : public QObject
{
    Q_OBJECT

public:
    /** Stops watching the schema. */
    ~DrevaGsettings() override;

    /**
     * The process-wide instance.
     *
     * Never null and always the same object, also before the application
     * object exists and after it is gone.
     *
     * \return the watcher, owned by the library
     */
    static DrevaGsettings *getInstance();

    /**
     * The desktop's system font size as the schema holds it.
     *
     * Read afresh on each call; does not block.
     *
     * \return a QVariant holding a \c double when the schema and its
     *         \c systemFontSize key are there (any value the schema holds,
     *         zero and negative ones included); else a QVariant holding an
     *         empty, non-null QString, whose toDouble() is 0
     */
    QVariant getFontSize() const;

Q_SIGNALS:
    /**
     * The system font size changed.
     *
     * Emitted once for each change of the \c systemFontSize key that
     * GSettings reports, never for changes of other keys, and never by an
     * inert watcher.
     *
     * \param size what getFontSize() returns from now on
     */
    void fontSizeChange(QVariant size);

private:
    // Only the library builds the one process-wide watcher (see
    // getInstance()), through its private class.
    DrevaGsettings();
    friend class DrevaGsettingsPrivate;

    std::unique_ptr<DrevaGsettingsPrivate> const d;
};

} // namespace zunt

#endif
