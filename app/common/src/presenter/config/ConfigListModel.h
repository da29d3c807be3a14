#pragma once

#include "core/PropertyMacros.h"

#include <QAbstractListModel>
#include <QHash>
#include <QString>

#include "ConfigRoot.h"

// \brief One repeated field of a configuration document as a list model.
//
// Roles: 256 "path" (the element's path), 257 "modelData" (the element),
// then one role per field of the element, the fields of a singular
// sub-message flattened as field + "_" + sub-field. Follows the root's
// signals; never writes the document.
class ConfigListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(ConfigRoot* root READ root WRITE set_root NOTIFY rootChanged)
    KV_PROPERTY(QString, path, {})
    KV_READONLY_PROPERTY(bool, valid, false)
    KV_READONLY_PROPERTY(int, length, 0)

public:
    static constexpr int PathRole = Qt::UserRole;
    static constexpr int ModelDataRole = Qt::UserRole + 1;

    explicit ConfigListModel(QObject* parent = nullptr);

    [[nodiscard]] ConfigRoot* root() const { return m_root; }
    void set_root(ConfigRoot* root);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

public slots:
    QVariant value(QString role, int row) const;

signals:
    void rootChanged(ConfigRoot* root);

protected:
    // The roles that a change of the element roles `roles` announces; a
    // subclass with roles of its own maps them here.
    [[nodiscard]] virtual QList<int> announcedRoles(const QList<int>& roles) const { return roles; }
    // Runs after every rebuild of the element role table.
    virtual void roleTableRebuilt() {}

private slots:
    void rootBeginInsertRows(QString path, int first, int last);
    void rootEndInsertRows(QString path);
    void rootBeginRemoveRows(QString path, int first, int last);
    void rootEndRemoveRows(QString path);
    void rootDataChanged(QString path);

private:
    void resolvePath();
    void buildRoleNames();
    void addRoleNames();
    [[nodiscard]] int relationTo(const QString& path) const;
    [[nodiscard]] QVariant fieldValue(int row, const QString& roleName, bool flattened) const;
    void emitAllRowsChanged(const QList<int>& roles);
    void emitRowsChanged(int first, int last, const QList<int>& roles);

    ConfigRoot* m_root = nullptr;
    google::protobuf::Message* m_message = nullptr;
    const google::protobuf::FieldDescriptor* m_field = nullptr;
    const google::protobuf::Reflection* m_reflection = nullptr;
    QHash<int, QByteArray> m_roleNames;
    bool m_inserting = false;
    bool m_removing = false;
};
