#pragma once

#include "ConfigurationCommand.h"

#include <QString>
#include <QVariant>

class ChannelManagerCommon;
class ConfigRoot;
class UndoHistory;

namespace google::protobuf {
template <typename Element>
class RepeatedField;
} // namespace google::protobuf

namespace api {
class Table;
} // namespace api

/// \brief The edit commands of the configuration documents.
///
/// Each command changes the mounted document of a ConfigRoot, announces the
/// change through the root's signals and keeps the undo history on the
/// elements it recorded; edits are recorded in it.
class ConfigurationCommands
{
public:
    // The catalogue names and scales the signals of DBC transfers; may be null.
    ConfigurationCommands(UndoHistory& history, ChannelManagerCommon* catalogue);

    // Runs `cmd` on the mounted document of `root`. Edits are recorded under
    // `undoTag` unless this is a replay. False for no command and for an edit
    // that changed nothing; true otherwise.
    bool run(ConfigRoot* root, const QString& undoTag, ConfigurationCommand::Cmd cmd, const QString& path,
             const QVariant& value, bool isReplay);

private:
    void append(ConfigRoot* root, const QString& path, const QVariant& value);
    void remove(ConfigRoot* root, const QString& path);
    bool edit(ConfigRoot* root, const QString& path, const QVariant& value, bool announce);
    void resize(ConfigRoot* root, const QString& path, const QVariant& value);
    void copy(ConfigRoot* root, const QString& path);
    void paste(ConfigRoot* root, const QString& path);
    void duplicate(ConfigRoot* root, const QString& path, const QVariant& overrides);
    void move(ConfigRoot* root, const QString& path, const QVariant& value);
    void tableResize(ConfigRoot* root, const QString& path, const QVariant& value);
    void sortTableHeaders(ConfigRoot* root, const QString& path,
                          google::protobuf::RepeatedField<double>* (api::Table::*headers)(), const QString& suffix);
    void recursiveOverwrite(ConfigRoot* root, const QString& path, const QVariant& value);
    void fileLoad(ConfigRoot* root, const QString& path, const QVariant& value);
    void fileSave(ConfigRoot* root, const QString& path, const QVariant& value);
    void dbcExport(ConfigRoot* root, const QString& path, const QVariant& value);
    void dbcImport(ConfigRoot* root, const QString& path, const QVariant& value);

    // Drops the recorded entries at or below a replaced message of root.
    void dropUndoPathsBelow(ConfigRoot* root, const QString& messagePath);

    UndoHistory& m_history;
    ChannelManagerCommon* m_catalogue = nullptr;
};
