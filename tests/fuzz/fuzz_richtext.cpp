// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// The colour label's rich text from any text and any choice of colours: it
// must never crash, and stripping the frame and the colour tags must give
// back exactly the text it was given.
#include <zunt/zuntlabel.h>

#include <QApplication>
#include <QDebug>
#include <QLabel>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

namespace {
QApplication *s_app = nullptr;
// Wide enough that no text of the fuzzer's length is shortened, so the inner
// label shows exactly the rich text of the whole input.
zunt::ZuntLabel *s_wide = nullptr;
// Narrow, so that shortening runs too.
zunt::ZuntLabel *s_narrow = nullptr;

QString stripped(QString rich)
{
    const QString open = QStringLiteral("<html><head/><body><p>");
    const QString close = QStringLiteral("</p></body></html>");
    if (!rich.startsWith(open) || !rich.endsWith(close))
        std::abort();
    rich = rich.mid(open.size(), rich.size() - open.size() - close.size());
    // Only the label's own tags go; the text's own markup stays. No regular
    // expression: it would refuse text with lone surrogates.
    const QString spanOpen = QStringLiteral("<span style=\"color:#");
    const QString spanClose = QStringLiteral("</span>");
    QString out;
    const QStringView text(rich);
    qsizetype i = 0;
    while (i < text.size()) {
        const QStringView rest = text.mid(i);
        if (rest.startsWith(spanClose)) {
            i += spanClose.size();
        } else if (rest.startsWith(spanOpen) && rest.size() >= spanOpen.size() + 9
                   && rest.mid(spanOpen.size() + 6, 3) == QLatin1String(";\">")) {
            i += spanOpen.size() + 9;
        } else {
            out += rich.at(i++);
        }
    }
    return out;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    s_app = new QApplication(*argc, *argv);
    s_wide = new zunt::ZuntLabel;
    s_wide->resize(QWIDGETSIZE_MAX, 30);
    s_narrow = new zunt::ZuntLabel;
    s_narrow->resize(60, 30);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto color = [&input] {
        return input.ConsumeBool() ? QColor(QRgb(input.ConsumeIntegral<uint32_t>())) : QColor();
    };
    const QColor first = color();
    const QColor second = color();
    const QColor third = color();
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    // Both readings of the bytes: as UTF-8 and as raw UTF-16 code units,
    // lone surrogates included.
    const QString asUtf8 = QString::fromUtf8(bytes.data(), int(bytes.size()));
    const QString asUtf16 = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.data()), int(bytes.size() / 2));

    for (zunt::ZuntLabel *label : {s_wide, s_narrow}) {
        label->setFirstNumberColor(first);
        label->setSecondNumberColor(second);
        label->setThirdNumberColor(third);
        for (const QString &text : {asUtf8, asUtf16}) {
            label->setText(text);
            if (label != s_wide || text.contains(QStringLiteral("<span")) || text.contains(QStringLiteral("</span>")))
                continue;
            const QString rich = label->findChild<QLabel *>()->text();
            if (stripped(rich) != text) {
                qWarning() << "rich text lost or changed the text:" << text << rich;
                std::abort();
            }
            if (!first.isValid() && !second.isValid() && rich.contains(QStringLiteral("<span")))
                std::abort();
        }
    }
    return 0;
}
