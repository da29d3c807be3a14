/*
 * Declares a lookup object that binds a path to a list, searches it for a key and offers the match
 * through properties. Setting path, keyField or key starts a new lookup, and so do changes of the
 * document.
 */
#pragma once

#include "core/PropertyMacros.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include "ConfigRoot.h"
#include <QQmlPropertyMap>

// \brief The element of a repeated message field whose key field equals
// `key`, as a property map of its singular non-message fields.
class ConfigMapModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ConfigRoot* root READ root WRITE set_root NOTIFY rootChanged)
    KV_PROPERTY(QString, path, {})
    KV_PROPERTY(QString, keyField, {})
    KV_PROPERTY(QVariant, key, {})
    KV_PROPERTY(QQmlPropertyMap*, data, nullptr)
    KV_READONLY_PROPERTY(bool, valid, false)
    KV_READONLY_PROPERTY(QString, dataPath, {})
    KV_READONLY_PROPERTY(int, length, 0)
    KV_READONLY_PROPERTY(bool, missingKey, false)

public:
    explicit ConfigMapModel(QObject* parent = nullptr);

    [[nodiscard]] ConfigRoot* root() const { return m_root; }
    void set_root(ConfigRoot* root);

signals:
    // Emitted once the path has led to a field; the key search is connected to it.
    void pathResolved();
    void rootChanged(ConfigRoot* root);

private slots:
    void rootBeginInsertRows(QString path, int first, int last);
    void rootEndInsertRows(QString path);
    void rootBeginRemoveRows(QString path, int first, int last);
    void rootEndRemoveRows(QString path);
    void rootDataChanged(QString path);

private:
    void resolvePath();
    // Needs the binding made by resolvePath and clears it when the field is not repeated or the
    // key field is unknown.
    void resolveKey();
    void clearBinding();
    void followChange(const QString& path);

    ConfigRoot* m_root = nullptr;
    // Points into the root's document and is not owned; it is the message holding the list, not
    // the element found.
    google::protobuf::Message* m_message = nullptr;
    const google::protobuf::FieldDescriptor* m_field = nullptr;
    const google::protobuf::Reflection* m_reflection = nullptr;
};
