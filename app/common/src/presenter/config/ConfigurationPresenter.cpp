/*
 * Holds the four configuration documents (function, volatile, device and client), each in its own
 * ConfigRoot, and gives access to them by path. Documents come in through the setBinary methods,
 * which clear the undo history and announce the new content. Every change goes through modify:
 * ConfigurationCommands does the work, then afterCommand raises the iteration count, emits a copy
 * and republishes those user channels, enums and associations that differ from the last published
 * ones. Undo and redo replay recorded entries through the same private modify, marked as replays.
 * One undo history serves all four documents.
 */
#include "ConfigurationPresenter.h"

#include "ConfigRoot.h"
#include "ConfigTransfer.h"
#include "ConfigurationCommands.h"
#include "DocumentPaths.h"
#include "MessageFile.h"
#include "ProtobufReflection.h"
#include "service/channels/ChannelManager.h"

#include "messages.pb.h"

#include <google/protobuf/util/message_differencer.h>

#include <QElapsedTimer>
#include <QQuickItem>
#include <QtDebug>

namespace gp = google::protobuf;
namespace pr = protobufreflection;
using FD = gp::FieldDescriptor;
using Cmd = ConfigurationCommand::Cmd;
using documentpaths::deepCopy;

// The commands object works on m_history by reference, so every undo entry it records lands in the
// history that undo and redo step through. The three shared messages start empty and hold what was
// last published, for comparison in publish.
ConfigurationPresenter::ConfigurationPresenter(ChannelManager* channels, QString packageName,
                                               const gp::EnumDescriptor* enumAnchor)
    : m_packageName(std::move(packageName))
    , m_enumAnchor(enumAnchor)
    , m_commands(std::make_unique<ConfigurationCommands>(m_history, channels))
    , m_userChannels(std::make_shared<api::Channels>())
    , m_userEnums(std::make_shared<api::UserEnums>())
    , m_enumAssociations(std::make_shared<api::EnumAssociations>())
{
    // Registered by name so that these types can be found at run time from their text form, as
    // queued signals and QML calls require.
    qRegisterMetaType<ConfigurationCommand>("ConfigurationCommand");
    qRegisterMetaType<ConfigurationCommand::Cmd>("ConfigurationCommand::Cmd");
    qRegisterMetaType<QList<ConfigurationCommand>>("QList<ConfigurationCommand>");
    // The roots share package name and enum anchor and differ in their type. That type is stored
    // in each undo entry and leads back to the root through rootOf.
    set_root(new ConfigRoot(Function, m_packageName, m_enumAnchor, this));
    set_volatileRoot(new ConfigRoot(Volatile, m_packageName, m_enumAnchor, this));
    set_deviceRoot(new ConfigRoot(Device, m_packageName, m_enumAnchor, this));
    set_clientRoot(new ConfigRoot(Client, m_packageName, m_enumAnchor, this));
}

// Defined here because deleting the commands object needs the complete ConfigurationCommands type.
ConfigurationPresenter::~ConfigurationPresenter() = default;

// --- files ------------------------------------------------------------------

bool ConfigurationPresenter::loadMessageFromFile(QString fileName, std::shared_ptr<gp::Message> message)
{
    return messagefile::load(fileName, message);
}

bool ConfigurationPresenter::saveMessageToFile(QString fileName, std::shared_ptr<gp::Message> message)
{
    return messagefile::save(fileName, message);
}

bool ConfigurationPresenter::loadMessageFromFileOrSetAside(QString fileName, std::shared_ptr<gp::Message> message)
{
    return messagefile::loadOrSetAside(fileName, message);
}

// --- documents --------------------------------------------------------------

ConfigRoot* ConfigurationPresenter::rootOf(int type) const
{
    // Takes an int, so a value outside the enumeration is possible and gives null; the callers
    // that pass a type on check for it.
    switch (type) {
    case Volatile: return m_volatileRoot;
    case Function: return m_root;
    case Device: return m_deviceRoot;
    case Client: return m_clientRoot;
    default: return nullptr;
    }
}

std::shared_ptr<gp::Message> ConfigurationPresenter::clientConfig() const
{
    return m_clientRoot->sharedMessage();
}
std::shared_ptr<gp::Message> ConfigurationPresenter::config() const
{
    return m_root->sharedMessage();
}
std::shared_ptr<gp::Message> ConfigurationPresenter::deviceConfig() const
{
    return m_deviceRoot->sharedMessage();
}
std::shared_ptr<gp::Message> ConfigurationPresenter::volatileConfig() const
{
    return m_volatileRoot->sharedMessage();
}

