// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "designerwidget.h"

#include <QIcon>

#include <utility>

namespace zunt {

namespace {
// The widget box group of every widget of the library.
const char *const Group = "zunt";
} // namespace

DesignerWidget::DesignerWidget(Description description, QObject *parent)
    : QObject(parent)
    , m_description(std::move(description))
{
}

DesignerWidget::~DesignerWidget() = default;

QString DesignerWidget::name() const
{
    return m_description.className;
}

QString DesignerWidget::group() const
{
    return QLatin1String(Group);
}

QString DesignerWidget::toolTip() const
{
    return m_description.toolTip;
}

QString DesignerWidget::whatsThis() const
{
    return m_description.whatsThis;
}

QString DesignerWidget::includeFile() const
{
    return m_description.includeFile;
}

QIcon DesignerWidget::icon() const
{
    return QIcon(m_description.iconPath);
}

bool DesignerWidget::isContainer() const
{
    return false;
}

QWidget *DesignerWidget::createWidget(QWidget *parent)
{
    QWidget *widget = m_description.create(parent);
    // Only Designer initialises its plugins; form loaders go straight to createWidget().
    if (m_initialized && m_description.designerSample)
        m_description.designerSample(widget);
    return widget;
}

bool DesignerWidget::isInitialized() const
{
    return m_initialized;
}

void DesignerWidget::initialize(QDesignerFormEditorInterface *)
{
    m_initialized = true;
}

QString DesignerWidget::domXml() const
{
    return m_description.domXml;
}

} // namespace zunt
