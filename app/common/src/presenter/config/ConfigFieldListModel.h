#pragma once

#include "core/PropertyMacros.h"

#include <QAbstractListModel>
#include <QString>

#include "ConfigRoot.h"

// \brief The elements of one repeated field of a configuration document,
// one row each, the value as the display role (the table editor's header
// lists). Follows the root's signals; never writes the document.
class ConfigFieldListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(ConfigRoot* root READ root WRITE set_root NOTIFY rootChanged)
    KV_PROPERTY(QString, path, {})
    KV_READONLY_PROPERTY(bool, valid, false)

public:
    explicit ConfigFieldListModel(QObject* parent = nullptr);

    [[nodiscard]] ConfigRoot* root() const { return m_root; }
    void set_root(ConfigRoot* root);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

signals:
    void rootChanged(ConfigRoot* root);

private slots:
    void rootBeginInsertRows(QString path, int first, int last);
    void rootEndInsertRows(QString path);
    void rootBeginRemoveRows(QString path, int first, int last);
    void rootEndRemoveRows(QString path);
    void rootDataChanged(QString path);

private:
    void resolvePath();
    void forgetBinding();
    [[nodiscard]] int relationTo(const QString& path) const;
    // After a row signal that was not forwarded: rebinds when the change lay
    // above the field, or reached it under another spelling of the path.
    void followUnmatchedRowChange(const QString& path);

    ConfigRoot* m_root = nullptr;
    google::protobuf::Message* m_message = nullptr;
    const google::protobuf::FieldDescriptor* m_field = nullptr;
    const google::protobuf::Reflection* m_reflection = nullptr;
    bool m_inserting = false;
    bool m_removing = false;
};
