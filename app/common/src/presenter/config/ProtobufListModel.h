#pragma once

#include "core/PropertyMacros.h"

#include <QAbstractListModel>
#include <QHash>
#include <QString>

#include <memory>

namespace google::protobuf {
class FieldDescriptor;
class Message;
class Reflection;
} // namespace google::protobuf

// \brief One repeated message field of a message that native code owns, as
// a list model: one role per singular field of the element type, from 256,
// named after the field.
class ProtobufListModel : public QAbstractListModel
{
    Q_OBJECT
    KV_READONLY_PROPERTY(int, length, 0)

public:
    explicit ProtobufListModel(QObject* parent = nullptr);
    ~ProtobufListModel() override;

    void setMessage(std::shared_ptr<google::protobuf::Message> message, const char* fieldName);
    void clear();

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    void buildRoles();
    [[nodiscard]] bool holdsMessageList() const;

    std::shared_ptr<google::protobuf::Message> m_message;
    const google::protobuf::FieldDescriptor* m_field = nullptr;
    const google::protobuf::Reflection* m_reflection = nullptr;
    QHash<int, QByteArray> m_roles;
};
