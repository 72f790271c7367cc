// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

// The yardstick for the tool's window: the same widgets in the same layouts,
// on a plain QDialog with every Qt default left as it is, so that whatever
// the tool does differently shows up in the figures.
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

// Builds a fixed-size dialog on the stack and stays in its event loop until it is closed. The
// widgets are children of the dialog; the inner layouts start without a parent and are taken over
// as they are nested, up to the outer layout installed on the dialog. No signal is connected, so
// picking a radio button changes only what is shown.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);

    constexpr int IconSize = 24;
    constexpr int Spacing = 8;

    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("UBEX运维工具"));
    dialog.setFixedSize(380, 200);

    auto *warningIcon = new QLabel(&dialog);
    warningIcon->setFixedSize(IconSize, IconSize);
    // A theme without this icon yields an empty pixmap; the label's fixed size still keeps its 24
    // by 24 place in the row.
    warningIcon->setPixmap(QIcon::fromTheme(QStringLiteral("dialog-warning"))
                               .pixmap(QSize(IconSize, IconSize), QIcon::Normal, QIcon::Off));
    auto *warningText = new QLabel(QStringLiteral("非应急场景，不建议修改指向"), &dialog);

    auto *warningRow = new QHBoxLayout;
    warningRow->setContentsMargins(0, 0, 0, 0);
    warningRow->setSpacing(0);
    warningRow->addWidget(warningIcon);
    warningRow->addSpacing(Spacing);
    warningRow->addWidget(warningText);
    warningRow->addStretch(0);

    auto *placeCaption = new QLabel(QStringLiteral("园区切换"), &dialog);
    auto *domainButton = new QRadioButton(QStringLiteral("域名"), &dialog);
    auto *waigaoqiaoButton = new QRadioButton(QStringLiteral("外高桥"), &dialog);
    auto *jiadingButton = new QRadioButton(QStringLiteral("嘉定"), &dialog);
    // Radio buttons sharing a parent exclude one another unless grouped. All five belong to the
    // dialog, so without the two groups checking p2pOffButton would uncheck domainButton.
    auto *placeGroup = new QButtonGroup(&dialog);
    placeGroup->addButton(domainButton);
    placeGroup->addButton(waigaoqiaoButton);
    placeGroup->addButton(jiadingButton);
    domainButton->setChecked(true);

    auto *placeRow = new QHBoxLayout;
    placeRow->addWidget(domainButton);
    placeRow->addWidget(waigaoqiaoButton);
    placeRow->addWidget(jiadingButton);
    // Even with factor 0 this is an expanding spacer, which takes the row's spare width so the
    // buttons stay together.
    placeRow->addStretch(0);

    auto *p2pCaption = new QLabel(QStringLiteral("P2P下载"), &dialog);
    auto *p2pOnButton = new QRadioButton(QStringLiteral("开"), &dialog);
    auto *p2pOffButton = new QRadioButton(QStringLiteral("关"), &dialog);
    auto *p2pGroup = new QButtonGroup(&dialog);
    p2pGroup->addButton(p2pOnButton);
    p2pGroup->addButton(p2pOffButton);
    p2pOffButton->setChecked(true);

    auto *p2pRow = new QHBoxLayout;
    p2pRow->addWidget(p2pOnButton);
    p2pRow->addWidget(p2pOffButton);
    p2pRow->addStretch(0);

    auto *form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(Spacing);
    form->addRow(placeCaption, placeRow);
    form->addRow(p2pCaption, p2pRow);

    auto *content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->addLayout(warningRow);
    content->addSpacing(Spacing);
    content->addLayout(form);

    auto *outer = new QHBoxLayout(&dialog);
    // Of the 200 pixels of height, 16 above and 24 below leave 160 for the content.
    outer->setContentsMargins(0, 16, 0, 24);
    outer->setSpacing(0);
    outer->addStretch(0);
    outer->addLayout(content);
    outer->addStretch(0);

    // Nothing here accepts the dialog, so closing it gives QDialog::Rejected, which is 0, as the
    // exit status.
    return dialog.exec();
}
