/*
 * Reads the channel catalogue out of SQLite for its caller, using one process-wide default
 * connection on which the preference file is attached under the schema name prefs. Opening
 * replaces that connection, attaches the preferences and makes the override tables; the reads and
 * writes that follow look the connection up again by its default name, so they depend on a
 * successful open. Definitions come from a base view or its translated twin, with the user's
 * overrides left-joined by base id. The object itself holds just the view prefix, which is why its
 * methods are const although they change the connection. Failures are logged and returned as false
 * or nullopt, never as partial results.
 */
#include "service/channels/ChannelDatabase.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "service/channels/EnumParser.h"

ChannelDatabase::ChannelDatabase(QString tablePrefix) : m_tablePrefix(std::move(tablePrefix))
{}

// The steps build on each other: drop the old default connection, register a new one, open the
// channel file, attach the preferences, create the tables. Later calls name prefs.* tables in
// their SQL, so they need the attachment made here; it lasts only as long as the connection stays
// open.
bool ChannelDatabase::open(const QString& channelsFilePath, const QString& preferencesFilePath) const
{
    const QString defaultConnection = QString::fromLatin1(QSqlDatabase::defaultConnection);
    // Queries and models still using the old connection must be gone by now, because
    // removeDatabase takes the driver away from under them.
    if (QSqlDatabase::contains(defaultConnection))
        QSqlDatabase::removeDatabase(defaultConnection);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(channelsFilePath);
    // SQLite would create a missing file as an empty database, which would then
    // also stop the shell from seeding the shipped copy on the next start.
    if (!QFile::exists(channelsFilePath) || !db.open()) {
        qInfo() << "Failed to open database : " << channelsFilePath;
        return false;
    }

    // The path is bound as a value, so quotes or spaces in it need no escaping. SQLite creates the
    // preference file when it is missing, which is how a first start gets an empty one.
    QSqlQuery attach(db);
    attach.prepare(QStringLiteral("ATTACH DATABASE ? AS prefs"));
    attach.addBindValue(preferencesFilePath);
    if (!attach.exec()) {
        qInfo() << "Prefs attach failed" << attach.lastQuery() << attach.lastError().text();
        return false;
    }

    // Each table has its channel id as primary key, so a channel has at most one row in it. The
    // left joins in readChannels and readPreferences rely on this: a second row for a base id
    // would return the channel twice. IF NOT EXISTS keeps stored preferences when the file already
    // has the tables.
    static const QStringList createStatements{
        QStringLiteral("CREATE TABLE IF NOT EXISTS prefs.units_override (     channel_base_id INTEGER PRIMARY KEY"
                       "                             NOT NULL,     units_id         INTEGER NOT NULL )"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS prefs.lowpass_filter_override (channel_base_id INTEGER PRIMARY "
                       "KEY NOT NULL, lowpass_frequency_hz REAL NOT NULL )"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS prefs.decimal_places_override (channel_base_id INTEGER PRIMARY "
                       "KEY NOT NULL, dec_places_offset INTEGER NOT NULL )"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS prefs.export_enabled (channel_id INTEGER PRIMARY KEY NOT NULL )"),
    };
    // The statements run one by one because the SQLite driver executes a single statement per
    // call.
    for (const QString& statement : createStatements) {
        QSqlQuery create(db);
        if (!create.exec(statement)) {
            qInfo() << "Prefs create table failed" << statement << create.lastError().text();
            return false;
        }
    }
    return true;
}

// Closes the connection but leaves it registered; the next open removes it. The false argument
// stops the lookup from opening a connection that is already closed.
void ChannelDatabase::close() const
{
    const QString defaultConnection = QString::fromLatin1(QSqlDatabase::defaultConnection);
    if (QSqlDatabase::contains(defaultConnection))
        QSqlDatabase::database(defaultConnection, false).close();
}

// Works in three stages: probe which views and optional columns this database has, build one
// select that fits them, then turn each row into a definition. The displayed unit, its symbol and
// its decimal places are not filled in here; the catalogue derives them afterwards from
// baseUnitsId and overrideUnitsId.
std::optional<QList<ChannelDefinition>> ChannelDatabase::readChannels(const QString& language) const
{
    QElapsedTimer timer;
    timer.start();
    qInfo() << "Loading new channels" << m_tablePrefix;
    QSqlDatabase db = QSqlDatabase::database();

    // sqlite_master without a schema name lists the channel file's own objects, so nothing in
    // prefs can be mistaken for a channel view.
    QSqlQuery views(db);
    if (!views.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='view'"))) {
        qInfo() << "Failed to get view data" << views.lastError().text();
        return std::nullopt;
    }
    const QString translatedView = m_tablePrefix + QStringLiteral("base_tr");
    bool translations = false;
    while (views.next())
        translations = translations || views.value(0).toString() == translatedView;
    qInfo() << "Channel database supports translations" << translations;

    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("PRAGMA table_info(%1)").arg(baseView()))) {
        qInfo() << probe.lastError().text();
        return std::nullopt;
    }
    // Databases differ in these two columns. Naming a column that does not exist would make the
    // whole select fail, so the statement is assembled from what the probe finds.
    bool hasAccessLevel = false;
    bool hasNeverStale = false;
    bool anyColumn = false;
    while (probe.next()) {
        anyColumn = true;
        const QString column = probe.record().value(QStringLiteral("name")).toString();
        hasAccessLevel = hasAccessLevel || column == QLatin1String("access_level");
        hasNeverStale = hasNeverStale || column == QLatin1String("never_stale");
    }
    if (!anyColumn) {
        // PRAGMA table_info of a missing table succeeds with no rows.
        qInfo() << "No such table or view" << baseView();
        return std::nullopt;
    }

    // The %1 marks stay in the text until the whole statement is assembled and are then replaced
    // together, so the optional parts can use them too. With the prefix "x_" and no translations,
    // %1.name becomes x_base.name.
    QString statement =
        QStringLiteral("select %1.qualified_id, %1.name, %1.abbreviation, %1.units, %1.units_id, %1.dec_places, "
                       "%1.interpolate, %1.lowpass_frequency_hz, %1.is_event, %1.is_string, %1.is_runtime, "
                       "%1.display_min, %1.display_max, %1.warning_min, %1.warning_max, ");
    if (hasNeverStale)
        statement += QStringLiteral("%1.never_stale, ");
    // The aliases keep the override columns apart from the view's own: two result columns called
    // units_id could not be told apart by name further down.
    statement += QStringLiteral("%1.category, %1.quantity, %1.variable_name, %1.enumeration_text, "
                                "prefs.units_override.units_id override_units_id, "
                                "prefs.decimal_places_override.dec_places_offset dec_places_offset, ");
    // Without the column a constant 0 is selected under the same name, so the row loop can read
    // access_level in every case.
    statement +=
        (hasAccessLevel || translations) ? QStringLiteral("%1.access_level") : QStringLiteral("0 as access_level");
    statement += QStringLiteral(", prefs.lowpass_filter_override.lowpass_frequency_hz lowpass_frequency_override_hz"
                                " from %1 LEFT JOIN prefs.units_override on %1.base_id = "
                                "prefs.units_override.channel_base_id LEFT JOIN prefs.lowpass_filter_override on "
                                "%1.base_id = prefs.lowpass_filter_override.channel_base_id"
                                " LEFT JOIN prefs.decimal_places_override on %1.base_id = "
                                "prefs.decimal_places_override.channel_base_id");
    // The translated view has one row per channel and language; without this filter each channel
    // would appear once per language.
    if (translations)
        statement += QStringLiteral(" WHERE %1.language_code = :language");
    statement.replace(QStringLiteral("%1"), translations ? translatedView : baseView());

    QSqlQuery query(db);
    // Forward-only has to be set before the query runs. It spares the driver from caching rows, as
    // the loop below passes over them just once.
    query.setForwardOnly(true);
    query.prepare(statement);
    if (translations)
        query.bindValue(QStringLiteral(":language"), language);
    if (!query.exec()) {
        qInfo() << statement;
        qInfo() << query.lastError().text();
        return std::nullopt;
    }

    // The list starts with the "NO CHANNEL" record at row 0, so a successful read is never empty,
    // even when the view has no rows.
    QList<ChannelDefinition> channels;
    ChannelDefinition none;
    none.name = QStringLiteral("NO CHANNEL");
    none.abbreviation = none.name;
    channels.append(none);

    // Column positions are looked up once instead of by name for every row. A name that is not in
    // the result gives -1, which is the normal case for never_stale.
    const QSqlRecord record = query.record();
    const auto column = [&record](const char* name) { return record.indexOf(QLatin1String(name)); };
    const int cId = column("qualified_id"), cName = column("name"), cAbbreviation = column("abbreviation"),
              cUnits = column("units"), cUnitsId = column("units_id"), cDecPlaces = column("dec_places"),
              cInterpolate = column("interpolate"), cLowpass = column("lowpass_frequency_hz"),
              cEvent = column("is_event"), cString = column("is_string"), cRuntime = column("is_runtime"),
              cDisplayMin = column("display_min"), cDisplayMax = column("display_max"),
              cWarningMin = column("warning_min"), cWarningMax = column("warning_max"),
              cNeverStale = column("never_stale"), cCategory = column("category"), cQuantity = column("quantity"),
              cVariable = column("variable_name"), cEnumText = column("enumeration_text"),
              cOverrideUnits = column("override_units_id"), cOffset = column("dec_places_offset"),
              cAccess = column("access_level"), cLowpassOverride = column("lowpass_frequency_override_hz");
    const auto text = [&query](int c) { return query.value(c).toString().trimmed(); };

    while (query.next()) {
        ChannelDefinition c;
        c.id = KorvanId(static_cast<KorvanId::Raw>(query.value(cId).toInt()));
        // Id 0 belongs to the leading record, so a database row with that id, or with one that
        // does not convert to a number, is dropped.
        if (c.id.raw() == 0)
            continue;
        c.name = text(cName);
        c.abbreviation = text(cAbbreviation);
        c.baseUnits = text(cUnits);
        c.baseUnitsId = query.value(cUnitsId).toUInt();
        // Limits the places to 0 up to MaxDecimalPlaces, which is 17 for a double: -3 becomes 0
        // and 40 becomes 17. The offset further down uses the same bound but keeps its sign.
        c.baseDecPlaces = std::max(0, boundedDecimalPlaces(query.value(cDecPlaces).toLongLong()));
        c.interpolate = query.value(cInterpolate).toBool();
        c.lowpassFrequencyHz = query.value(cLowpass).toDouble();
        c.isEvent = query.value(cEvent).toBool();
        c.isString = query.value(cString).toBool();
        c.isRuntime = query.value(cRuntime).toBool();
        c.displayMin = query.value(cDisplayMin).toDouble();
        c.displayMax = query.value(cDisplayMax).toDouble();
        c.warningMin = query.value(cWarningMin).toDouble();
        c.warningMax = query.value(cWarningMax).toDouble();
        // The index is tested first because it is -1 when the database has no such column; the
        // channel can then go stale as usual.
        c.neverStale = cNeverStale >= 0 && query.value(cNeverStale).toBool();
        c.category = text(cCategory);
        c.quantity = text(cQuantity);
        c.variableName = text(cVariable);
        c.enumerationText = EnumParser::parseToMap(text(cEnumText));
        // A channel without an override has NULL from the left join, which converts to 0, the
        // value that means no override. The decimal offset and the low-pass override below rely on
        // the same conversion.
        c.overrideUnitsId = query.value(cOverrideUnits).toUInt();
        c.decPlacesOffset = boundedDecimalPlaces(query.value(cOffset).toLongLong());
        c.accessLevel = query.value(cAccess).toInt();
        // Must come after lowpassFrequencyHz is set, because an override of 0 falls back to it.
        // With 10 Hz in the database and no override the time constant is 1 / (2 * pi * 10), about
        // 0.016 s; an override of 5 Hz doubles it to about 0.032 s.
        c.setLowpassOverride(query.value(cLowpassOverride).toDouble());
        channels.append(std::move(c));
    }

    qInfo() << "Loaded New Database in" << timer.elapsed() << "number of channels" << channels.size();
    return channels;
}

// The table is looked for first, so a database without enumerations is logged as such and not as
// an SQL error. Both cases answer nullopt, while a table without usable rows gives empty maps.
std::optional<ChannelEnumTables> ChannelDatabase::readEnums() const
{
    QSqlDatabase db = QSqlDatabase::database();

    QSqlQuery check(db);
    if (!check.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name='enums'"))) {
        qInfo() << "Failed to check for enums table:" << check.lastError().text();
        return std::nullopt;
    }
    if (!check.next()) {
        qInfo() << "Enums table does not exist in database";
        return std::nullopt;
    }
    qInfo() << "Enums table found, querying data...";
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT id, name, definition FROM enums"))) {
        qInfo() << "Failed to load enums from database:" << query.lastError().text();
        return std::nullopt;
    }
    ChannelEnumTables tables;
    int count = 0;
    while (query.next()) {
        const uint id = query.value(0).toUInt();
        const QString name = query.value(1).toString().trimmed();
        const QString definition = query.value(2).toString().trimmed();
        if (id == 0 || definition.isEmpty()) {
            qInfo() << "Skipping enum with ID" << id << "(empty definition)";
            continue;
        }
        QMap<int, QString> values;
        QMap<int, QString> shortNames;
        // When a definition lists a value twice, the later name replaces the earlier one. Short
        // names are kept only where there is one, so an enumeration without any gets no entry in
        // shortNames.
        for (const EnumParser::Entry& e : EnumParser::parse(definition)) {
            values.insert(e.value, e.name);
            if (!e.shortName.isEmpty())
                shortNames.insert(e.value, e.shortName);
        }
        // Only the low 20 bits form the key, so 0x300005 and 5 both become key 5 and the later row
        // wins. Lookups in these tables must use the reduced id.
        const uint key = id & 0xFFFFFu;
        tables.values.insert(key, values);
        if (!shortNames.isEmpty())
            tables.shortNames.insert(key, shortNames);
        // The substitute name shows the full id from the database, not the reduced key.
        tables.names.insert(key, name.isEmpty() ? QStringLiteral("Enum %1").arg(id) : name);
        ++count;
    }
    qInfo() << "Loaded" << count << "fixed enums from database";
    return tables;
}

