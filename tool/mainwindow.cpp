#include "mainwindow.h"

#include "recordedstate.h"
#include "textlabel.h"
#include "ubexconstants.h"

#include <QButtonGroup>
#include <QDebug>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ubex_tool {

namespace {
constexpr int WarningIconSize = 24;
constexpr int Spacing = 8;

QString underRoot(const QString &root, const char *path)
{
    return root + QLatin1String(path);
}
} // namespace

MainWindow::MainWindow(QWidget *parent)
    : MainWindow(QString(), parent)
{
}

MainWindow::MainWindow(const QString &systemRoot, QWidget *parent)
    : pova::KDialog(parent)
    , m_p2pOnRadioButton(new QRadioButton(this))
    , m_p2pOffRadioButton(new QRadioButton(this))
{
    setWindowIcon(QStringLiteral("cs-windows"));
    setWindowTitle(tr("UBEX运维工具"));
    minimumButton()->show();
    maximumButton()->hide();
    setFixedSize(WindowWidth, WindowHeight);

    const int recordedPlace = readRecordedPlace(underRoot(systemRoot, PlaceConfPath));

    auto *warningIcon = new QLabel(this);
    warningIcon->setFixedSize(WarningIconSize, WarningIconSize);
    warningIcon->setPixmap(QIcon::fromTheme(QStringLiteral("dialog-warning"))
                               .pixmap(QSize(WarningIconSize, WarningIconSize), QIcon::Normal, QIcon::Off));

    auto *warningText = new TextLabel(this);
    warningText->setText(QStringLiteral("非应急场景，不建议修改指向"));

    auto *warningRow = new QHBoxLayout;
    warningRow->setContentsMargins(0, 0, 0, 0);
    warningRow->setSpacing(0);
    warningRow->addWidget(warningIcon);
    warningRow->addSpacing(Spacing);
    warningRow->addWidget(warningText);
    warningRow->addStretch(0);

    auto *placeCaption = new TextLabel(this);
    placeCaption->setText(tr("园区切换"));

    auto *domainButton = new QRadioButton(QStringLiteral("域名"));
    auto *waigaoqiaoButton = new QRadioButton(QStringLiteral("外高桥"));
    auto *jiadingButton = new QRadioButton(QStringLiteral("嘉定"));

    auto *placeGroup = new QButtonGroup(this);
    placeGroup->addButton(domainButton);
    placeGroup->addButton(waigaoqiaoButton);
    placeGroup->addButton(jiadingButton);

    qDebug() << "上次的场所配置：" << recordedPlace;

    switch (Place(recordedPlace)) {
    case Place::Waigaoqiao:
        waigaoqiaoButton->setChecked(true);
        break;
    case Place::Jiading:
        jiadingButton->setChecked(true);
        break;
    default:
        domainButton->setChecked(true);
        break;
    }

    for (QRadioButton *button : {domainButton, waigaoqiaoButton, jiadingButton})
        connect(button, &QRadioButton::clicked, this, &MainWindow::onPlaceRadioButtonClicked);

    auto *form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(Spacing);

    auto *placeRow = new QHBoxLayout;
    placeRow->addWidget(domainButton);
    placeRow->addWidget(waigaoqiaoButton);
    placeRow->addWidget(jiadingButton);
    placeRow->addStretch(0);
    form->addRow(placeCaption, placeRow);

    auto *p2pCaption = new TextLabel(this);
    p2pCaption->setText(tr("P2P下载"));

    m_p2pOnRadioButton->setText(QStringLiteral("开"));
    m_p2pOffRadioButton->setText(QStringLiteral("关"));

    auto *p2pGroup = new QButtonGroup(this);
    p2pGroup->addButton(m_p2pOnRadioButton);
    p2pGroup->addButton(m_p2pOffRadioButton);

    auto *p2pRow = new QHBoxLayout;
    p2pRow->addWidget(m_p2pOnRadioButton);
    p2pRow->addWidget(m_p2pOffRadioButton);
    p2pRow->addStretch(0);

    const bool p2pEnabled = readRecordedP2PEnabled(underRoot(systemRoot, P2PConfPath));
    (p2pEnabled ? m_p2pOnRadioButton : m_p2pOffRadioButton)->setChecked(true);
    qDebug() << "上次的P2P配置：" << p2pEnabled;

    connect(m_p2pOnRadioButton, &QRadioButton::clicked, this, &MainWindow::onP2PRadioButtonClicked);
    connect(m_p2pOffRadioButton, &QRadioButton::clicked, this, &MainWindow::onP2PRadioButtonClicked);

    form->addRow(p2pCaption, p2pRow);

    auto *content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->addLayout(warningRow);
    content->addSpacing(Spacing);
    content->addLayout(form);

    auto *outer = new QHBoxLayout;
    outer->setContentsMargins(0, 16, 0, 24);
    outer->setSpacing(0);
    outer->addStretch(0);
    outer->addLayout(content);
    outer->addStretch(0);

    mainWidget()->setLayout(outer);
}

MainWindow::~MainWindow() = default;

void MainWindow::onPlaceRadioButtonClicked()
{
    // Switching the place over the system bus comes with the host manager's peer.
}

void MainWindow::onP2PRadioButtonClicked()
{
    // Switching P2P download over the system bus comes with the software-properties peer.
}

} // namespace ubex_tool
