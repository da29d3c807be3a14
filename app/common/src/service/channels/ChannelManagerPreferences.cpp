// The catalogue's preference operations: changes of the preference database,
// the refreshes that bring the fixed records up to date, and the transfer of
// whole databases as bytes and files.
#include "service/channels/ChannelManager.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>

#include <cmath>

#include "service/channels/SqliteFileReplacement.h"

namespace {

// The reads and the checks of a replacement file use these bare names, while the change statements
// below spell out the same tables under the prefs schema. A renamed table has to be changed in
// both places.
const QString kUnitsTable = QStringLiteral("units_override");
const QString kLowpassTable = QStringLiteral("lowpass_filter_override");
const QString kDecimalPlacesTable = QStringLiteral("decimal_places_override");
const QString kExportTable = QStringLiteral("export_enabled");

// The placeholder name has to match the one written in each statement that takes this bind.
std::pair<QString, QVariant> baseIdBind(uint baseId)
{
    return {QStringLiteral(":channel_base_id"), baseId};
}

} // namespace

// ---------------------------------------------------------------- refreshes

void ChannelManager::applyUnitOverride(ChannelDefinition& c) const
{
    // An override id of 0 means none is stored, and one equal to the base unit needs no
    // conversion. An override the base unit cannot convert to is ignored, so a value is never
    // labelled with a unit it was not converted to.
    const bool applies = c.overrideUnitsId != 0 && c.overrideUnitsId != c.baseUnitsId
        && m_unitConversion.converts(c.baseUnitsId, c.overrideUnitsId);
    if (applies) {
        c.unitsId = c.overrideUnitsId;
        c.units = m_unitConversion.unitSymbol(c.unitsId);
        // The sum is taken in 64 bits so that it cannot overflow an int, and the result never
        // drops below 0. One base decimal place with a precision adjustment of -2 gives -1, which
        // becomes 0.
        c.decPlaces = std::max(
            0,
            boundedDecimalPlaces(qint64(c.baseDecPlaces) + m_unitConversion.precisionAdjust(c.baseUnitsId, c.unitsId)));
    } else {
        // All three derived fields are recomputed from the base fields, so a removed override
        // leaves nothing behind and the method can be run on a record any number of times. The
        // stored overrideUnitsId itself is kept.
        c.unitsId = c.baseUnitsId;
        c.units = m_unitConversion.unitSymbol(c.baseUnitsId);
        c.decPlaces = c.baseDecPlaces;
    }
}

void ChannelManager::applyUnitOverrides(QList<ChannelDefinition>& channels) const
{
    for (ChannelDefinition& c : channels)
        applyUnitOverride(c);
}

// Carries freshly read preference rows into the fixed records. The index finds the candidates by
// base id, apply writes the value into the record and returns whether it differs from before, and
// the signals follow. A record is touched only if a row names its id, so a reset also reaches it
// only through such a row.
template <typename Apply>
void ChannelManager::refreshRecords(const QList<PreferenceRow>& rows, Apply apply,
                                    void (ChannelManagerCommon::*changed)(KorvanId))
{
    for (const PreferenceRow& row : rows) {
        const auto rowsOfBase = m_fixedRowsByBaseId.constFind(row.id.baseId());
        if (rowsOfBase == m_fixedRowsByBaseId.cend())
            continue;
        for (int i : *rowsOfBase) {
            ChannelDefinition& record = m_fixedList[i];
            // Several records can share a base id, so the full id decides which of them the row
            // belongs to.
            if (record.id != row.id)
                continue;
            // The record is written before either signal goes out, so listeners that ask back get
            // the new state. fixedChannelChanged is sent for a matched record even if its value
            // stayed the same, while the specific signal needs a real change.
            const bool valueChanged = apply(record, row.value);
            emit fixedChannelChanged(i);
            if (valueChanged)
                emit(this->*changed)(row.id);
        }
    }
}

void ChannelManager::reloadUnitsOverrides(uint baseId)
{
    const std::optional<QList<PreferenceRow>> rows =
        m_database.readPreferences(kUnitsTable, QStringLiteral("units_id"), baseId);
    // A failed read leaves the records as they are instead of clearing their overrides.
    if (!rows)
        return;
    refreshRecords(
        *rows,
        [this](ChannelDefinition& c, const QVariant& value) {
            // The stored override id is compared, not the unit that results from it. A null value
            // reads as 0, which applyUnitOverride takes as no override.
            const uint previous = c.overrideUnitsId;
            c.overrideUnitsId = value.toUInt();
            applyUnitOverride(c);
            return previous != c.overrideUnitsId;
        },
        &ChannelManagerCommon::channelUnitsChanged);
}

