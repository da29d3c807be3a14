#pragma once

#include <QObject>
#include <QQuickItem>
#include <QVariantList>
#include <QVariantMap>

#include "presenter/config/ConfigRoot.h"
#include "presenter/config/ConfigurationCommand.h"

// Stands in for the configuration presenter ("config"): records every call and
// keeps edited field values by path, so models built on it see the edits.
class RecordingConfig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList calls READ calls NOTIFY callsChanged)
    // An empty client layout document, for the models of the grid pages.
    Q_PROPERTY(ConfigRoot* clientRoot READ clientRoot CONSTANT)

public:
    enum ConfigType { Volatile = 0, Function = 1, Device = 2, Client = 3 };
    Q_ENUM(ConfigType)

    explicit RecordingConfig(QObject* parent = nullptr);

    [[nodiscard]] QVariantList calls() const { return m_calls; }
    [[nodiscard]] ConfigRoot* clientRoot() { return &m_clientRoot; }
    [[nodiscard]] QVariant field(const QString& path) const { return m_fields.value(path); }

    Q_INVOKABLE void modify(QQuickItem* context, ConfigurationCommand::Cmd cmd, const QString& path,
                            const QVariant& value = {}, RecordingConfig::ConfigType type = Function);
    Q_INVOKABLE void undo(QQuickItem* context);
    Q_INVOKABLE void redo(QQuickItem* context);
    Q_INVOKABLE void setField(const QString& path, const QVariant& value);
    Q_INVOKABLE void clear();

signals:
    void callsChanged();
    void fieldChanged(const QString& path);

private:
    void record(QVariantMap call);

    QVariantList m_calls;
    ConfigRoot m_clientRoot;
    QVariantMap m_fields;
};