namespace {
// Reads the counter of a document. The flag tells a counter that stands at 0 from a document that
// is missing or has no singular uint32 field named iteration, since the return value is 0 in each
// of these cases. The pointer must not be null.
quint32 iterationOf(const ConfigRoot* root, bool* hasIterationCount)
{
    *hasIterationCount = false;
    if (!root->hasMessage())
        return 0;
    const gp::Message& doc = *root->message();
    const FD* field = doc.GetDescriptor()->FindFieldByName("iteration");
    if (!field || field->is_repeated() || field->cpp_type() != FD::CPPTYPE_UINT32)
        return 0;
    *hasIterationCount = true;
    return doc.GetReflection()->GetUInt32(doc, field);
}
} // namespace

quint32 ConfigurationPresenter::iteration(bool* hasIterationCount) const
{
    return iterationOf(m_root, hasIterationCount);
}
quint32 ConfigurationPresenter::deviceIteration(bool* hasIterationCount) const
{
    return iterationOf(m_deviceRoot, hasIterationCount);
}
quint32 ConfigurationPresenter::volatileIteration(bool* hasIterationCount) const
{
    return iterationOf(m_volatileRoot, hasIterationCount);
}

// Mounts a new function document. The order matters: the undo entries refer to the old document
// and go first, and receivers of justBeforeMountingConfig see the message before it is mounted. A
// null config changes nothing, not even the undo history.
void ConfigurationPresenter::setBinaryConfiguration(std::shared_ptr<gp::Message> config)
{
    if (!config) {
        qInfo() << "No config";
        return;
    }
    clearUndoStack();
    QElapsedTimer timer;
    timer.start();
    config->DiscardUnknownFields();
    emit justBeforeMountingConfig(config);
    m_root->setMessage(config);
    emit justAfterMountingConfig(config);
    // Copied after both mounting signals, so that it includes what their receivers changed in
    // config. Receivers of configChanged get this snapshot and not the message that was mounted.
    const std::shared_ptr<gp::Message> copy = deepCopy(*config);
    publishUserChannels();
    publishUserEnums();
    publishEnumAssociations();
    functionConfigModified(copy);
    emit configChanged(copy);
    qInfo() << "Set configuration took" << timer.elapsed() << "ms";
}

// Common path for the volatile, device and client documents. Unlike the function document, these
// are mounted without the two mounting signals, keep unknown fields and publish no user channels
// or enums.
void ConfigurationPresenter::mountShared(ConfigRoot* root, std::shared_ptr<gp::Message> config)
{
    if (!config) {
        qInfo() << "No config";
        return;
    }
    clearUndoStack();
    // Copied before mounting and before the hook below gets config itself, so configChanged
    // carries the content as it was passed in.
    const std::shared_ptr<gp::Message> copy = deepCopy(*config);
    root->setMessage(config);
    switch (root->type()) {
    case Volatile: volatileConfigModified(config); break;
    case Device: deviceConfigModified(config); break;
    case Client: clientConfigModified(config); break;
    case Function: functionConfigModified(config); break;
    }
    emit configChanged(copy);
}

void ConfigurationPresenter::setBinaryVolatileConfiguration(std::shared_ptr<gp::Message> config)
{
    mountShared(m_volatileRoot, std::move(config));
}

void ConfigurationPresenter::setBinaryDeviceConfiguration(std::shared_ptr<gp::Message> config)
{
    mountShared(m_deviceRoot, std::move(config));
}

void ConfigurationPresenter::setBinaryClientConfiguration(std::shared_ptr<gp::Message> config)
{
    mountShared(m_clientRoot, std::move(config));
}

// Replaces the function document with only the mounting signals around it. The undo history is
// kept, and neither configChanged nor the publishing of channels and enums follows.
void ConfigurationPresenter::updateBinaryConfiguration(std::shared_ptr<gp::Message> config)
{
    if (!config)
        return;
    emit justBeforeMountingConfig(config);
    m_root->setMessage(config);
    emit justAfterMountingConfig(config);
}

