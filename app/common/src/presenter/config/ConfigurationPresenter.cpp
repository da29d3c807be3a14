#include "ConfigurationPresenter.h"

#include "service/configpackage/ConfigPackage.h"
#include "ConfigRoot.h"
#include "ProtobufReflection.h"
#include "UndoEntry.h"

#include "messages.pb.h"

#include <google/protobuf/util/json_util.h>
#include <google/protobuf/util/message_differencer.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QQuickItem>
#include <QSaveFile>
#include <QSize>
#include <QUrl>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace gp = google::protobuf;
namespace pr = protobufreflection;
using FD = gp::FieldDescriptor;
using Cmd = ConfigurationCommand::Cmd;

namespace {

// A request for more elements than this is refused rather than allocated.
constexpr int kMaxListSize = 100000;
constexpr int kMaxTableDimension = 1024;

std::shared_ptr<gp::Message> deepCopy(const gp::Message& message)
{
    std::shared_ptr<gp::Message> copy(message.New());
    copy->CopyFrom(message);
    return copy;
}

QString joinPath(const QString& parent, const QString& name)
{
    return parent.isEmpty() ? name : parent + QLatin1Char('.') + name;
}

QString elementPath(const QString& list, int index)
{
    return list + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

const FD* fieldByName(const gp::Message& message, const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    return message.GetDescriptor()->FindFieldByName(name.toStdString());
}

bool isRepeatedMessage(const FD* field)
{
    return field && field->is_repeated() && field->cpp_type() == FD::CPPTYPE_MESSAGE;
}

// The message holding the leaf of `path`; null, and logged, where the path
// leads nowhere.
gp::Message* parentOf(gp::Message* document, const pr::PathSplit& split, const QString& path)
{
    gp::Message* parent = pr::resolve(document, split.parent);
    if (!parent)
        qInfo() << "Invalid path" << path;
    return parent;
}

// An element ("list[i]") of a repeated field, as a command addresses it.
struct ListElement
{
    pr::PathSplit split;
    pr::IndexedName indexed;
    gp::Message* parent = nullptr;
    const FD* field = nullptr; // null, and logged, where the path names no list
};

ListElement listElementAt(gp::Message* document, const QString& path, const char* command)
{
    ListElement at;
    at.split = pr::splitLeaf(path);
    at.parent = parentOf(document, at.split, path);
    if (!at.parent)
        return at;
    at.indexed = pr::parseIndexedName(at.split.leaf);
    const FD* field = fieldByName(*at.parent, at.indexed.name);
    if (!field || !field->is_repeated()) {
        qInfo() << "Illegal" << command << "on non-repeated field : " << at.split.leaf;
        return at;
    }
    at.field = field;
    return at;
}

QVariantMap entriesOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    if (value.typeId() == QMetaType::QVariantHash) {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    return {};
}

QString clipboardMimeType(const gp::Descriptor* type)
{
    QString app = QCoreApplication::applicationName();
    app.remove(QLatin1Char(' '));
    return QStringLiteral("application/%1/%2").arg(app, QString::fromStdString(type->name()));
}

QString partFileHeader(const gp::Descriptor* type)
{
    return QString::fromStdString(type->full_name()) + QStringLiteral(" 1");
}

// Ascending, NaN after every number, so the order is a strict weak one.
bool headerLess(double a, double b)
{
    if (std::isnan(a))
        return false;
    if (std::isnan(b))
        return true;
    return a < b;
}

void moveElement(gp::Message* parent, const FD* field, int from, int to)
{
    const gp::Reflection* r = parent->GetReflection();
    for (int j = from; j < to; ++j)
        r->SwapElements(parent, field, j, j + 1);
    for (int j = from; j > to; --j)
        r->SwapElements(parent, field, j, j - 1);
}

api::Table* tableAt(gp::Message* document, const QString& path)
{
    const pr::PathSplit split = pr::splitLeaf(path);
    gp::Message* parent = pr::resolve(document, split.parent);
    if (!parent)
        return nullptr;
    const FD* field = fieldByName(*parent, split.leaf);
    if (!field || field->is_repeated() || field->cpp_type() != FD::CPPTYPE_MESSAGE)
        return nullptr;
    return dynamic_cast<api::Table*>(parent->GetReflection()->MutableMessage(parent, field));
}

template <typename List>
void resizeList(List* list, int count)
{
    while (list->size() > count)
        list->RemoveLast();
    while (list->size() < count)
        list->Add({});
}

} // namespace

ConfigurationPresenter::ConfigurationPresenter(ChannelManager* channels, QString packageName,
                                               const gp::EnumDescriptor* enumAnchor)
    : m_channels(channels)
    , m_packageName(std::move(packageName))
    , m_enumAnchor(enumAnchor)
    , m_undo(std::make_unique<UndoLists>())
    , m_redo(std::make_unique<UndoLists>())
    , m_userChannels(std::make_shared<api::Channels>())
    , m_userEnums(std::make_shared<api::UserEnums>())
    , m_enumAssociations(std::make_shared<api::EnumAssociations>())
{
    qRegisterMetaType<ConfigurationCommand>("ConfigurationCommand");
    qRegisterMetaType<ConfigurationCommand::Cmd>("ConfigurationCommand::Cmd");
    qRegisterMetaType<QList<ConfigurationCommand>>("QList<ConfigurationCommand>");
    set_root(new ConfigRoot(Function, m_packageName, m_enumAnchor, this));
    set_volatileRoot(new ConfigRoot(Volatile, m_packageName, m_enumAnchor, this));
    set_deviceRoot(new ConfigRoot(Device, m_packageName, m_enumAnchor, this));
    set_clientRoot(new ConfigRoot(Client, m_packageName, m_enumAnchor, this));
}

ConfigurationPresenter::~ConfigurationPresenter() = default;

// --- files ------------------------------------------------------------------

bool ConfigurationPresenter::loadMessageFromFile(QString fileName, std::shared_ptr<gp::Message> message)
{
    if (!message)
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    std::unique_ptr<gp::Message> fresh(message->New());
    if (!fresh->ParseFromArray(bytes.constData(), static_cast<int>(bytes.size())))
        return false;
    message->GetReflection()->Swap(message.get(), fresh.get());
    return true;
}

bool ConfigurationPresenter::saveMessageToFile(QString fileName, std::shared_ptr<gp::Message> message)
{
    std::string bytes;
    if (!message || !message->SerializeToString(&bytes))
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        qInfo() << "Failed to open file for writing" << fileName;
        return false;
    }
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())
        || !file.commit()) {
        qWarning() << "Failed to write file" << fileName << file.errorString();
        return false;
    }
    return true;
}