void ChannelManager::reloadDecimalPlacesOverrides()
{
    reloadDecimalPlacesOverrides(std::nullopt);
}

void ChannelManager::reloadDecimalPlacesOverrides(std::optional<uint> baseId)
{
    const std::optional<QList<PreferenceRow>> rows =
        m_database.readPreferences(kDecimalPlacesTable, QStringLiteral("dec_places_offset"), baseId);
    if (!rows)
        return;
    refreshRecords(
        *rows,
        [](ChannelDefinition& c, const QVariant& value) {
            // Only the offset changes here; decPlaces stays as the unit calculation left it. The
            // value is read as 64 bits and bounded before it becomes an int, so a huge stored
            // number is not cut to an arbitrary one. Null gives an offset of 0.
            const int previous = c.decPlacesOffset;
            c.decPlacesOffset = boundedDecimalPlaces(value.toLongLong());
            return previous != c.decPlacesOffset;
        },
        &ChannelManagerCommon::channelDecimalPlacesChanged);
}

void ChannelManager::reloadLowpassFilterOverrides()
{
    reloadLowpassFilterOverrides(std::nullopt);
}

void ChannelManager::reloadLowpassFilterOverrides(std::optional<uint> baseId)
{
    const std::optional<QList<PreferenceRow>> rows =
        m_database.readPreferences(kLowpassTable, QStringLiteral("lowpass_frequency_hz"), baseId);
    if (!rows)
        return;
    refreshRecords(
        *rows,
        [](ChannelDefinition& c, const QVariant& value) {
            const double previous = c.lowpassFrequencyOverrideHz;
            // A stored 0 means no override, as on the next full load.
            c.setLowpassOverride(value.isNull() ? 0.0 : value.toDouble());
            // A NaN on either side counts as a change, so even NaN followed by NaN is signalled.
            return std::isnan(previous) || std::isnan(c.lowpassFrequencyOverrideHz)
                || previous != c.lowpassFrequencyOverrideHz;
        },
        &ChannelManagerCommon::channelLowpassFilterChanged);
}

// Replaces the whole set, or keeps the old one if the read fails. It sends no signal;
// setExportEnabled does that after calling it.
void ChannelManager::reloadExportEnabled()
{
    if (std::optional<QSet<KorvanId>> exported = m_database.readExportEnabled())
        m_exportEnabled = std::move(*exported);
}

// ---------------------------------------------------------------- changes

bool ChannelManager::unitConvertsForBaseId(uint baseId, uint unitId) const
{
    // The cast keeps the low 16 bits, so callers must pass a base id that fits them: 65537 would
    // look up 1.
    const auto rows = m_fixedRowsByBaseId.constFind(quint16(baseId));
    // Without a fixed record there is no base unit to check against, so it is enough that the unit
    // is known. The override can then be stored for a channel that is not in the list.
    if (rows == m_fixedRowsByBaseId.cend())
        return unitId != UnitConversion::kNoUnit;
    // The override is stored once per base id and applies to all its instances, so a single
    // instance that cannot convert refuses it for all. The base unit itself is accepted without a
    // conversion, which lets a channel return to it.
    for (int i : *rows) {
        const ChannelDefinition& c = m_fixedList.at(i);
        if (unitId != c.baseUnitsId && !m_unitConversion.converts(c.baseUnitsId, unitId))
            return false;
    }
    return true;
}

// The unit name is resolved twice: first through m_unitConversion for the check, then by symbol in
// the statement, which inserts nothing if no unit has that symbol. A second override of the same
// base id updates its row.
void ChannelManager::overrideChannelUnit(uint baseId, QString unitName)
{
    if (!m_database.isOpen())
        return;
    // The full load would ignore such an override; never show a value under
    // a unit it was not converted to.
    if (!unitConvertsForBaseId(baseId, m_unitConversion.unitId(unitName))) {
        qInfo() << "Refusing units override of" << baseId << "to" << unitName
                << "- the channel's unit does not convert to it";
        return;
    }
    // A failed store is logged; the refresh re-reads what is stored.
    (void)m_database.execute(
        QStringLiteral("INSERT INTO prefs.units_override (channel_base_id, units_id) SELECT :channel_base_id, id "
                       "FROM units WHERE symbol=:unit_name ON CONFLICT(channel_base_id) DO UPDATE SET "
                       "units_id=(SELECT id FROM units WHERE symbol=:unit_name)"),
        {baseIdBind(baseId), {QStringLiteral(":unit_name"), unitName}});
    reloadUnitsOverrides(baseId);
}

