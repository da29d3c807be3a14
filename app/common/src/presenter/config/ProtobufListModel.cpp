/*
 * Exposes the elements of a repeated message field to Qt views without copying them. setMessage
 * picks the field and builds the role table; data then turns a role back into a field name and
 * reads the value live through protobufreflection. The shared pointer keeps the message alive, and
 * the raw descriptor and reflection pointers are set and cleared together with it.
 */
#include "ProtobufListModel.h"

#include "ProtobufReflection.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <QtDebug>

namespace gp = google::protobuf;
namespace pr = protobufreflection;
using FD = gp::FieldDescriptor;

ProtobufListModel::ProtobufListModel(QObject* parent) : QAbstractListModel(parent)
{}

ProtobufListModel::~ProtobufListModel() = default;

void ProtobufListModel::setMessage(std::shared_ptr<gp::Message> message, const char* fieldName)
{
    // Message, field and roles change inside one reset, so views drop their old indexes and ask
    // for the role names again.
    beginResetModel();
    m_message = std::move(message);
    m_reflection = m_message ? m_message->GetReflection() : nullptr;
    m_field = m_message && fieldName ? m_message->GetDescriptor()->FindFieldByName(fieldName) : nullptr;
    if (m_message && !m_field)
        qWarning().noquote() << "Could not find repeated field:" << fieldName;
    buildRoles();
    endResetModel();
    // length is a snapshot taken here, while rowCount asks the message on each call.
    set_length(rowCount());
}

void ProtobufListModel::clear()
{
    beginResetModel();
    m_message.reset();
    m_field = nullptr;
    m_reflection = nullptr;
    m_roles.clear();
    endResetModel();
    set_length(0);
}

bool ProtobufListModel::holdsMessageList() const
{
    return m_field && m_field->is_repeated() && m_field->cpp_type() == FD::CPPTYPE_MESSAGE;
}

void ProtobufListModel::buildRoles()
{
    m_roles.clear();
    if (!holdsMessageList())
        return;
    const gp::Descriptor* type = m_field->message_type();
    // Numbers run without gaps in declaration order: singular a, repeated b, singular c give a =
    // 256 and c = 257.
    int role = Qt::UserRole;
    for (int i = 0; i < type->field_count(); ++i) {
        if (!type->field(i)->is_repeated())
            m_roles.insert(role++, QByteArray::fromStdString(type->field(i)->name()));
    }
}

int ProtobufListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has no rows below a valid parent. Repeated scalar fields are counted too, but
    // get no roles or data.
    if (parent.isValid() || !m_field || !m_field->is_repeated())
        return 0;
    return m_reflection->FieldSize(*m_message, m_field);
}

QHash<int, QByteArray> ProtobufListModel::roleNames() const
{
    return m_roles;
}

QVariant ProtobufListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || !holdsMessageList() || index.row() >= rowCount())
        return {};
    const QByteArray name = m_roles.value(role);
    if (name.isEmpty())
        return {};
    const gp::Message& element = m_reflection->GetRepeatedMessage(*m_message, m_field, index.row());
    return pr::get(element, element.GetDescriptor()->FindFieldByName(name.toStdString()));
}
