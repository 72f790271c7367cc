#ifndef ZUNT_DREVAGSETTINGS_H
#define ZUNT_DREVAGSETTINGS_H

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
 */
class DrevaGsettings : public QObject
{
    Q_OBJECT

public:
    DrevaGsettings();
    ~DrevaGsettings() override;

    /** The process-wide instance; never null, usable before the application exists. */
    static DrevaGsettings *getInstance();

    /**
     * The desktop's system font size as the schema holds it, or a QVariant
     * holding an empty QString when the schema or the key is missing.
     */
    QVariant getFontSize() const;

Q_SIGNALS:
    /** The system font size changed; @p size is what getFontSize() now returns. */
    void fontSizeChange(QVariant size);

private:
    std::unique_ptr<DrevaGsettingsPrivate> const d;
};

} // namespace zunt

#endif
