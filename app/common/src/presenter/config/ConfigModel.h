#pragma once

#include "core/PropertyMacros.h"

#include <QObject>
#include <QString>

#include "ConfigRoot.h"
#include <QQmlPropertyMap>

// \brief One message of a configuration document as a property map.
//
// Keys: singular and repeated non-message fields by name, the singular
// fields of a singular sub-message as field + "_" + sub-field. Every change
// at or below the path builds a fresh map; the old one is deleted later.
class ConfigModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ConfigRoot* root READ root WRITE set_root NOTIFY rootChanged)
    KV_PROPERTY(QString, path, {})
    KV_PROPERTY(QQmlPropertyMap*, data, nullptr)
    KV_READONLY_PROPERTY(bool, valid, false)

public:
    explicit ConfigModel(QObject* parent = nullptr);

    [[nodiscard]] ConfigRoot* root() const { return m_root; }
    void set_root(ConfigRoot* root);

signals:
    void rootChanged(ConfigRoot* root);

private slots:
    void rootEndInsertRows(QString path);
    void rootEndRemoveRows(QString path);
    void rootDataChanged(QString path);

private:
    void rebind();
    void resolvePath();
    void rebuildData();
    void clearBinding();
    [[nodiscard]] bool bindsWholeDocument() const;
    [[nodiscard]] int relationTo(const QString& path) const;

    ConfigRoot* m_root = nullptr;
    google::protobuf::Message* m_message = nullptr;
};
