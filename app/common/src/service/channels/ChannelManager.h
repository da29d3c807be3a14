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
#include <QStringListModel>

#include "core/PropertyMacros.h"
#include "service/channels/ChannelDatabase.h"
#include "service/channels/ChannelDefinition.h"
#include "service/channels/ChannelManagerCommon.h"
#include "service/channels/UnitConversion.h"

// The item models the catalogue publishes; moc needs their full types for
// the properties, users of this header do not.
class ChannelListModel;
class ChannelOnlyFilter;
class EnumListModel;
class EventOnlyFilter;
class ListModelConcatenator;
class PersistentFilter;
Q_MOC_INCLUDE("presenter/channels/ChannelListModel.h")
Q_MOC_INCLUDE("presenter/channels/ChannelOnlyFilter.h")
Q_MOC_INCLUDE("presenter/channels/EnumListModel.h")
Q_MOC_INCLUDE("presenter/channels/EventOnlyFilter.h")
Q_MOC_INCLUDE("presenter/channels/ListModelConcatenator.h")
Q_MOC_INCLUDE("presenter/channels/PersistentFilter.h")

namespace api {
class Channels;
class EnumAssociations;
class UserEnums;
} // namespace api

// \brief The channel catalogue: every channel and event definition of the
// channel database (with the user's preference overrides) and of the device
// configuration, the enumerations, the unit tables, and the item models
// through which QML sees them.
//
// The channel database is opened on the process-wide default SQLite
// connection with the preference database attached as "prefs". Loads are
// synchronous; GUI thread only. Callers keep no pointer into the lists across
// a load.
class ChannelManager : public ChannelManagerCommon
{
    Q_OBJECT
    KV_READONLY_PROPERTY(bool, ready, false)
    KV_READONLY_PROPERTY(ChannelListModel*, fixedChannelsAndEvents, nullptr)
    KV_READONLY_PROPERTY(ChannelOnlyFilter*, fixedChannels, nullptr)
    KV_READONLY_PROPERTY(EventOnlyFilter*, fixedEvents, nullptr)
    KV_READONLY_PROPERTY(PersistentFilter*, persistentChannels, nullptr)
    KV_READONLY_PROPERTY(ChannelListModel*, userChannelsAndEvents, nullptr)
    KV_READONLY_PROPERTY(ChannelOnlyFilter*, userChannels, nullptr)
    KV_READONLY_PROPERTY(EventOnlyFilter*, userEvents, nullptr)
    KV_READONLY_PROPERTY(ListModelConcatenator*, allChannelsAndEvents, nullptr)
    KV_READONLY_PROPERTY(ListModelConcatenator*, allChannels, nullptr)
    KV_READONLY_PROPERTY(ListModelConcatenator*, allEvents, nullptr)
    KV_READONLY_PROPERTY(QStringListModel*, allUnits, nullptr)
    KV_READONLY_PROPERTY(EnumListModel*, fixedEnums, nullptr)
    KV_READONLY_PROPERTY(EnumListModel*, userEnums, nullptr)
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
    // the fixed records it touches: per record dataChanged on
    // fixedChannelsAndEvents, then the channel's own signal when its value
    // changed. Nothing happens while the connection is closed.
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
    // order, then emits dataChanged for its row and, when apply returned
    // true, changed(id).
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

    QMap<uint, QMap<int, QString>> m_fixedEnumValues;
    QMap<uint, QString> m_fixedEnumNames;
    QMap<uint, QMap<int, QString>> m_fixedEnumShortNames;
    QMap<uint, QMap<int, QString>> m_userEnumValues;
    QMap<uint, QString> m_userEnumNames;
    QMap<uint, QMap<int, QString>> m_userEnumShortNames;
    QMap<uint, uint> m_enumAssociations; // channel raw id to enumeration raw id

    QList<ChannelDefinition> m_fixedList;
    QHash<KorvanId, int> m_fixedIndex;
    QHash<quint16, QList<int>> m_fixedRowsByBaseId; // in list order
    QList<ChannelDefinition> m_userList;
    QHash<KorvanId, int> m_userIndex;
    QSet<KorvanId> m_exportEnabled;
};
