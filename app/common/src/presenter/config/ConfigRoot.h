#pragma once

#include "ConfigType.h"

#include <QObject>
#include <QString>

#include <google/protobuf/message.h>

#include <memory>

namespace google::protobuf {
class EnumDescriptor;
}

// The slots through which a model follows its root. `rebind` also runs when
// the root is set or destroyed; models that ignore the begin-row signals
// leave those slots null.
template <typename Model>
struct ConfigRootFollower
{
    void (Model::*rebind)();
    void (Model::*dataChanged)(QString);
    void (Model::*endInsertRows)(QString);
    void (Model::*endRemoveRows)(QString);
    void (Model::*beginInsertRows)(QString, int, int) = nullptr;
    void (Model::*beginRemoveRows)(QString, int, int) = nullptr;
};

// One configuration document and the signals through which every bound model
// follows its changes. The root never edits the document itself: the
// presenter's commands change it in place and emit the row and data signals
// around each change.
class ConfigRoot : public QObject
{
    Q_OBJECT
    Q_PROPERTY(google::protobuf::Message* message READ message NOTIFY messageChanged)

public:
    ConfigRoot(ConfigTypes::ConfigType type, QString packageName, const google::protobuf::EnumDescriptor* enumAnchor,
               QObject* parent);

    [[nodiscard]] google::protobuf::Message* message() const { return m_message.get(); }
    // The document; asserts that one is mounted.
    [[nodiscard]] google::protobuf::Message* mountedMessage() const;
    [[nodiscard]] std::shared_ptr<google::protobuf::Message> sharedMessage() const { return m_message; }
    [[nodiscard]] bool hasMessage() const { return m_message != nullptr; }
    void setMessage(std::shared_ptr<google::protobuf::Message> message);
    void clear();

    [[nodiscard]] ConfigTypes::ConfigType type() const { return m_type; }
    [[nodiscard]] QString packageName() const { return m_packageName; }
    [[nodiscard]] const google::protobuf::EnumDescriptor* enumAnchor() const { return m_enumAnchor; }

    // Moves `model` from `current` to `root`: the old root is disconnected,
    // the new one's signals reach `follow`'s slots, and its destruction
    // unbinds the model. Emits the model's rootChanged and rebinds it.
    template <typename Model>
    static void bindModel(Model* model, ConfigRoot*& current, ConfigRoot* root,
                          const ConfigRootFollower<Model>& follow);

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
    ConfigTypes::ConfigType m_type;
};

template <typename Model>
void ConfigRoot::bindModel(Model* model, ConfigRoot*& current, ConfigRoot* root,
                           const ConfigRootFollower<Model>& follow)
{
    if (root == current)
        return;
    if (current)
        disconnect(current, nullptr, model, nullptr);
    current = root;
    if (root) {
        connect(root, &ConfigRoot::messageChanged, model, follow.rebind);
        connect(root, &ConfigRoot::dataChanged, model, follow.dataChanged);
        if (follow.beginInsertRows)
            connect(root, &ConfigRoot::beginInsertRows, model, follow.beginInsertRows);
        connect(root, &ConfigRoot::endInsertRows, model, follow.endInsertRows);
        if (follow.beginRemoveRows)
            connect(root, &ConfigRoot::beginRemoveRows, model, follow.beginRemoveRows);
        connect(root, &ConfigRoot::endRemoveRows, model, follow.endRemoveRows);
        connect(root, &QObject::destroyed, model, [model, &current, rebind = follow.rebind] {
            current = nullptr;
            (model->*rebind)();
        });
    }
    emit model->rootChanged(root);
    (model->*follow.rebind)();
}