void ConfigurationPresenter::close()
{
    // The inactive state is announced before the roots are cleared, so receivers can still reach
    // the documents. The undo entries go last, as they refer to content that is no longer mounted.
    m_active = false;
    emit activeChanged(false);
    m_root->clear();
    m_volatileRoot->clear();
    m_deviceRoot->clear();
    set_currentFilename(QString());
    clearUndoStack();
}

// These four hooks do nothing here. They are called with the document concerned after it is
// mounted and after a successful public modify.
void ConfigurationPresenter::functionConfigModified(std::shared_ptr<gp::Message>)
{}
void ConfigurationPresenter::volatileConfigModified(std::shared_ptr<gp::Message>)
{}
void ConfigurationPresenter::deviceConfigModified(std::shared_ptr<gp::Message>)
{}
void ConfigurationPresenter::clientConfigModified(std::shared_ptr<gp::Message>)
{}

// --- reads ------------------------------------------------------------------

QVariant ConfigurationPresenter::read(QString path, ConfigType type)
{
    ConfigRoot* root = rootOf(type);
    if (!root)
        return {};
    if (!root->hasMessage()) {
        qInfo() << "No config";
        return {};
    }
    return documentpaths::readAt(root->mountedMessage(), path);
}

// The result 0 stands for an empty list as well as for an unknown type or a document that is not
// mounted.
int ConfigurationPresenter::size(QString path, ConfigType type)
{
    ConfigRoot* root = rootOf(type);
    if (!root)
        return 0;
    if (!root->hasMessage()) {
        qInfo() << "No config";
        return 0;
    }
    return documentpaths::sizeAt(root->mountedMessage(), path);
}

// An empty string is no proof of failure: protobuf also serializes a message without any set
// fields to zero bytes.
std::string ConfigurationPresenter::getPartialConfigSerializedString(QString path)
{
    if (!m_root->hasMessage())
        return {};
    std::string bytes;
    if (!documentpaths::serializeAt(m_root->mountedMessage(), path, &bytes))
        return {};
    return bytes;
}

// --- commands ---------------------------------------------------------------

void ConfigurationPresenter::modify(QQuickItem* context, Cmd cmd, QString path, QVariant value, ConfigType type)
{
    // The undo tag comes from the item that asked for the change, so that undo can later be
    // limited to the same part of the interface.
    const QString tag = undoTagOf(context);
    ConfigRoot* root = rootOf(type);
    if (!root)
        return;
    if (!root->hasMessage()) {
        qInfo() << (type == Volatile ? "No rt config" : "No config");
        return;
    }
    if (!modify(root, tag, cmd, path, value, false))
        return;
    // Taken after the command, so the copy handed to the hook already has the raised iteration
    // count.
    const std::shared_ptr<gp::Message> copy = deepCopy(*root->mountedMessage());
    switch (type) {
    case Volatile: volatileConfigModified(copy); break;
    case Function: functionConfigModified(copy); break;
    case Device: deviceConfigModified(copy); break;
    case Client: clientConfigModified(copy); break;
    }
}

// Without a context item the undo tag is empty, and edits are recorded under that empty tag.
void ConfigurationPresenter::modify(Cmd cmd, QString path, QVariant value, ConfigType type)
{
    modify(nullptr, cmd, std::move(path), std::move(value), type);
}

// Shared by user commands and by undo and redo. A command that reports no change stops here, so an
// edit that writes the same value neither raises the iteration nor emits anything.
bool ConfigurationPresenter::modify(ConfigRoot* root, const QString& undoTag, Cmd cmd, const QString& path,
                                    const QVariant& value, bool isReplay)
{
    if (!m_commands->run(root, undoTag, cmd, path, value, isReplay))
        return false;
    afterCommand(root);
    return true;
}

void ConfigurationPresenter::afterCommand(ConfigRoot* root)
{
    gp::Message* doc = root->mountedMessage();
    const FD* field = doc->GetDescriptor()->FindFieldByName("iteration");
    // Raised before the copy below is made, so receivers see the new number: a document at 7 is
    // sent out with 8. Undo and redo pass through here too and raise the count again instead of
    // restoring the old one. Documents without such a field are left alone.
    if (field && !field->is_repeated() && field->cpp_type() == FD::CPPTYPE_UINT32) {
        const gp::Reflection* r = doc->GetReflection();
        r->SetUInt32(doc, field, r->GetUInt32(*doc, field) + 1u);
    }
    emit configChanged(deepCopy(*doc));
    // These read the function document whichever root was changed. After a command on another root
    // they normally find no difference and stay silent.
    publishUserChannels();
    publishUserEnums();
    publishEnumAssociations();
}