bool ConfigurationPresenter::loadMessageFromFileOrSetAside(QString fileName, std::shared_ptr<gp::Message> message)
{
    if (!QFile::exists(fileName))
        return false;
    if (loadMessageFromFile(fileName, message))
        return true;
    const QString aside =
        fileName + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const bool moved = QFile::rename(fileName, aside);
    qWarning() << "Could not read" << fileName << "- starting with an empty document;"
               << (moved ? "the file was kept as" : "could not move the file to") << aside;
    return false;
}

// --- documents --------------------------------------------------------------

ConfigRoot* ConfigurationPresenter::rootOf(int type) const
{
    switch (type) {
    case Volatile: return m_volatileRoot;
    case Function: return m_root;
    case Device: return m_deviceRoot;
    case Client: return m_clientRoot;
    default: return nullptr;
    }
}

std::shared_ptr<gp::Message> ConfigurationPresenter::clientConfig() const { return m_clientRoot->sharedMessage(); }
std::shared_ptr<gp::Message> ConfigurationPresenter::config() const { return m_root->sharedMessage(); }
std::shared_ptr<gp::Message> ConfigurationPresenter::deviceConfig() const { return m_deviceRoot->sharedMessage(); }
std::shared_ptr<gp::Message> ConfigurationPresenter::volatileConfig() const { return m_volatileRoot->sharedMessage(); }

namespace {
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

quint32 ConfigurationPresenter::iteration(bool* hasIterationCount) const { return iterationOf(m_root, hasIterationCount); }
quint32 ConfigurationPresenter::deviceIteration(bool* hasIterationCount) const { return iterationOf(m_deviceRoot, hasIterationCount); }
quint32 ConfigurationPresenter::volatileIteration(bool* hasIterationCount) const { return iterationOf(m_volatileRoot, hasIterationCount); }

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
    const std::shared_ptr<gp::Message> copy = deepCopy(*config);
    publishUserChannels();
    publishUserEnums();
    publishEnumAssociations();
    functionConfigModified(copy);
    emit configChanged(copy);
    qInfo() << "Set configuration took" << timer.elapsed() << "ms";
}

void ConfigurationPresenter::mountShared(ConfigRoot* root, std::shared_ptr<gp::Message> config)
{
    if (!config) {
        qInfo() << "No config";
        return;
    }
    clearUndoStack();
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
    m_active = false;
    emit activeChanged(false);
    m_root->clear();
    m_volatileRoot->clear();
    m_deviceRoot->clear();
    set_currentFilename(QString());
    clearUndoStack();
}

void ConfigurationPresenter::functionConfigModified(std::shared_ptr<gp::Message>) {}
void ConfigurationPresenter::volatileConfigModified(std::shared_ptr<gp::Message>) {}
void ConfigurationPresenter::deviceConfigModified(std::shared_ptr<gp::Message>) {}
void ConfigurationPresenter::clientConfigModified(std::shared_ptr<gp::Message>) {}