void ChannelManager::overrideUnit(QString oldUnitName, QString newUnitName)
{
    // Each change updates records in place: an instance that its base id's
    // change has moved to the new unit no longer matches.
    for (int i = 0; i < m_fixedList.size(); ++i) {
        // This compares the unit shown now, so channels that reached the old unit through an
        // override are included. If a base id is refused, its instances keep the old unit and each
        // further one is tried and refused again.
        if (m_fixedList.at(i).units == oldUnitName)
            overrideChannelUnit(m_fixedList.at(i).id.baseId(), newUnitName);
    }
}

// Stores the wish as an offset from the places the channel's unit gives, not as an absolute
// number. With decPlaces at 2, a request for 4 stores 2. The offset reload leaves decPlaces alone,
// so repeating the request stores 2 again instead of adding up.
void ChannelManager::overrideDecimalPlaces(uint baseId, int places)
{
    if (!m_database.isOpen())
        return;
    const auto rows = m_fixedRowsByBaseId.constFind(quint16(baseId));
    // The first instance sets the base for the whole base id; instances with other decPlaces get
    // the same offset and so may end at another number. Without a record the base is 0 and the
    // bounded request itself is stored.
    const int base = rows == m_fixedRowsByBaseId.cend() ? 0 : m_fixedList.at(rows->first()).decPlaces;
    if (m_database.execute(
            QStringLiteral("INSERT INTO prefs.decimal_places_override (channel_base_id, "
                           "dec_places_offset) SELECT :channel_base_id, :dec_places_offset ON "
                           "CONFLICT(channel_base_id) DO UPDATE SET dec_places_offset=:dec_places_offset"),
            {baseIdBind(baseId),
             {QStringLiteral(":dec_places_offset"),
              boundedDecimalPlaces(qint64(boundedDecimalPlaces(places)) - base)}}))
        reloadDecimalPlacesOverrides(baseId);
}

void ChannelManager::resetDecimalPlaces(uint baseId)
{
    if (!m_database.isOpen())
        return;
    // The row is removed instead of being set to 0. The refresh runs only if the statement
    // succeeded, so records and database do not drift apart.
    if (m_database.execute(
            QStringLiteral("DELETE FROM prefs.decimal_places_override WHERE channel_base_id=:channel_base_id"),
            {baseIdBind(baseId)}))
        reloadDecimalPlacesOverrides(baseId);
}

// hz is stored as given. A 0 is read back as no override, which has the same effect on the record
// as clearLowpassFilterHz, although the row remains.
void ChannelManager::overrideLowpassFilterHz(uint baseId, double hz)
{
    if (!m_database.isOpen())
        return;
    if (m_database.execute(QStringLiteral("INSERT INTO prefs.lowpass_filter_override (channel_base_id, "
                                          "lowpass_frequency_hz) SELECT :channel_base_id, :lowpass_frequency_hz ON "
                                          "CONFLICT(channel_base_id) DO UPDATE SET "
                                          "lowpass_frequency_hz=:lowpass_frequency_hz"),
                           {baseIdBind(baseId), {QStringLiteral(":lowpass_frequency_hz"), hz}}))
        reloadLowpassFilterOverrides(baseId);
}

void ChannelManager::clearLowpassFilterHz(uint baseId)
{
    if (!m_database.isOpen())
        return;
    if (m_database.execute(
            QStringLiteral("DELETE FROM prefs.lowpass_filter_override WHERE channel_base_id=:channel_base_id"),
            {baseIdBind(baseId)}))
        reloadLowpassFilterOverrides(baseId);
}

void ChannelManager::resetAllFilters()
{
    if (!m_database.isOpen())
        return;
    // The statement has no condition and clears the rows of all base ids, so the refresh is not
    // limited to one either.
    if (m_database.execute(QStringLiteral("DELETE FROM prefs.lowpass_filter_override"), {}))
        reloadLowpassFilterOverrides(std::nullopt);
}

// Unlike the overrides, the export flag belongs to the full channel id, not to the base id.
// Setting a flag that is already set, or clearing one that is not, is no error and still sends
// both signals.
void ChannelManager::setExportEnabled(uint channelId, bool enabled)
{
    const QString statement = enabled
        ? QStringLiteral("INSERT OR IGNORE INTO prefs.export_enabled (channel_id) VALUES (:id)")
        : QStringLiteral("DELETE FROM prefs.export_enabled WHERE channel_id = :id");
    if (!m_database.execute(statement, {{QStringLiteral(":id"), channelId}},
                            QStringLiteral("Failed to set export enabled for channel %1").arg(channelId)))
        return;
    // The set has to be current before the signals, because listeners may ask for the flags at
    // once.
    reloadExportEnabled();
    emit channelExportedChanged(KorvanId(channelId));
    emit channelPropertiesChanged();
}

