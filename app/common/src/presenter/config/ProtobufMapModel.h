#pragma once

#include "core/PropertyMacros.h"

#include <QQmlPropertyMap>

#include <memory>

namespace google::protobuf {
class Message;
}

// \brief The singular scalar fields of a message that native code owns, as
// a property map whose writes from QML go back into the message and are
// announced by userEdited.
class ProtobufMapModel : public QQmlPropertyMap
{
    Q_OBJECT
    KV_PROPERTY(QQmlPropertyMap*, data, nullptr)
    KV_READONLY_PROPERTY(bool, valid, false)

public:
    explicit ProtobufMapModel(QObject* parent = nullptr);
    ~ProtobufMapModel() override;

    // Inserts every singular non-message field under its name; keys of an
    // earlier message stay.
    void setMessage(std::shared_ptr<google::protobuf::Message> message);

signals:
    void userEdited(std::shared_ptr<google::protobuf::Message> message);

private slots:
    void modifyProtobufObject(QString key, QVariant value);

private:
    std::shared_ptr<google::protobuf::Message> m_message;
};
