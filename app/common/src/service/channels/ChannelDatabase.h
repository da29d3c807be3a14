#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>

#include "core/KorvanId.h"
#include "service/channels/ChannelDefinition.h"

// The enumerations of the "enums" table, keyed by the low 20 bits of their id.
struct ChannelEnumTables
{
    QMap<uint, QMap<int, QString>> values;
    QMap<uint, QString> names;
    QMap<uint, QMap<int, QString>> shortNames;
};

// One channel row of the base view with its value in a preference table;
// the value is null where the channel has no preference.
struct PreferenceRow
{
    KorvanId id;
    QVariant value;
};

// \brief The SQL side of the channel catalogue: opens the channel database on
// the process-wide default SQLite connection with the preference database
// attached as "prefs", and reads channel definitions, enumerations and export
// flags from that connection.
//
// A read answers nullopt when a statement fails, so that the caller can keep
// what it had. GUI thread only, like the connection.
class ChannelDatabase
{
public:
    // The prefix selects the channel views: prefix + "base" and, when the
    // database has it, prefix + "base_tr" with one row per language.
    explicit ChannelDatabase(QString tablePrefix = {});

    // Opens the channel file on a fresh default connection, attaches the
    // preference file and makes its override tables. False when the channel
    // file is missing (SQLite would create it empty) or a statement fails.
    // Close first, so no query outlives the old connection's driver.
    [[nodiscard]] bool open(const QString& channelsFilePath, const QString& preferencesFilePath) const;
    void close() const;

    [[nodiscard]] QString baseView() const { return m_tablePrefix + QStringLiteral("base"); }

    // The channel and event definitions in `language` where the database
    // translates them, led by the "NO CHANNEL" record of id 0 and with the
    // user's overrides joined in. The units are those of the database; the
    // catalogue applies the units override.
    [[nodiscard]] std::optional<QList<ChannelDefinition>> readChannels(const QString& language) const;
    // nullopt also when the database has no enumeration table.
    [[nodiscard]] std::optional<ChannelEnumTables> readEnums() const;
    [[nodiscard]] std::optional<QSet<KorvanId>> readExportEnabled() const;

    [[nodiscard]] bool isOpen() const;
    // Runs one statement on the connection with its named values bound; false,
    // with the driver's error logged after failureText, when it fails.
    bool execute(const QString& statement, const QList<std::pair<QString, QVariant>>& binds,
                 const QString& failureText = {}) const;
    // Every channel row of the base view (or those of one base id) joined
    // with the preference table's column; nullopt when the statement fails.
    [[nodiscard]] std::optional<QList<PreferenceRow>> readPreferences(const QString& table, const QString& column,
                                                                      std::optional<uint> baseId) const;

private:
    QString m_tablePrefix;
};
