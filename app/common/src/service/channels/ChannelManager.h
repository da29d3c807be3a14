#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

#include <QSqlQueryModel>

#include "core/PropertyMacros.h"
#include "service/channels/ChannelDatabase.h"
#include "service/channels/ChannelDefinition.h"
#include "service/channels/ChannelManagerCommon.h"
#include "service/channels/UnitConversion.h"

namespace api {
class Channels;
class EnumAssociations;
class UserEnums;
} // namespace api

// \brief The channel catalogue: every channel and event definition of the
// channel database (with the user's preference overrides) and of the device
// configuration, the enumerations and the unit tables. Each change of a
// list is announced by a signal; the item models over the lists are built on
// those (ChannelCatalogue).
//
// The channel database is opened on the process-wide default SQLite
// connection with the preference database attached as "prefs". Loads are
// synchronous; GUI thread only. Callers keep no pointer into the lists across
// a load.
class ChannelManager : public ChannelManagerCommon
{
    Q_OBJECT
    KV_READONLY_PROPERTY(bool, ready, false)
    KV_READONLY_PROPERTY(QSqlQueryModel*, queryResult, nullptr)
    KV_READONLY_PROPERTY(QString, sqlError, {})

public:
    explicit ChannelManager(QString tablePrefix = {}, QString locale = QStringLiteral("en"), QObject* parent = nullptr);
    ~ChannelManager() override;

    // ChannelManagerCommon
    Q_INVOKABLE QString name(KorvanId::Raw id) override;
    Q_INVOKABLE QString variableName(KorvanId::Raw id) override;
    Q_INVOKABLE QString displayValue(KorvanId::Raw id, QVariant value, bool convertUnits = true) override;
    Q_INVOKABLE QString units(KorvanId::Raw id) override;
    Q_INVOKABLE QStringList availableUnits(KorvanId::Raw id);
    Q_INVOKABLE int decPlaces(KorvanId::Raw id) override;
    Q_INVOKABLE AccessLevel::Level accessLevel(KorvanId::Raw id) override;
    Q_INVOKABLE double value(KorvanId::Raw id, double rawValue) override;
    Q_INVOKABLE double rawValue(KorvanId::Raw id, double value) override;
    Q_INVOKABLE bool exportEnabled(KorvanId::Raw id) override;
    Q_INVOKABLE QString enumName(uint32_t enumId);
    Q_INVOKABLE KorvanId::Raw findChannelIdByVariableName(QString variableName);
    QByteArray getPreferencesDatabaseAsBytes() const override;
    void setPreferencesDatabaseFromBytes(QByteArray data) override;

    // Per-value queries of the live chain and the data logger.
    [[nodiscard]] double lowpassTimeConstant(const KorvanId& id) const;
    [[nodiscard]] double lowpassFilterHz(const KorvanId& id) const;
    [[nodiscard]] bool neverStale(KorvanId id) const;
    // The conversion from the database unit to the displayed unit, when they
    // differ and the unit table has one.
    [[nodiscard]] std::optional<ConversionValue> displayUnitConversion(KorvanId id) const;
    [[nodiscard]] const UnitConversion& unitConversion() const { return m_unitConversion; }

    // The catalogue published as "channelManager" to the object's QML context.
    [[nodiscard]] static ChannelManagerCommon* fromQmlContext(QObject* object);

    // One hash lookup; the user bit selects the user list. Null without a record.
    [[nodiscard]] const ChannelDefinition* findChannel(KorvanId id) const;

    // The lists in row order. Each list object lives as long as the
    // catalogue; its contents change only as the signals below announce.
    [[nodiscard]] const QList<ChannelDefinition>& fixedChannelList() const { return m_fixedList; }
    [[nodiscard]] const QList<ChannelDefinition>& userChannelList() const { return m_userList; }
    [[nodiscard]] const ChannelEnumTables& fixedEnumTables() const { return m_fixedEnums; }
    [[nodiscard]] const ChannelEnumTables& userEnumTables() const { return m_userEnums; }

    void setLanguage(QString locale);
    [[nodiscard]] static QString pickLanguage(const QString& locale);
    [[nodiscard]] QString language() const { return m_language; }
    [[nodiscard]] QString channelsDatabaseFilePath() const { return m_channelsDatabaseFilePath; }
    [[nodiscard]] QString preferencesDatabaseFilePath() const { return m_preferencesDatabaseFilePath; }
    [[nodiscard]] QByteArray channelsDatabaseAsBytes() const;

    bool setupDatabase();
    void closeDatabase();
    // The fixed channels of the open connection; *ok false when a statement failed.
    QList<ChannelDefinition> loadNewChannels(bool* ok = nullptr);
    void loadFixedEnums();
    void loadUnitConversions();

