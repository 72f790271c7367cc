// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#ifndef ZUNT_DESIGNERWIDGET_H
#define ZUNT_DESIGNERWIDGET_H

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <functional>

namespace zunt {

/**
 * What Designer is told about one widget of the library: the same questions
 * for each, answered from a description.
 */
class DesignerWidget : public QObject, public QDesignerCustomWidgetInterface
{
    Q_OBJECT
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    /** The answers for one widget. */
    struct Description
    {
        /** The class with its namespace, as forms and generated code name it. */
        QString className;
        /** The header that generated code includes, relative to the include base. */
        QString includeFile;
        /** The widget box icon, a resource path. */
        QString iconPath;
        QString toolTip;
        QString whatsThis;
        /** The form snippet that a drop from the widget box inserts. */
        QString domXml;
        /** Builds the widget for a form; Designer and form loaders call it. */
        std::function<QWidget *(QWidget *parent)> create;
        /**
         * Gives a new widget inside Designer something to show where it
         * would otherwise be blank; form loaders never call it, so a loaded
         * form shows what the compiled one does. May be empty.
         */
        std::function<void(QWidget *widget)> designerSample;
    };

    explicit DesignerWidget(Description description, QObject *parent = nullptr);
    ~DesignerWidget() override;

    QString name() const override;
    QString group() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override;
    QWidget *createWidget(QWidget *parent) override;
    bool isInitialized() const override;
    void initialize(QDesignerFormEditorInterface *core) override;
    QString domXml() const override;

private:
    const Description m_description;
    bool m_initialized = false;
};

} // namespace zunt

#endif
