#pragma once

#include "ConfigType.h"
#include "ConfigurationCommand.h"
#include "UndoHistory.h"
#include "core/PropertyMacros.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <string>

class ChannelManager;
class ConfigRoot;
class ConfigurationCommands;
class QQuickItem;

namespace google::protobuf {
class EnumDescriptor;
class Message;
} // namespace google::protobuf

namespace api {
class Channels;
class UserEnums;
class EnumAssociations;
} // namespace api

// \brief The QML-facing controller of the configuration documents.
//
// Owns one ConfigRoot per document kind, answers reads by path, runs the
// edit commands with undo and redo, and after every command bumps the
// document's "iteration", announces a deep copy with configChanged and
// republishes the device configuration's user channels, enumerations and
// enumeration associations when they changed.
class ConfigurationPresenter : public QObject
{
    Q_OBJECT
    KV_PROPERTY(QString, currentFilename, {})
    KV_READONLY_PROPERTY(bool, active, false)
    KV_READONLY_PROPERTY(ConfigRoot*, root, nullptr)
    KV_READONLY_PROPERTY(ConfigRoot*, volatileRoot, nullptr)
    KV_READONLY_PROPERTY(ConfigRoot*, deviceRoot, nullptr)
    KV_READONLY_PROPERTY(ConfigRoot*, clientRoot, nullptr)

public:
    using ConfigType = ConfigTypes::ConfigType;
    using enum ConfigTypes::ConfigType;
    // Makes the namespace a related meta-object, so QML finds the values on
    // this type.
    Q_ENUMS(ConfigTypes::ConfigType)

    // The channel catalogue (may be null) names the signals of DBC transfers.
    ConfigurationPresenter(ChannelManager* channels, QString packageName,
                           const google::protobuf::EnumDescriptor* enumAnchor);
    ~ConfigurationPresenter() override;

    // Plain binary protobuf files. Loading parses into a fresh message and
    // takes it only on success; saving writes beside the file and renames it
    // into place, so a failure never truncates the old file.
    static bool loadMessageFromFile(QString fileName, std::shared_ptr<google::protobuf::Message> message);
    static bool saveMessageToFile(QString fileName, std::shared_ptr<google::protobuf::Message> message);
    // loadMessageFromFile for the start-up: a file that exists but does not
    // parse is renamed aside (".damaged-" plus a time stamp) with a warning,
    // and the message stays empty. Returns whether the file was loaded.
    static bool loadMessageFromFileOrSetAside(QString fileName, std::shared_ptr<google::protobuf::Message> message);

    [[nodiscard]] std::shared_ptr<google::protobuf::Message> clientConfig() const;
    [[nodiscard]] std::shared_ptr<google::protobuf::Message> config() const;
    [[nodiscard]] std::shared_ptr<google::protobuf::Message> deviceConfig() const;
    [[nodiscard]] std::shared_ptr<google::protobuf::Message> volatileConfig() const;
    [[nodiscard]] quint32 iteration(bool* hasIterationCount) const;
    [[nodiscard]] quint32 deviceIteration(bool* hasIterationCount) const;
    [[nodiscard]] quint32 volatileIteration(bool* hasIterationCount) const;

    Q_INVOKABLE void modify(QQuickItem* context, ConfigurationCommand::Cmd cmd, QString path,
                            QVariant value = QVariant(), ConfigType type = Function);
    Q_INVOKABLE void modify(ConfigurationCommand::Cmd cmd, QString path, QVariant value = QVariant(),
                            ConfigType type = Function);
    Q_INVOKABLE QVariant read(QString path, ConfigType type = Function);
    Q_INVOKABLE int size(QString path, ConfigType type = Function);
    Q_INVOKABLE void undo(QQuickItem* context);
    Q_INVOKABLE void redo(QQuickItem* context);
    Q_INVOKABLE void clearUndoStack();
    Q_INVOKABLE void startUndoGroup(QQuickItem* context);
    Q_INVOKABLE void endUndoGroup(QQuickItem* context);
    Q_INVOKABLE void putConfigOnClipboardAsJson();
    Q_INVOKABLE std::string getPartialConfigSerializedString(QString path);

    // The undo tag of a context item: its "undoTag" property, else its parent's.
    [[nodiscard]] static QString undoTagOf(QQuickItem* context);

signals:
    void justBeforeMountingConfig(std::shared_ptr<google::protobuf::Message> config);
    void justAfterMountingConfig(std::shared_ptr<google::protobuf::Message> config);
    void configChanged(std::shared_ptr<google::protobuf::Message> msg);
    void userChannelsChanged(std::shared_ptr<api::Channels> channels);
    void userEnumsChanged(std::shared_ptr<api::UserEnums> enums);
    void enumAssociationsChanged(std::shared_ptr<api::EnumAssociations> associations);

public slots:
    void setBinaryConfiguration(std::shared_ptr<google::protobuf::Message> config);
    void setBinaryVolatileConfiguration(std::shared_ptr<google::protobuf::Message> config);
    void setBinaryDeviceConfiguration(std::shared_ptr<google::protobuf::Message> config);
    void setBinaryClientConfiguration(std::shared_ptr<google::protobuf::Message> config);
    void updateBinaryConfiguration(std::shared_ptr<google::protobuf::Message> config);
    void close();

protected:
    // Extension points, called after a command with a deep copy of the document.
    virtual void functionConfigModified(std::shared_ptr<google::protobuf::Message> config);
    virtual void volatileConfigModified(std::shared_ptr<google::protobuf::Message> config);
    virtual void deviceConfigModified(std::shared_ptr<google::protobuf::Message> config);
    virtual void clientConfigModified(std::shared_ptr<google::protobuf::Message> config);

private:
    [[nodiscard]] ConfigRoot* rootOf(int type) const;
    void mountShared(ConfigRoot* root, std::shared_ptr<google::protobuf::Message> config);

    bool modify(ConfigRoot* root, const QString& undoTag, ConfigurationCommand::Cmd cmd, const QString& path,
                const QVariant& value, bool isReplay);
    void afterCommand(ConfigRoot* root);
    void publishUserChannels();
    void publishUserEnums();
    void publishEnumAssociations();
    template <typename T>
    void publish(const char* fieldName, std::shared_ptr<T>& copy,
                 void (ConfigurationPresenter::*signal)(std::shared_ptr<T>));

    void undoRedo(QQuickItem* context, UndoHistory::Direction direction);

    QString m_packageName;
    const google::protobuf::EnumDescriptor* m_enumAnchor = nullptr;
    UndoHistory m_history;
    std::unique_ptr<ConfigurationCommands> m_commands;
    std::shared_ptr<api::Channels> m_userChannels;
    std::shared_ptr<api::UserEnums> m_userEnums;
    std::shared_ptr<api::EnumAssociations> m_enumAssociations;
};