// --- reads ------------------------------------------------------------------

QVariant ConfigurationPresenter::readOn(ConfigRoot* root, const QString& path)
{
    const pr::PathSplit split = pr::splitLeaf(path);
    gp::Message* parent = parentOf(root->mountedMessage(), split, path);
    if (!parent)
        return {};
    if (pr::hasIndex(split.leaf)) {
        const pr::IndexedName indexed = pr::parseIndexedName(split.leaf);
        const FD* field = fieldByName(*parent, indexed.name);
        if (!field) {
            qInfo() << "Invalid field" << split.leaf;
            return {};
        }
        return pr::getElement(*parent, field, indexed.index);
    }
    const FD* field = fieldByName(*parent, split.leaf);
    if (!field) {
        qInfo() << "Invalid field" << split.leaf;
        return {};
    }
    return pr::get(*parent, field);
}

QVariant ConfigurationPresenter::read(QString path, ConfigType type)
{
    ConfigRoot* root = rootOf(type);
    if (!root)
        return {};
    if (!root->hasMessage()) {
        qInfo() << "No config";
        return {};
    }
    return readOn(root, path);
}

int ConfigurationPresenter::size(QString path, ConfigType type)
{
    ConfigRoot* root = rootOf(type);
    if (!root)
        return 0;
    if (!root->hasMessage()) {
        qInfo() << "No config";
        return 0;
    }
    const pr::PathSplit split = pr::splitLeaf(path);
    gp::Message* parent = parentOf(root->mountedMessage(), split, path);
    if (!parent)
        return 0;
    const FD* field = fieldByName(*parent, split.leaf);
    if (!field || !field->is_repeated()) {
        qInfo() << "Invalid field or field not repeated" << split.leaf;
        return 0;
    }
    return pr::fieldSize(*parent, field);
}

std::string ConfigurationPresenter::getPartialConfigSerializedString(QString path)
{
    if (!m_root->hasMessage())
        return {};
    gp::Message* message = pr::resolve(m_root->mountedMessage(), path);
    if (!message) {
        qInfo() << "Invalid path" << path;
        return {};
    }
    std::string out;
    if (!message->SerializeToString(&out))
        return {};
    return out;
}

// --- commands ---------------------------------------------------------------

void ConfigurationPresenter::modify(QQuickItem* context, Cmd cmd, QString path, QVariant value, ConfigType type)
{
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
    const std::shared_ptr<gp::Message> copy = deepCopy(*root->mountedMessage());
    switch (type) {
    case Volatile: volatileConfigModified(copy); break;
    case Function: functionConfigModified(copy); break;
    case Device: deviceConfigModified(copy); break;
    case Client: clientConfigModified(copy); break;
    }
}

void ConfigurationPresenter::modify(Cmd cmd, QString path, QVariant value, ConfigType type)
{
    modify(nullptr, cmd, std::move(path), std::move(value), type);
}

bool ConfigurationPresenter::modify(ConfigRoot* root, const QString& undoTag, Cmd cmd, const QString& path,
                                    const QVariant& value, bool isReplay)
{
    switch (cmd) {
    case ConfigurationCommand::None: return false;
    case ConfigurationCommand::Edit: {
        const QVariant before = readOn(root, path);
        if (!edit(root, path, value, true))
            return false;
        if (!isReplay) {
            // Recorded with element numbers, so that the entry keeps naming
            // the element that was edited.
            const QString recorded = pr::normalizePath(root->mountedMessage(), path);
            (*m_undo)[undoTag].append({recorded, before, ConfigurationCommand::Edit, root->type(), false});
            (*m_redo)[undoTag].clear();
        }
        break;
    }
    case ConfigurationCommand::Append: append(root, path, value); break;
    case ConfigurationCommand::Remove: remove(root, path); break;
    case ConfigurationCommand::Resize: resize(root, path, value); break;
    case ConfigurationCommand::Copy: copy(root, path); break;
    case ConfigurationCommand::Paste: paste(root, path); break;
    case ConfigurationCommand::Duplicate: duplicate(root, path, value); break;
    case ConfigurationCommand::Move: move(root, path, value); break;
    case ConfigurationCommand::TableResize: tableResize(root, path, value); break;
    case ConfigurationCommand::TableSortColumns: tableSortColumns(root, path); break;
    case ConfigurationCommand::TableSortRows: tableSortRows(root, path); break;
    case ConfigurationCommand::RecursizeOverwrite: recursiveOverwrite(root, path, value); break;
    case ConfigurationCommand::FileLoad: fileLoad(root, path, value); break;
    case ConfigurationCommand::FileSave: fileSave(root, path, value); break;
    case ConfigurationCommand::DBCExport: dbcExport(root, path, value); break;
    case ConfigurationCommand::DBCImport: dbcImport(root, path, value); break;
    default: return false;
    }
    afterCommand(root);
    return true;
}