// Emits one part of the function document, but only if it differs from what was last published.
// This can therefore be called after every command without flooding receivers with equal content.
template <typename T>
void ConfigurationPresenter::publish(const char* fieldName, std::shared_ptr<T>& copy,
                                     void (ConfigurationPresenter::*signal)(std::shared_ptr<T>))
{
    if (!m_root->hasMessage())
        return;
    gp::Message* message = pr::resolve(m_root->mountedMessage(), QString::fromLatin1(fieldName));
    if (!message) {
        qInfo() << "Invalid path" << fieldName;
        return;
    }
    // A field of another message type gives null here and is skipped like unchanged content.
    const auto* typed = dynamic_cast<const T*>(message);
    if (!typed || gp::util::MessageDifferencer::Equals(*typed, *copy))
        return;
    // The same shared object is updated in place and sent each time. A receiver that keeps the
    // pointer sees later updates, and must copy the message if it needs the earlier state.
    copy->CopyFrom(*typed);
    emit(this->*signal)(copy);
}

void ConfigurationPresenter::publishUserChannels()
{
    publish("userChannels", m_userChannels, &ConfigurationPresenter::userChannelsChanged);
}

void ConfigurationPresenter::publishUserEnums()
{
    publish("userEnums", m_userEnums, &ConfigurationPresenter::userEnumsChanged);
}

void ConfigurationPresenter::publishEnumAssociations()
{
    publish("enumAssociations", m_enumAssociations, &ConfigurationPresenter::enumAssociationsChanged);
}

void ConfigurationPresenter::putConfigOnClipboardAsJson()
{
    configtransfer::putJsonOnClipboard(m_root->hasMessage() ? m_root->mountedMessage() : nullptr);
}

// --- undo and redo ------------------------------------------------------------

QString ConfigurationPresenter::undoTagOf(QQuickItem* context)
{
    for (QQuickItem* item = context; item; item = item->parentItem()) {
        if (item->metaObject()->indexOfProperty("undoTag") >= 0 || item->dynamicPropertyNames().contains("undoTag"))
            return item->property("undoTag").toString();
    }
    return {};
}

// Both ends of a group set the same kind of mark, so the contexts given to start and end must lead
// to the same tag.
void ConfigurationPresenter::startUndoGroup(QQuickItem* context)
{
    const QString tag = undoTagOf(context);
    qInfo() << "Start undo group" << tag;
    m_history.mark(tag);
}

void ConfigurationPresenter::endUndoGroup(QQuickItem* context)
{
    const QString tag = undoTagOf(context);
    qInfo() << "End undo group" << tag;
    m_history.mark(tag);
}

void ConfigurationPresenter::clearUndoStack()
{
    m_history.clear();
}

void ConfigurationPresenter::undo(QQuickItem* context)
{
    undoRedo(context, UndoHistory::Undo);
}

void ConfigurationPresenter::redo(QQuickItem* context)
{
    undoRedo(context, UndoHistory::Redo);
}

// Steps through the history for the tag of the context. The history picks the entries, and the two
// callbacks connect it to the documents: one reads the present value at an entry's path, the other
// carries the entry out.
void ConfigurationPresenter::undoRedo(QQuickItem* context, UndoHistory::Direction direction)
{
    // An entry's document may have no message mounted. Null then makes the read give an invalid
    // QVariant and the replay do nothing.
    const auto mountedRoot = [this](const UndoEntry& entry) -> ConfigRoot* {
        ConfigRoot* root = rootOf(entry.type);
        return root && root->hasMessage() ? root : nullptr;
    };
    m_history.step(
        undoTagOf(context), direction,
        [&](const UndoEntry& entry) {
            ConfigRoot* root = mountedRoot(entry);
            return root ? documentpaths::readAt(root->mountedMessage(), entry.path) : QVariant();
        },
        [&](const UndoEntry& entry) {
            // The last argument marks a replay, which keeps run from recording the change again;
            // that is also why the tag can be empty.
            if (ConfigRoot* root = mountedRoot(entry))
                modify(root, QString(), entry.cmd, entry.path, entry.value, true);
        });
}

// ConfigRoot is complete here, which the meta-object of its pointer properties needs.
#include "moc_ConfigurationPresenter.cpp"