    // Preference changes, keyed by the channel's base id (bits 0-15) except
    // the export flag. Each writes the preference database, then refreshes
    // the fixed records it touches: per record fixedChannelChanged, then the
    // channel's own signal when its value changed. Nothing happens while the
    // connection is closed.
    //
    // A unit the channel's database unit does not convert to is refused.
    void overrideChannelUnit(uint baseId, QString unitName);
    // Every fixed channel shown in oldUnitName exactly.
    void overrideUnit(QString oldUnitName, QString newUnitName);
    // places is what the channel shows; the offset to its unit's places is stored.
    void overrideDecimalPlaces(uint baseId, int places);
    void resetDecimalPlaces(uint baseId);
    void overrideLowpassFilterHz(uint baseId, double hz);
    void clearLowpassFilterHz(uint baseId);
    void resetAllFilters();
    // Then channelExportedChanged and channelPropertiesChanged.
    void setExportEnabled(uint channelId, bool enabled);

    // The records brought up to date with the stored preferences.
    void applyUnitOverrides(QList<ChannelDefinition>& channels) const;
    void reloadDecimalPlacesOverrides();
    void reloadLowpassFilterOverrides();
    void reloadExportEnabled();

    // User channels and events of a device configuration, in message order:
    // channels, then events.
    [[nodiscard]] static QList<ChannelDefinition> channelsFromProtobuf(const api::Channels& channels);
    // A null pointer empties the map.
    void setEnumAssociationsFromProtobuf(const std::shared_ptr<api::EnumAssociations>& associations);

signals:
    void userErrorMessage(QString error);
    // A load replaced the fixed list (and the unit table), before
    // channelPropertiesChanged.
    void fixedChannelListReplaced();
    // A preference refresh rewrote the fixed record at row, before the
    // channel's own signal.
    void fixedChannelChanged(int row);
    void userChannelListReplaced();
    void fixedEnumTablesReplaced();
    void userEnumTablesReplaced();

public slots:
    void setChannelsDatabaseFilePath(QString filePath);
    void setPreferencesDatabaseFilePath(QString filePath);
    void loadFixedChannelsFromDatabaseData(QByteArray fileData);
    void loadPreferencesFromDatabaseData(QByteArray fileData);
    void loadFixedChannelsFromDatabaseFile();
    // A null pointer counts as an empty message.
    void setUserChannelsFromProtobuf(std::shared_ptr<api::Channels> channels);
    // A null pointer empties the user enumerations.
    void setUserEnumsFromProtobuf(std::shared_ptr<api::UserEnums> userEnums);
    void readPreferencesFromFile(QUrl filepath);
    void writePreferencesToFile(QUrl filepath);
    void sqlQuery(QString query);

private:
    [[nodiscard]] QString baseView() const { return m_database.baseView(); }
    void detachQueryResult();
    void applyUnitOverride(ChannelDefinition& c) const;
    // Whether every fixed record of the base id may be shown in the unit.
    [[nodiscard]] bool unitConvertsForBaseId(uint baseId, uint unitId) const;
    // The refreshes, of one base id or (nullopt) of every channel.
    void reloadUnitsOverrides(uint baseId);
    void reloadDecimalPlacesOverrides(std::optional<uint> baseId);
    void reloadLowpassFilterOverrides(std::optional<uint> baseId);
    // Calls apply(record, value) for every fixed record of each row's id, in list
    // order, then emits fixedChannelChanged for its row and, when apply
    // returned true, changed(id).
    template <typename Apply>
    void refreshRecords(const QList<PreferenceRow>& rows, Apply apply, void (ChannelManagerCommon::*changed)(KorvanId));
    // Writes the bytes beside the database file, checks them and swaps them in.
    bool replaceDatabaseFile(const QString& filePath, const QByteArray& data, const QStringList& requiredTables,
                             const QStringList& probes = {});

    ChannelDatabase m_database;
    QString m_language;
    QString m_channelsDatabaseFilePath;
    QString m_preferencesDatabaseFilePath;
    UnitConversion m_unitConversion;

    ChannelEnumTables m_fixedEnums;
    ChannelEnumTables m_userEnums;
    QMap<uint, uint> m_enumAssociations; // channel raw id to enumeration raw id

    QList<ChannelDefinition> m_fixedList;
    QHash<KorvanId, int> m_fixedIndex;
    QHash<quint16, QList<int>> m_fixedRowsByBaseId; // in list order
    QList<ChannelDefinition> m_userList;
    QHash<KorvanId, int> m_userIndex;
    QSet<KorvanId> m_exportEnabled;
};