void ConfigurationPresenter::afterCommand(ConfigRoot* root)
{
    gp::Message* doc = root->mountedMessage();
    const FD* field = doc->GetDescriptor()->FindFieldByName("iteration");
    if (field && !field->is_repeated() && field->cpp_type() == FD::CPPTYPE_UINT32) {
        const gp::Reflection* r = doc->GetReflection();
        r->SetUInt32(doc, field, r->GetUInt32(*doc, field) + 1u);
    }
    emit configChanged(deepCopy(*doc));
    publishUserChannels();
    publishUserEnums();
    publishEnumAssociations();
}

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
    const auto* typed = dynamic_cast<const T*>(message);
    if (!typed || gp::util::MessageDifferencer::Equals(*typed, *copy))
        return;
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

bool ConfigurationPresenter::edit(ConfigRoot* root, const QString& path, const QVariant& value, bool announce)
{
    const pr::PathSplit split = pr::splitLeaf(path);
    gp::Message* parent = parentOf(root->mountedMessage(), split, path);
    if (!parent)
        return false;
    const bool indexed = pr::hasIndex(split.leaf);
    const pr::IndexedName name = indexed ? pr::parseIndexedName(split.leaf) : pr::IndexedName{split.leaf, 0};
    const FD* field = fieldByName(*parent, name.name);
    if (!field) {
        qInfo() << "Invalid field" << split.leaf;
        return false;
    }
    // Messages, and lists addressed without an index, are never written.
    if (field->cpp_type() == FD::CPPTYPE_MESSAGE || field->is_repeated() != indexed)
        return false;
    QVariant before;
    QVariant after;
    if (indexed) {
        before = pr::getElement(*parent, field, name.index);
        pr::setElement(parent, field, value, name.index);
        after = pr::getElement(*parent, field, name.index);
    } else {
        before = pr::get(*parent, field);
        pr::set(parent, field, value);
        after = pr::get(*parent, field);
    }
    const bool changed = before != after;
    if (changed && announce)
        emit root->dataChanged(path);
    return changed;
}

void ConfigurationPresenter::append(ConfigRoot* root, const QString& path, const QVariant& value)
{
    const pr::PathSplit split = pr::splitLeaf(path);
    gp::Message* parent = parentOf(root->mountedMessage(), split, path);
    if (!parent)
        return;
    const FD* field = fieldByName(*parent, split.leaf);
    if (!field || !field->is_repeated()) {
        qInfo() << "Illegal append on non-repeated field : " << split.leaf;
        return;
    }
    const auto kind = field->cpp_type();
    if (kind != FD::CPPTYPE_MESSAGE && kind != FD::CPPTYPE_DOUBLE && kind != FD::CPPTYPE_UINT32) {
        qInfo() << "Unsupported field type for append" << field->type();
        return;
    }
    const gp::Reflection* r = parent->GetReflection();
    const int n = r->FieldSize(*parent, field);
    if (n >= kMaxListSize) {
        qInfo() << "List too long for append" << path;
        return;
    }
    emit root->beginInsertRows(path, n, n);
    if (kind == FD::CPPTYPE_MESSAGE) {
        r->AddMessage(parent, field);
        const QVariantMap entries = entriesOf(value);
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            edit(root, elementPath(path, n) + QLatin1Char('.') + it.key(), it.value(), false);
    } else if (kind == FD::CPPTYPE_DOUBLE) {
        r->AddDouble(parent, field, value.toDouble());
    } else {
        r->AddUInt32(parent, field, value.toUInt());
    }
    emit root->endInsertRows(path);
}

void ConfigurationPresenter::remove(ConfigRoot* root, const QString& path)
{
    if (const QString leaf = pr::splitLeaf(path).leaf; !leaf.isEmpty() && !leaf.endsWith(QLatin1Char(']')))
        return;
    const auto [split, indexed, parent, field] = listElementAt(root->mountedMessage(), path, "remove");
    if (!field)
        return;
    const gp::Reflection* r = parent->GetReflection();
    const int n = r->FieldSize(*parent, field);
    const int i = indexed.index;
    if (i < 0 || i >= n)
        return;
    const QString list = joinPath(split.parent, indexed.name);
    const QString normalized = pr::normalizePath(root->mountedMessage(), list);
    emit root->beginRemoveRows(list, i, i);
    moveElement(parent, field, i, n - 1);
    r->RemoveLast(parent, field);
    emit root->endRemoveRows(list);
    remapUndoPaths(root->type(), normalized, [i](int j) { return j < i ? j : j == i ? -1 : j - 1; });
}