// Asks about the connection without side effects: contains avoids a lookup of an unregistered
// name, and false keeps a closed connection closed.
bool ChannelDatabase::isOpen() const
{
    const QString defaultConnection = QString::fromLatin1(QSqlDatabase::defaultConnection);
    return QSqlDatabase::contains(defaultConnection) && QSqlDatabase::database(defaultConnection, false).isOpen();
}

// Values reach the statement only through the named binds, each name written with its colon as in
// the SQL. The default connection must be open with prefs attached when the statement names a
// prefs table.
bool ChannelDatabase::execute(const QString& statement, const QList<std::pair<QString, QVariant>>& binds,
                              const QString& failureText) const
{
    QSqlQuery query(QSqlDatabase::database());
    query.prepare(statement);
    for (const auto& [name, value] : binds)
        query.bindValue(name, value);
    if (!query.exec()) {
        if (failureText.isEmpty())
            qInfo() << query.lastError().text();
        else
            qInfo().noquote() << failureText << query.lastError().text();
        return false;
    }
    return true;
}

// Reads the base view even when a translated one exists, since preferences do not depend on
// language and the base view needs no language filter. Thanks to the left join a channel whose
// preference was deleted still has a row, with a null value, so a refresh can reset it.
std::optional<QList<PreferenceRow>> ChannelDatabase::readPreferences(const QString& table, const QString& column,
                                                                     std::optional<uint> baseId) const
{
    // Table and column names cannot be bound as parameters, so they are inserted as text; callers
    // must pass plain identifiers. The column is aliased to its own name.
    QString statement = QStringLiteral("SELECT %1.qualified_id, prefs.%2.%3 %3 from %1 LEFT JOIN prefs.%2 on "
                                       "%1.base_id = prefs.%2.channel_base_id")
                            .arg(baseView(), table, column);
    // Several channels can share a base id, so this form may also return more than one row. Base
    // id 0 is an ordinary filter value; only nullopt reads every channel.
    if (baseId)
        statement += QStringLiteral(" WHERE %1.base_id = :channel_base_id").arg(baseView());
    QSqlQuery query(QSqlDatabase::database());
    query.setForwardOnly(true);
    query.prepare(statement);
    if (baseId)
        query.bindValue(QStringLiteral(":channel_base_id"), *baseId);
    if (!query.exec()) {
        qInfo() << query.lastError().text();
        return std::nullopt;
    }
    QList<PreferenceRow> rows;
    while (query.next())
        rows.append({KorvanId(query.value(0).toUInt()), query.value(1)});
    return rows;
}

// The flag is the mere presence of a row, keyed by the full channel id rather than the base id of
// the override tables. An empty set means nothing is exported; nullopt means the read failed.
std::optional<QSet<KorvanId>> ChannelDatabase::readExportEnabled() const
{
    QSqlQuery query(QSqlDatabase::database());
    if (!query.exec(QStringLiteral("SELECT channel_id FROM prefs.export_enabled"))) {
        qInfo() << "Failed to get exported channels" << query.lastError().text();
        return std::nullopt;
    }
    QSet<KorvanId> exported;
    while (query.next())
        exported.insert(KorvanId(query.value(0).toUInt()));
    return exported;
}
