/*
 * Holds one shared protobuf document and emits messageChanged after each mount or unmount, so
 * bound models rebind against the new state.
 */
#include "ConfigRoot.h"

#include "core/InternalCheck.h"

ConfigRoot::ConfigRoot(ConfigTypes::ConfigType type, QString packageName,
                       const google::protobuf::EnumDescriptor* enumAnchor, QObject* parent)
    : QObject(parent)
    , m_packageName(std::move(packageName))
    , m_enumAnchor(enumAnchor)
    , m_type(type)
{}

google::protobuf::Message* ConfigRoot::mountedMessage() const
{
    KV_CHECK(m_message);
    return m_message.get();
}

void ConfigRoot::setMessage(std::shared_ptr<google::protobuf::Message> message)
{
    m_message = std::move(message);
    emit messageChanged();
}

void ConfigRoot::clear()
{
    // A caller still holding sharedMessage() keeps the document alive past this reset.
    m_message.reset();
    emit messageChanged();
}