void ConfigurationPresenter::resize(ConfigRoot* root, const QString& path, const QVariant& value)
{
    const pr::PathSplit split = pr::splitLeaf(path);
    gp::Message* parent = parentOf(root->mountedMessage(), split, path);
    if (!parent)
        return;
    const FD* field = fieldByName(*parent, split.leaf);
    if (!field)
        return;
    if (!field->is_repeated()) {
        qInfo() << "Invalid field" << split.leaf;
        return;
    }
    const gp::Reflection* r = parent->GetReflection();
    const int n = r->FieldSize(*parent, field);
    const int m = value.toInt();
    if (m == n || m < 0)
        return;
    int limit = kMaxListSize;
    if (const auto* table = dynamic_cast<const api::Table*>(parent)) {
        const quint32 max = field->name() == "columnHeaders" ? table->maxcolumncount()
                          : (field->name() == "rows" || field->name() == "rowHeaders") ? table->maxrowcount()
                                                                                          : 0;
        if (max > 0)
            limit = std::min<int>(limit, static_cast<int>(std::min<quint32>(max, kMaxListSize)));
    }
    if (m > limit) {
        qInfo() << "Requested size out of range" << m << "for" << path;
        return;
    }
    if (m < n) {
        const QString normalized = pr::normalizePath(root->mountedMessage(), path);
        emit root->beginRemoveRows(path, m, n - 1);
        for (int k = n; k > m; --k)
            r->RemoveLast(parent, field);
        emit root->endRemoveRows(path);
        remapUndoPaths(root->type(), normalized, [m](int j) { return j < m ? j : -1; });
        return;
    }
    const auto kind = field->cpp_type();
    if (kind != FD::CPPTYPE_DOUBLE && kind != FD::CPPTYPE_MESSAGE)
        return;
    emit root->beginInsertRows(path, n, m - 1);
    for (int k = n; k < m; ++k) {
        if (kind == FD::CPPTYPE_DOUBLE)
            r->AddDouble(parent, field, 0.0);
        else
            r->AddMessage(parent, field);
    }
    emit root->endInsertRows(path);
}

void ConfigurationPresenter::duplicate(ConfigRoot* root, const QString& path, const QVariant& overrides)
{
    const auto [split, indexed, parent, field] = listElementAt(root->mountedMessage(), path, "duplicate");
    if (!field)
        return;
    const QString list = path.left(path.lastIndexOf(QLatin1Char('[')));
    const gp::Reflection* r = parent->GetReflection();
    const int n = r->FieldSize(*parent, field);
    const int i = indexed.index;
    if (field->cpp_type() != FD::CPPTYPE_MESSAGE || i < 0 || i >= n || n >= kMaxListSize)
        return;
    emit root->beginInsertRows(list, n, n);
    gp::Message* added = r->AddMessage(parent, field);
    added->CopyFrom(r->GetRepeatedMessage(*parent, field, i));
    const QVariantMap entries = entriesOf(overrides);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        edit(root, elementPath(list, n) + QLatin1Char('.') + it.key(), it.value(), false);
    emit root->endInsertRows(list);
}

void ConfigurationPresenter::move(ConfigRoot* root, const QString& path, const QVariant& value)
{
    const auto [split, indexed, parent, field] = listElementAt(root->mountedMessage(), path, "move");
    if (!field)
        return;
    bool ok = false;
    const int to = value.toInt(&ok);
    const int from = indexed.index;
    const int n = parent->GetReflection()->FieldSize(*parent, field);
    if (!ok || from == to || from < 0 || from >= n || to < 0 || to >= n)
        return;
    const QString list = joinPath(split.parent, indexed.name);
    const QString normalized = pr::normalizePath(root->mountedMessage(), list);
    moveElement(parent, field, from, to);
    emit root->dataChanged(list);
    remapUndoPaths(root->type(), normalized, [from, to](int k) {
        if (k == from)
            return to;
        if (from < to && k > from && k <= to)
            return k - 1;
        if (to < from && k >= to && k < from)
            return k + 1;
        return k;
    });
}

void ConfigurationPresenter::tableResize(ConfigRoot* root, const QString& path, const QVariant& value)
{
    api::Table* table = tableAt(root->mountedMessage(), path);
    if (!table)
        return;
    const QSize size = value.toSize();
    const int rows = std::max(1, size.height() < 0 ? static_cast<int>(table->rowcount()) : size.height());
    const int cols = std::max(1, size.width() < 0 ? static_cast<int>(table->columncount()) : size.width());
    const auto above = [](int count, quint32 max) {
        return count > kMaxTableDimension || (max > 0 && static_cast<quint32>(count) > max);
    };
    if (above(rows, table->maxrowcount()) || above(cols, table->maxcolumncount())) {
        qInfo() << "Table size out of range" << cols << "x" << rows << "for" << path;
        return;
    }
    table->set_columncount(static_cast<quint32>(cols));
    table->set_rowcount(static_cast<quint32>(rows));
    while (table->rows_size() > rows)
        table->mutable_rows()->RemoveLast();
    while (table->rows_size() < rows)
        table->add_rows();
    for (api::TableRow& row : *table->mutable_rows())
        resizeList(row.mutable_columns(), cols);
    resizeList(table->mutable_columnheaders(), cols);
    resizeList(table->mutable_rowheaders(), rows);
    emit root->dataChanged(path);
    dropUndoPathsBelow(root, path);
}