// ---------------------------------------------------------------- files and bytes

namespace {

// An unreadable file and an empty one both give empty bytes, so callers cannot tell them apart.
QByteArray readWholeFile(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

QByteArray ChannelManager::getPreferencesDatabaseAsBytes() const
{
    return readWholeFile(m_preferencesDatabaseFilePath);
}

QByteArray ChannelManager::channelsDatabaseAsBytes() const
{
    return readWholeFile(m_channelsDatabaseFilePath);
}

// Swaps one database file and returns whether it was replaced. On success the database is still
// closed, so the caller has to go on to loadFixedChannelsFromDatabaseFile, as both callers here
// do.
bool ChannelManager::replaceDatabaseFile(const QString& filePath, const QByteArray& data,
                                         const QStringList& requiredTables, const QStringList& probes)
{
    SqliteFileReplacement replacement(filePath, requiredTables, probes);
    // The preference database is attached to the channel database.
    if (filePath == m_channelsDatabaseFilePath)
        replacement.setPairedWith(m_preferencesDatabaseFilePath, SqliteFileReplacement::Role::Main);
    else
        replacement.setPairedWith(m_channelsDatabaseFilePath, SqliteFileReplacement::Role::Attached);
    // The new data is prepared while the old database is still open, so refused data costs no
    // reconnect. The database is closed only before commit, which exchanges the files.
    const bool prepared = replacement.prepare(data);
    if (prepared)
        closeDatabase();
    if (!prepared || !replacement.commit()) {
        qWarning() << "Keeping" << filePath << "- the new database was refused:" << replacement.errorString();
        // The old files stand; so does the catalogue read from them.
        if (prepared)
            (void)setupDatabase();
        // Sent after the old database has been set up again, so a listener does not meet a closed
        // one.
        emit userErrorMessage(QStringLiteral("The database was not replaced: ") + replacement.errorString());
        return false;
    }
    return true;
}

void ChannelManager::loadFixedChannelsFromDatabaseData(QByteArray fileData)
{
    qInfo() << "Loading fixed channels from database";
    const QStringList required{baseView(), QStringLiteral("units"), QStringLiteral("unit_conversions_all")};
    if (!replaceDatabaseFile(m_channelsDatabaseFilePath, fileData, required))
        return;
    loadFixedChannelsFromDatabaseFile();
}

void ChannelManager::loadPreferencesFromDatabaseData(QByteArray fileData)
{
    // The columns the catalogue reads, beside the tables.
    static const QStringList probes{
        QStringLiteral("SELECT channel_base_id, units_id FROM %1 LIMIT 0").arg(kUnitsTable),
        QStringLiteral("SELECT channel_base_id, lowpass_frequency_hz FROM %1 LIMIT 0").arg(kLowpassTable),
        QStringLiteral("SELECT channel_base_id, dec_places_offset FROM %1 LIMIT 0").arg(kDecimalPlacesTable),
        QStringLiteral("SELECT channel_id FROM %1 LIMIT 0").arg(kExportTable),
    };
    // The probes use LIMIT 0, so tables and columns must exist but may be empty: a database
    // without any override is accepted.
    const QStringList required{kUnitsTable, kLowpassTable, kDecimalPlacesTable, kExportTable};
    if (!replaceDatabaseFile(m_preferencesDatabaseFilePath, fileData, required, probes))
        return;
    // Overrides are worked into the fixed records, so new preferences need a full reload of the
    // list.
    loadFixedChannelsFromDatabaseFile();
}

void ChannelManager::setPreferencesDatabaseFromBytes(QByteArray data)
{
    loadPreferencesFromDatabaseData(std::move(data));
}

void ChannelManager::readPreferencesFromFile(QUrl filepath)
{
    // A URL that is not a local file gives an empty path, which fails to open and leaves the
    // current preferences in place.
    QFile file(filepath.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return;
    loadPreferencesFromDatabaseData(file.readAll());
}

void ChannelManager::writePreferencesToFile(QUrl filepath)
{
    // Unreadable preferences write nothing; a failed write keeps the old file.
    const QByteArray bytes = getPreferencesDatabaseAsBytes();
    if (bytes.isEmpty())
        return;
    QSaveFile file(filepath.toLocalFile());
    // The steps stop at the first failure, a short write included. Without a commit QSaveFile
    // discards its temporary file and the target stays untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        qWarning() << "Failed to write preferences to" << filepath.toLocalFile() << file.errorString();
}
