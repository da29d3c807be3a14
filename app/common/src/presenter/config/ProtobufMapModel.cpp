/*
 * Mirrors the scalar fields of a shared message into a QML property map. setMessage copies the
 * values in; a write from QML comes back through valueChanged to modifyProtobufObject, which
 * stores it in the message and then emits userEdited.
 */
#include "ProtobufMapModel.h"

#include "ProtobufReflection.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <QtDebug>

namespace gp = google::protobuf;
namespace pr = protobufreflection;
using FD = gp::FieldDescriptor;

ProtobufMapModel::ProtobufMapModel(QObject* parent) : QQmlPropertyMap(this, parent)
{
    // QQmlPropertyMap emits valueChanged for writes from QML but not for insert(), so filling the
    // map in setMessage does not loop back as a user edit.
    connect(this, &QQmlPropertyMap::valueChanged, this, &ProtobufMapModel::modifyProtobufObject);
}

ProtobufMapModel::~ProtobufMapModel() = default;

void ProtobufMapModel::setMessage(std::shared_ptr<gp::Message> message)
{
    m_message = std::move(message);
    // Keys and values stay in the map; only valid tells that no message backs them.
    if (!m_message) {
        set_valid(false);
        return;
    }
    const gp::Descriptor* type = m_message->GetDescriptor();
    for (int i = 0; i < type->field_count(); ++i) {
        const FD* field = type->field(i);
        if (!field->is_repeated() && field->cpp_type() != FD::CPPTYPE_MESSAGE)
            insert(QString::fromStdString(field->name()), pr::get(*m_message, field));
    }
    set_valid(true);
}

void ProtobufMapModel::modifyProtobufObject(QString key, QVariant value)
{
    if (!m_message)
        return;
    const FD* field = m_message->GetDescriptor()->FindFieldByName(key.toStdString());
    if (!field) {
        qWarning().noquote() << "Could not find field:" << key;
        return;
    }
    pr::set(m_message.get(), field, value);
    emit userEdited(m_message);
}