namespace {
// Sorts the headers; returns where each old position went.
std::vector<int> sortHeaders(gp::RepeatedField<double>* headers)
{
    std::vector<int> order(static_cast<size_t>(headers->size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [headers](int a, int b) { return headerLess(headers->Get(a), headers->Get(b)); });
    const std::vector<double> old(headers->begin(), headers->end());
    std::vector<int> newPosition(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        headers->Set(static_cast<int>(k), old[static_cast<size_t>(order[k])]);
        newPosition[static_cast<size_t>(order[k])] = static_cast<int>(k);
    }
    return newPosition;
}
} // namespace

void ConfigurationPresenter::tableSortColumns(ConfigRoot* root, const QString& path)
{
    sortTableHeaders(root, path, &api::Table::mutable_columnheaders, QStringLiteral(".columnHeaders"));
}

void ConfigurationPresenter::tableSortRows(ConfigRoot* root, const QString& path)
{
    sortTableHeaders(root, path, &api::Table::mutable_rowheaders, QStringLiteral(".rowHeaders"));
}

// Sorts the headers that `headers` gives; `suffix` leads from the table to them.
void ConfigurationPresenter::sortTableHeaders(ConfigRoot* root, const QString& path,
                                              gp::RepeatedField<double>* (api::Table::*headers)(), const QString& suffix)
{
    api::Table* table = tableAt(root->mountedMessage(), path);
    if (!table)
        return;
    const std::vector<int> moved = sortHeaders((table->*headers)());
    emit root->dataChanged(path);
    remapUndoPaths(root->type(), pr::normalizePath(root->mountedMessage(), path) + suffix,
                   [&moved](int k) { return k < static_cast<int>(moved.size()) ? moved[static_cast<size_t>(k)] : -1; });
}

void ConfigurationPresenter::recursiveOverwrite(ConfigRoot* root, const QString& path, const QVariant& value)
{
    if (value.typeId() != QMetaType::QString) {
        qInfo() << "Invalid destination path type" << value;
        return;
    }
    const QString destinationPath = value.toString();
    gp::Message* doc = root->mountedMessage();
    gp::Message* source = pr::resolve(doc, path);
    gp::Message* destination = pr::resolve(doc, destinationPath);
    if (!source || !destination || source->GetDescriptor() != destination->GetDescriptor())
        return;
    // The source may lie inside the destination (or be it): copy it out first.
    const std::unique_ptr<gp::Message> copy(source->New());
    copy->CopyFrom(*source);
    destination->GetReflection()->Swap(destination, copy.get());
    emit root->dataChanged(destinationPath);
    dropUndoPathsBelow(root, destinationPath);
}

void ConfigurationPresenter::dbcExport(ConfigRoot*, const QString& path, const QVariant&)
{
    qWarning() << "DBC export is not available yet:" << path;
}

void ConfigurationPresenter::dbcImport(ConfigRoot*, const QString& path, const QVariant&)
{
    qWarning() << "DBC import is not available yet:" << path;
}

// --- clipboard and part files -------------------------------------------------

void ConfigurationPresenter::copy(ConfigRoot* root, const QString& path)
{
    gp::Message* message = pr::resolve(root->mountedMessage(), path);
    if (!message) {
        qInfo() << "Invalid path" << path;
        return;
    }
    std::string bytes;
    if (!message->SerializeToString(&bytes))
        return;
    const QByteArray package = ConfigPackage::packageString(QByteArray::fromStdString(bytes));
    if (package.isEmpty())
        return;
    auto* mime = new QMimeData;
    mime->setData(clipboardMimeType(message->GetDescriptor()), package);
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

void ConfigurationPresenter::paste(ConfigRoot* root, const QString& path)
{
    const pr::PathSplit split = pr::splitLeaf(path);
    gp::Message* parent = parentOf(root->mountedMessage(), split, path);
    if (!parent)
        return;
    const bool indexed = pr::hasIndex(split.leaf);
    const pr::IndexedName name = indexed ? pr::parseIndexedName(split.leaf) : pr::IndexedName{split.leaf, 0};
    const QString list = indexed ? joinPath(split.parent, name.name) : path;
    const FD* field = fieldByName(*parent, name.name);
    if (!isRepeatedMessage(field))
        return;
    const gp::Reflection* r = parent->GetReflection();
    const int n = r->FieldSize(*parent, field);
    if (indexed && (name.index < 0 || name.index >= n))
        return;
    if (n >= kMaxListSize)
        return;
    const int position = indexed ? name.index + 1 : n;

    const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime) {
        qInfo() << "No mime data";
        return;
    }
    const QByteArray data = mime->data(clipboardMimeType(field->message_type()));
    if (data.isEmpty()) {
        qInfo() << "Mime data empty";
        return;
    }
    QByteArray payload;
    if (!ConfigPackage::unpackString(data, &payload)) {
        qInfo() << "DecodeMime data empty";
        return;
    }
    const std::unique_ptr<gp::Message> fresh(r->GetMessageFactory()->GetPrototype(field->message_type())->New());
    if (!fresh->ParseFromArray(payload.constData(), static_cast<int>(payload.size()))) {
        qInfo() << "Failed to parse clipboard data";
        return;
    }
    const QString normalized = pr::normalizePath(root->mountedMessage(), list);
    emit root->beginInsertRows(list, position, position);
    gp::Message* added = r->AddMessage(parent, field);
    added->GetReflection()->Swap(added, fresh.get());
    moveElement(parent, field, n, position);
    emit root->endInsertRows(list);
    remapUndoPaths(root->type(), normalized, [position](int j) { return j >= position ? j + 1 : j; });
}

void ConfigurationPresenter::putConfigOnClipboardAsJson()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear(QClipboard::Clipboard);
    if (!m_root->hasMessage())
        return;
    gp::util::JsonPrintOptions options;
    options.add_whitespace = true;
    options.preserve_proto_field_names = true;
    std::string json;
    if (!gp::util::MessageToJsonString(*m_root->mountedMessage(), &json, options).ok()) {
        qInfo() << "Failed to print the configuration as JSON";
        return;
    }
    clipboard->setText(QString::fromStdString(json), QClipboard::Clipboard);
}

