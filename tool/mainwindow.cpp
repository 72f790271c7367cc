// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "mainwindow.h"

#include "accessibleradiobutton.h"
#include "radiogroupkeys.h"
#include "recordedstate.h"
#include "textlabel.h"
#include "ubexconstants.h"

#include <kmessagebox.h>

#include <QButtonGroup>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDebug>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <iterator>

namespace ubex_tool {

namespace {
// Builds the window from the recorded state and passes the user's choices on over the system bus.
// The constructor reads both records, checks the matching buttons and connects their clicks to two
// slots. A slot makes its call and waits: on success the applied pointer moves to the clicked
// button, on failure the button it still names is checked again and a message appears. After a
// successful P2P switch, a second call has the choice recorded.
constexpr int WarningIconSize = 24;
constexpr int Spacing = 8;

QString underRoot(const QString &root, const char *path)
{
    // No separator is inserted: root "/tmp/t" and path "/a/b" give "/tmp/t/a/b". An empty root
    // leaves the path as it is.
    return root + QLatin1String(path);
}

// Blocks the GUI thread until the reply or the bus's default time-out.
QDBusMessage callSystemBus(const char *service, const char *path, const char *interface, const char *method,
                           const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(path),
                                                          QLatin1String(interface), QLatin1String(method));
    message.setArguments(arguments);
    // QDBus::Block runs no event loop while waiting, so a second click cannot enter a slot in the
    // meantime. Failures, time-outs included, come back as a reply of type ErrorMessage, which the
    // callers have to check.
    return QDBusConnection::systemBus().call(message, QDBus::Block, -1);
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
    AccessibleRadioButton::installFactory();

    setWindowIcon(QStringLiteral("cs-windows"));
    setWindowTitle(tr("UBEX运维工具"));
    minimumButton()->show();
    maximumButton()->hide();
    setFixedSize(WindowWidth, WindowHeight);

    const int recordedPlace = readRecordedPlace(underRoot(systemRoot, PlaceConfPath));

    auto *warningIcon = new QLabel(this);
    warningIcon->setFixedSize(WarningIconSize, WarningIconSize);
    warningIcon->setAccessibleName(tr("警告"));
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
        m_appliedPlace = waigaoqiaoButton;
        break;
    case Place::Jiading:
        m_appliedPlace = jiadingButton;
        break;
    default:
        m_appliedPlace = domainButton;
        break;
    }
    m_appliedPlace->setChecked(true);

    for (QRadioButton *button : {domainButton, waigaoqiaoButton, jiadingButton})
        connect(button, &QRadioButton::clicked, this, &MainWindow::onPlaceRadioButtonClicked);
    RadioGroupKeys::install(placeGroup);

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
    m_appliedP2P = p2pEnabled ? m_p2pOnRadioButton : m_p2pOffRadioButton;
    m_appliedP2P->setChecked(true);
    qDebug() << "上次的P2P配置：" << p2pEnabled;

    connect(m_p2pOnRadioButton, &QRadioButton::clicked, this, &MainWindow::onP2PRadioButtonClicked);
    connect(m_p2pOffRadioButton, &QRadioButton::clicked, this, &MainWindow::onP2PRadioButtonClicked);
    RadioGroupKeys::install(p2pGroup);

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

    // The P2P buttons exist before the place row's, and the focus chain
    // follows creation: left alone, Tab would visit the P2P row first.
    // Tab follows the eye instead: the title bar, then the rows from the top.
    QWidget *const chain[] = {minimumButton(), maximumButton(), closeButton(),
                              domainButton, waigaoqiaoButton, jiadingButton,
                              m_p2pOnRadioButton, m_p2pOffRadioButton};
    for (std::size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

MainWindow::~MainWindow() = default;

void MainWindow::onPlaceRadioButtonClicked()
{
    // sender() is null when the slot is called directly and not through a signal; there is then no
    // choice to apply.
    auto *button = qobject_cast<QRadioButton *>(sender());
    if (!button)
        return;

    Place place = Place::Domain;
    if (button->text() == QStringLiteral("外高桥"))
        place = Place::Waigaoqiao;
    else if (button->text() == QStringLiteral("嘉定"))
        place = Place::Jiading;

    // The argument is sent as a 32-bit D-Bus integer with the enum's value, so a click on Jiading
    // sends 2.
    const QDBusMessage reply = callSystemBus(HollanService, ToolBoxPath, ToolBoxInterface, ChangePlaceMethod,
                                             {QVariant::fromValue<qint32>(qint32(place))});
    // Only an error reply counts as failure here; the contents of a normal reply are not looked
    // at.
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qCritical() << "ChangePlace call d-bus interface fail: " << reply.errorMessage();
        // The service did not switch: show the place it still has. Checking
        // from code emits no click, so this sends nothing.
        m_appliedPlace->setChecked(true);
        showSwitchFailed();
        return;
    }
    m_appliedPlace = button;
}

void MainWindow::onP2PRadioButtonClicked()
{
    auto *button = qobject_cast<QRadioButton *>(sender());
    if (!button)
        return;

    const bool enable = button == m_p2pOnRadioButton;
    const QDBusMessage reply = callSystemBus(PropertiesService, PropertiesPath, PropertiesInterface,
                                             SetP2PSourceMethod, {enable});

    // The switch counts as done only when the reply is no error, has at least one value, and the
    // first value reads as true. An empty reply is tested before constFirst(), which needs a
    // non-empty list.
    bool switched = false;
    if (reply.type() == QDBusMessage::ErrorMessage)
        qCritical() << "switch p2p download software D-Bus interface call fail: " << reply.errorMessage();
    else if (reply.arguments().isEmpty())
        qCritical() << "switch p2p download software D-Bus interface return value is empty";
    else if (!reply.arguments().constFirst().toBool())
        qCritical() << "switch p2p download software D-Bus interface return value is false";
    else
        switched = true;

    if (!switched) {
        // Back to the choice from before the click, which is still in force.
        m_appliedP2P->setChecked(true);
        showSwitchFailed();
        return;
    }
    // Set before the recording call, because the switch itself is already in force whether or not
    // it gets recorded.
    m_appliedP2P = button;

    // Group and key are those readRecordedP2PEnabled looks up, and the texts "true" and "false"
    // read back as booleans there. A failure is only logged: the button stays on the new choice.
    const QDBusMessage recorded =
        callSystemBus(HollanService, ToolPath, ToolInterface, ChangeConfMethod,
                      {QLatin1String(P2PGroup), QLatin1String(P2PKey),
                       enable ? QStringLiteral("true") : QStringLiteral("false")});
    if (recorded.type() == QDBusMessage::ErrorMessage)
        qCritical() << "switch p2p download update conf D-Bus interface call fail: " << recorded.errorMessage();
}

void MainWindow::showSwitchFailed()
{
    pova::KMessageBox::critical(this, QString(), QStringLiteral("切换失败"), pova::KMessageBox::Ok,
                                pova::KMessageBox::NoButton);
}

} // namespace ubex_tool
