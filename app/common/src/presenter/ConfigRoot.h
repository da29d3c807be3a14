#pragma once

#include "presenter/ConfigurationPresenter.h"

#include <QObject>
#include <QString>

#include <google/protobuf/message.h>

#include <memory>

namespace google::protobuf {
class EnumDescriptor;
}

// One configuration document and the signals through which every bound model
// follows its changes. The root never edits the document itself: the
// presenter's commands change it in place and emit the row and data signals
// around each change.
class ConfigRoot : public QObject
{
    Q_OBJECT
    Q_PROPERTY(google::protobuf::Message* message READ message NOTIFY messageChanged)

public:
    ConfigRoot(ConfigurationPresenter::ConfigType type, QString packageName,
               const google::protobuf::EnumDescriptor* enumAnchor, QObject* parent);

    [[nodiscard]] google::protobuf::Message* message() const { return m_message.get(); }
    // The document; asserts that one is mounted.
    [[nodiscard]] google::protobuf::Message* mountedMessage() const;
    [[nodiscard]] std::shared_ptr<google::protobuf::Message> sharedMessage() const { return m_message; }
    [[nodiscard]] bool hasMessage() const { return m_message != nullptr; }
    void setMessage(std::shared_ptr<google::protobuf::Message> message);
    void clear();

    [[nodiscard]] ConfigurationPresenter::ConfigType type() const { return m_type; }
    [[nodiscard]] QString packageName() const { return m_packageName; }
    [[nodiscard]] const google::protobuf::EnumDescriptor* enumAnchor() const { return m_enumAnchor; }

signals:
    void messageChanged();
    void beginInsertRows(QString path, int first, int last);
    void endInsertRows(QString path);
    void beginRemoveRows(QString path, int first, int last);
    void endRemoveRows(QString path);
    void dataChanged(QString path);

private:
    QString m_packageName;
    const google::protobuf::EnumDescriptor* m_enumAnchor = nullptr;
    std::shared_ptr<google::protobuf::Message> m_message;
    ConfigurationPresenter::ConfigType m_type;
};