void ConfigurationPresenter::fileSave(ConfigRoot* root, const QString& path, const QVariant& value)
{
    const QString fileName = QUrl(value.toString()).toLocalFile();
    gp::Message* message = pr::resolve(root->mountedMessage(), path);
    if (!message) {
        qInfo() << "Invalid path" << path;
        return;
    }
    std::string bytes;
    if (!message->SerializeToString(&bytes))
        return;
    if (!ConfigPackage::packageFileWithHeader(fileName, partFileHeader(message->GetDescriptor()),
                                              QByteArray::fromStdString(bytes)))
        qInfo() << "Failed to save file" << fileName;
}

void ConfigurationPresenter::fileLoad(ConfigRoot* root, const QString& path, const QVariant& value)
{
    const QString fileName = QUrl(value.toString()).toLocalFile();
    const pr::PathSplit split = pr::splitLeaf(path);
    const ConfigPackage::HeaderFileResult file = ConfigPackage::unpackFileWithHeader(fileName);
    if (!file.ok) {
        qInfo() << "Failed to load file";
        return;
    }
    gp::Message* doc = root->mountedMessage();
    gp::Message* parent = parentOf(doc, split, path);
    if (!parent)
        return;
    const gp::Reflection* r = parent->GetReflection();

    enum class Target { Whole, Element, Append, Singular } kind;
    const gp::Descriptor* type = nullptr;
    const FD* field = nullptr;
    int index = 0;
    if (split.leaf.isEmpty()) {
        kind = Target::Whole;
        type = parent->GetDescriptor();
    } else if (pr::hasIndex(split.leaf)) {
        const pr::IndexedName indexed = pr::parseIndexedName(split.leaf);
        field = fieldByName(*parent, indexed.name);
        if (!isRepeatedMessage(field)) {
            qInfo() << "Illegal file load on non-repeated message field : " << split.leaf;
            return;
        }
        index = indexed.index;
        if (index < 0 || index >= r->FieldSize(*parent, field)) {
            qInfo() << "Index out of bounds" << index;
            return;
        }
        kind = Target::Element;
        type = field->message_type();
    } else {
        field = fieldByName(*parent, split.leaf);
        if (!field || field->cpp_type() != FD::CPPTYPE_MESSAGE)
            return;
        kind = field->is_repeated() ? Target::Append : Target::Singular;
        type = field->message_type();
    }
    if (file.header != partFileHeader(type)) {
        qInfo() << "Incorrect message type";
        return;
    }
    // Parsed into a fresh message: a damaged payload changes nothing.
    const std::unique_ptr<gp::Message> fresh(r->GetMessageFactory()->GetPrototype(type)->New());
    if (!fresh->ParseFromArray(file.payload.constData(), static_cast<int>(file.payload.size()))) {
        qInfo() << "Failed to parse load file contents";
        return;
    }
    const auto take = [&fresh](gp::Message* target) { target->GetReflection()->Swap(target, fresh.get()); };
    switch (kind) {
    case Target::Whole:
        take(parent);
        dropUndoPathsBelow(root, split.parent);
        root->messageChanged();
        break;
    case Target::Element:
        take(r->MutableRepeatedMessage(parent, field, index));
        emit root->dataChanged(path);
        dropUndoPathsBelow(root, path);
        break;
    case Target::Singular:
        take(r->MutableMessage(parent, field));
        emit root->dataChanged(path);
        dropUndoPathsBelow(root, path);
        break;
    case Target::Append: {
        const int n = r->FieldSize(*parent, field);
        emit root->beginInsertRows(path, n, n);
        take(r->AddMessage(parent, field));
        emit root->endInsertRows(path);
        break;
    }
    }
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

void ConfigurationPresenter::startUndoGroup(QQuickItem* context)
{
    const QString tag = undoTagOf(context);
    qInfo() << "Start undo group" << tag;
    (*m_undo)[tag].append(UndoEntry::marker());
}

void ConfigurationPresenter::endUndoGroup(QQuickItem* context)
{
    const QString tag = undoTagOf(context);
    qInfo() << "End undo group" << tag;
    (*m_undo)[tag].append(UndoEntry::marker());
}

void ConfigurationPresenter::clearUndoStack()
{
    m_undo->clear();
    m_redo->clear();
}

void ConfigurationPresenter::undo(QQuickItem* context)
{
    undoRedo(context, *m_undo, *m_redo);
}

void ConfigurationPresenter::redo(QQuickItem* context)
{
    undoRedo(context, *m_redo, *m_undo);
}

void ConfigurationPresenter::undoRedo(QQuickItem* context, UndoLists& source, UndoLists& destination)
{
    const QString tag = undoTagOf(context);
    if (source.value(tag).isEmpty())
        return;
    // The lists are looked up afresh after every replay: receivers of the
    // replay's signals may record edits of their own.
    const bool group = source[tag].last().groupMarker;
    if (group) {
        destination[tag].append(source[tag].takeLast());
        if (source[tag].isEmpty())
            return;
    }
    for (;;) {
        const UndoEntry entry = source[tag].takeLast();
        if (group && entry.groupMarker) {
            destination[tag].append(entry);
            return;
        }
        ConfigRoot* root = rootOf(entry.type);
        const bool mounted = root && root->hasMessage();
        UndoEntry replayed = entry;
        if (entry.cmd == ConfigurationCommand::Edit)
            replayed.value = mounted ? readOn(root, entry.path) : QVariant();
        destination[tag].append(replayed);
        qInfo() << "Undo/Redo" << entry.cmd << entry.path << entry.value;
        if (mounted)
            modify(root, QString(), entry.cmd, entry.path, entry.value, true);
        if (!group || source.value(tag).isEmpty())
            return;
    }
}

void ConfigurationPresenter::remapUndoPaths(ConfigType type, const QString& listPath, const std::function<int(int)>& map)
{
    const QString prefix = listPath + QLatin1Char('[');
    for (UndoLists* lists : {m_undo.get(), m_redo.get()}) {
        for (QList<UndoEntry>& list : *lists) {
            for (auto it = list.begin(); it != list.end();) {
                if (it->groupMarker || it->type != type || !it->path.startsWith(prefix)) {
                    ++it;
                    continue;
                }
                const qsizetype close = it->path.indexOf(QLatin1Char(']'), prefix.size());
                bool ok = false;
                const int index = close < 0 ? 0 : it->path.mid(prefix.size(), close - prefix.size()).toInt(&ok);
                if (!ok) {
                    ++it;
                    continue;
                }
                const int mapped = map(index);
                if (mapped < 0) {
                    it = list.erase(it);
                    continue;
                }
                it->path = prefix + QString::number(mapped) + it->path.mid(close);
                ++it;
            }
        }
    }
}

void ConfigurationPresenter::dropUndoPathsBelow(ConfigRoot* root, const QString& path)
{
    // Recorded paths carry element numbers, so the message path does too.
    const QString messagePath = pr::normalizeMessagePath(root->mountedMessage(), path);
    const ConfigType type = root->type();
    const auto below = [&messagePath](const QString& recorded) {
        return messagePath.isEmpty() || recorded == messagePath
            || recorded.startsWith(messagePath + QLatin1Char('.')) || recorded.startsWith(messagePath + QLatin1Char('['));
    };
    for (UndoLists* lists : {m_undo.get(), m_redo.get()}) {
        for (QList<UndoEntry>& list : *lists)
            list.removeIf([&](const UndoEntry& e) { return !e.groupMarker && e.type == type && below(e.path); });
    }
}

// ConfigRoot is complete here, which the meta-object of its pointer properties needs.
#include "moc_ConfigurationPresenter.cpp"
