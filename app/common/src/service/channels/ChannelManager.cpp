#include "service/channels/ChannelManager.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>

#include "service/channels/EnumParser.h"
#include "service/channels/SqliteFileReplacement.h"

namespace {

constexpr uint kUserEnumBit = 1u << 20;
constexpr double kTwoPi = 6.283185307179586;

const QString kLoadFailedText =
    QStringLiteral("Unable to load channels. Please try writing to a device, reading back and then saving.");

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

double timeConstantOf(double frequencyHz)
{
    return frequencyHz == 0.0 ? 0.0 : 1.0 / (kTwoPi * frequencyHz);
}

} // namespace

ChannelManager::ChannelManager(QString tablePrefix, QString locale, QObject* parent)
    : ChannelManagerCommon(parent)
{
    m_fixedChannelsAndEvents = new ChannelListModel(this);
    m_fixedChannels = new ChannelOnlyFilter(this);
    m_fixedEvents = new EventOnlyFilter(this);
    m_persistentChannels = new PersistentFilter(this);
    m_userChannelsAndEvents = new ChannelListModel(this);
    m_userChannels = new ChannelOnlyFilter(this);
    m_userEvents = new EventOnlyFilter(this);
    m_allChannelsAndEvents = new ListModelConcatenator(this);
    m_allChannels = new ListModelConcatenator(this);
    m_allEvents = new ListModelConcatenator(this);
    m_allUnits = new QStringListModel(this);
    m_fixedEnums = new EnumListModel(this);
    m_userEnums = new EnumListModel(this);
    m_queryResult = new QSqlQueryModel(this);

    m_tablePrefix = std::move(tablePrefix);
    m_language = pickLanguage(locale);
    m_channelsDatabaseFilePath = QStringLiteral("%1/device/channels.db").arg(dataFolder());
    m_preferencesDatabaseFilePath = QStringLiteral("%1/channels-prefs.db").arg(dataFolder());
    const QDir deviceFolder(QStringLiteral("%1/device").arg(dataFolder()));
    if (!deviceFolder.exists())
        deviceFolder.mkpath(QStringLiteral("."));

    m_fixedChannels->setSourceModel(m_fixedChannelsAndEvents);
    m_fixedEvents->setSourceModel(m_fixedChannelsAndEvents);
    m_persistentChannels->setSourceModel(m_fixedChannelsAndEvents);
    m_userChannels->setSourceModel(m_userChannelsAndEvents);
    m_userEvents->setSourceModel(m_userChannelsAndEvents);
    m_allChannelsAndEvents->addSourceModel(m_fixedChannelsAndEvents);
    m_allChannelsAndEvents->addSourceModel(m_userChannelsAndEvents);
    m_allChannels->addSourceModel(m_fixedChannels);
    m_allChannels->addSourceModel(m_userChannels);
    m_allEvents->addSourceModel(m_fixedEvents);
    m_allEvents->addSourceModel(m_userEvents);
}

ChannelManager::~ChannelManager()
{
    // The models reference the lists; let them go before the lists do.
    m_fixedChannelsAndEvents->setChannels(nullptr);
    m_userChannelsAndEvents->setChannels(nullptr);
    detachQueryResult();
}

// ---------------------------------------------------------------- queries

const ChannelDefinition* ChannelManager::findChannel(KorvanId id) const
{
    const bool user = id.user();
    const QHash<KorvanId, int>& index = user ? m_userIndex : m_fixedIndex;
    const QList<ChannelDefinition>& list = user ? m_userList : m_fixedList;
    const auto it = index.constFind(id);
    if (it == index.cend() || it.value() < 0 || it.value() >= list.size())
        return nullptr;
    return &list.at(it.value());
}

QString ChannelManager::name(KorvanId::Raw id)
{
    if (const ChannelDefinition* c = findChannel(KorvanId(id)))
        return c->name;
    return QStringLiteral("Unknown - %1 %2").arg(id & 0xFFFFu).arg((id >> 16) & 0xFFu);
}

QString ChannelManager::variableName(KorvanId::Raw id)
{
    const ChannelDefinition* c = findChannel(KorvanId(id));
    return c ? c->variableName : QString();
}

QString ChannelManager::displayValue(KorvanId::Raw id, QVariant value, bool convertUnits)
{
    if (KorvanId(id).string())
        return value.toString();
    const ChannelDefinition* c = findChannel(KorvanId(id));
    if (!c)
        return value.toString();

    const auto association = m_enumAssociations.constFind(id);
    if (association != m_enumAssociations.cend()) {
        const uint enumId = association.value();
        const auto& enums = (enumId & kUserEnumBit) ? m_userEnumValues : m_fixedEnumValues;
        const auto values = enums.constFind(enumId);
        if (values != enums.cend()) {
            const auto text = values->constFind(value.toInt());
            if (text != values->cend())
                return text.value();
        }
    }

    if (!c->enumerationText.isEmpty()) {
        const auto text = c->enumerationText.constFind(value.toInt());
        if (text != c->enumerationText.cend())
            return text.value();
        return QStringLiteral("Unknown: ") + value.toString();
    }

    double d = value.toDouble();
    if (convertUnits && c->baseUnitsId != c->unitsId) {
        if (const std::optional<double> converted = m_unitConversion.convert(c->baseUnitsId, c->unitsId, d))
            d = *converted;
    }
    return QString::number(d, 'f', c->decPlaces + c->decPlacesOffset);
}

QString ChannelManager::units(KorvanId::Raw id)
{
    const ChannelDefinition* c = findChannel(KorvanId(id));
    return c ? c->units : QString();
}

QStringList ChannelManager::availableUnits(KorvanId::Raw id)
{
    const ChannelDefinition* c = findChannel(KorvanId(id));
    if (!c)
        return {};
    QStringList result{m_unitConversion.unitSymbol(c->baseUnitsId)};
    for (uint unit : m_unitConversion.convertibleUnits(c->baseUnitsId))
        result.append(m_unitConversion.unitSymbol(unit));
    return result;
}

int ChannelManager::decPlaces(KorvanId::Raw id)
{
    const ChannelDefinition* c = findChannel(KorvanId(id));
    return c ? c->decPlaces + c->decPlacesOffset : 0;
}

AccessLevel::Level ChannelManager::accessLevel(KorvanId::Raw id)
{
    const ChannelDefinition* c = findChannel(KorvanId(id));
    return c ? static_cast<AccessLevel::Level>(c->accessLevel) : AccessLevel::Level::All;
}

double ChannelManager::value(KorvanId::Raw id, double rawValue)
{
    const ChannelDefinition* c = findChannel(KorvanId(id));
    if (!c || c->baseUnitsId == c->unitsId)
        return rawValue;
    return m_unitConversion.convert(c->baseUnitsId, c->unitsId, rawValue).value_or(rawValue);
}

double ChannelManager::rawValue(KorvanId::Raw id, double value)
{
    const ChannelDefinition* c = findChannel(KorvanId(id));
    if (!c || c->baseUnitsId == c->unitsId)
        return value;
    return m_unitConversion.convert(c->unitsId, c->baseUnitsId, value).value_or(value);
}

bool ChannelManager::exportEnabled(KorvanId::Raw id)
{
    return m_exportEnabled.contains(KorvanId(id));
}

QString ChannelManager::enumName(uint32_t enumId)
{
    const auto fixed = m_fixedEnumNames.constFind(enumId);
    if (fixed != m_fixedEnumNames.cend())
        return fixed.value();
    const auto user = m_userEnumNames.constFind(enumId);
    if (user != m_userEnumNames.cend())
        return user.value() + QStringLiteral(" (User)");
    return QStringLiteral("Unknown Enum: %1").arg(enumId);
}

KorvanId::Raw ChannelManager::findChannelIdByVariableName(QString variableName)
{
    if (variableName.isEmpty())
        return 0;
    for (const QList<ChannelDefinition>* list : {&m_fixedList, &m_userList}) {
        for (const ChannelDefinition& c : *list) {
            if (c.variableName == variableName)
                return c.id.raw();
        }
    }
    return 0;
}

double ChannelManager::lowpassTimeConstant(const KorvanId& id) const
{
    const ChannelDefinition* c = findChannel(id);
    return c ? c->timeConstant : 0.0;
}

double ChannelManager::lowpassFilterHz(const KorvanId& id) const
{
    const ChannelDefinition* c = findChannel(id);
    return c ? c->effectiveLowpassFrequencyHz : 0.0;
}

bool ChannelManager::neverStale(KorvanId id) const
{
    const ChannelDefinition* c = findChannel(id);
    return c && c->neverStale;
}

std::optional<ConversionValue> ChannelManager::displayUnitConversion(KorvanId id) const
{
    const ChannelDefinition* c = findChannel(id);
    if (!c || c->baseUnitsId == c->unitsId)
        return std::nullopt;
    return m_unitConversion.conversion(c->baseUnitsId, c->unitsId);
}

ChannelManagerCommon* ChannelManager::fromQmlContext(QObject* object)
{
    const QQmlContext* context = object ? qmlContext(object) : nullptr;
    if (!context)
        return nullptr;
    return qobject_cast<ChannelManagerCommon*>(
        context->contextProperty(QStringLiteral("channelManager")).value<QObject*>());
}

// ---------------------------------------------------------------- language

QString ChannelManager::pickLanguage(const QString& locale)
{
    static const QStringList languages{QStringLiteral("en"), QStringLiteral("ja"), QStringLiteral("es"),
                                       QStringLiteral("zh"), QStringLiteral("fr"), QStringLiteral("de")};
    for (const QString& language : languages) {
        if (locale.contains(language))
            return language;
    }
    return languages.first();
}

void ChannelManager::setLanguage(QString locale)
{
    const QString language = pickLanguage(locale);
    if (language == m_language)
        return;
    m_language = language;
    loadFixedChannelsFromDatabaseFile();
}

// ---------------------------------------------------------------- database

void ChannelManager::setChannelsDatabaseFilePath(QString filePath)
{
    m_channelsDatabaseFilePath = std::move(filePath);
}

void ChannelManager::setPreferencesDatabaseFilePath(QString filePath)
{
    m_preferencesDatabaseFilePath = std::move(filePath);
}

bool ChannelManager::setupDatabase()
{
    qInfo() << "Setting up database" << m_channelsDatabaseFilePath;
    closeDatabase();
    const QString defaultConnection = QString::fromLatin1(QSqlDatabase::defaultConnection);
    if (QSqlDatabase::contains(defaultConnection))
        QSqlDatabase::removeDatabase(defaultConnection);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(m_channelsDatabaseFilePath);
    // SQLite would create a missing file as an empty database, which would then
    // also stop the shell from seeding the shipped copy on the next start.
    if (!QFile::exists(m_channelsDatabaseFilePath) || !db.open()) {
        qInfo() << "Failed to open database : " << m_channelsDatabaseFilePath;
        return false;
    }

    QSqlQuery attach(db);
    attach.prepare(QStringLiteral("ATTACH DATABASE ? AS prefs"));
    attach.addBindValue(m_preferencesDatabaseFilePath);
    if (!attach.exec()) {
        qInfo() << "Prefs attach failed" << attach.lastQuery() << attach.lastError().text();
        return false;
    }

    static const QStringList createStatements{
        QStringLiteral("CREATE TABLE IF NOT EXISTS prefs.units_override (     channel_base_id INTEGER PRIMARY KEY"
                       "                             NOT NULL,     units_id         INTEGER NOT NULL )"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS prefs.lowpass_filter_override (channel_base_id INTEGER PRIMARY "
                       "KEY NOT NULL, lowpass_frequency_hz REAL NOT NULL )"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS prefs.decimal_places_override (channel_base_id INTEGER PRIMARY "
                       "KEY NOT NULL, dec_places_offset INTEGER NOT NULL )"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS prefs.export_enabled (channel_id INTEGER PRIMARY KEY NOT NULL )"),
    };
    for (const QString& statement : createStatements) {
        QSqlQuery create(db);
        if (!create.exec(statement)) {
            qInfo() << "Prefs create table failed" << statement << create.lastError().text();
            return false;
        }
    }
    return true;
}

void ChannelManager::detachQueryResult()
{
    // The model's query must not outlive the driver of the connection it ran
    // on; a query on no connection at all is safe to keep and to clear.
    m_queryResult->setQuery(QSqlQuery(static_cast<QSqlResult*>(nullptr)));
}

void ChannelManager::closeDatabase()
{
    detachQueryResult();
    const QString defaultConnection = QString::fromLatin1(QSqlDatabase::defaultConnection);
    if (QSqlDatabase::contains(defaultConnection))
        QSqlDatabase::database(defaultConnection, false).close();
}

void ChannelManager::loadFixedChannelsFromDatabaseFile()
{
    set_ready(false);
    if (!setupDatabase()) {
        qInfo() << "Failed to setup database";
        emit userErrorMessage(kLoadFailedText);
        return;
    }
    // Read the channels first: when that fails nothing of the previous
    // catalogue is replaced, and the failure is reported instead of
    // announcing an empty catalogue as ready.
    bool ok = false;
    QList<ChannelDefinition> channels = loadNewChannels(&ok);
    if (!ok) {
        qInfo() << "Failed to load channels from" << m_channelsDatabaseFilePath;
        emit userErrorMessage(kLoadFailedText);
        return;
    }

    loadUnitConversions();
    m_allUnits->setStringList(m_unitConversion.allUnitSymbols());
    loadFixedEnums();

    m_fixedIndex.clear();
    m_fixedList = std::move(channels);
    for (int i = 0; i < m_fixedList.size(); ++i)
        m_fixedIndex.insert(m_fixedList.at(i).id, i);
    applyUnitOverrides(m_fixedList);
    m_fixedChannelsAndEvents->setChannels(&m_fixedList);
    reloadExportEnabled();
    emit channelPropertiesChanged();
    set_ready(true);
}

QList<ChannelDefinition> ChannelManager::loadNewChannels(bool* ok)
{
    if (ok)
        *ok = false;
    QElapsedTimer timer;
    timer.start();
    qInfo() << "Loading new channels" << m_tablePrefix;
    QSqlDatabase db = QSqlDatabase::database();

    QSqlQuery views(db);
    if (!views.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='view'"))) {
        qInfo() << "Failed to get view data" << views.lastError().text();
        return {};
    }
    const QString translatedView = m_tablePrefix + QStringLiteral("base_tr");
    bool translations = false;
    while (views.next())
        translations = translations || views.value(0).toString() == translatedView;
    qInfo() << "Channel database supports translations" << translations;

    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("PRAGMA table_info(%1)").arg(baseView()))) {
        qInfo() << probe.lastError().text();
        return {};
    }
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
        return {};
    }

    QString statement =
        QStringLiteral("select %1.qualified_id, %1.name, %1.abbreviation, %1.units, %1.units_id, %1.dec_places, "
                       "%1.interpolate, %1.lowpass_frequency_hz, %1.is_event, %1.is_string, %1.is_runtime, "
                       "%1.display_min, %1.display_max, %1.warning_min, %1.warning_max, ");
    if (hasNeverStale)
        statement += QStringLiteral("%1.never_stale, ");
    statement += QStringLiteral("%1.category, %1.quantity, %1.variable_name, %1.enumeration_text, "
                                "prefs.units_override.units_id override_units_id, "
                                "prefs.decimal_places_override.dec_places_offset dec_places_offset, ");
    statement += (hasAccessLevel || translations) ? QStringLiteral("%1.access_level") : QStringLiteral("0 as access_level");
    statement += QStringLiteral(", prefs.lowpass_filter_override.lowpass_frequency_hz lowpass_frequency_override_hz"
                                " from %1 LEFT JOIN prefs.units_override on %1.base_id = "
                                "prefs.units_override.channel_base_id LEFT JOIN prefs.lowpass_filter_override on "
                                "%1.base_id = prefs.lowpass_filter_override.channel_base_id"
                                " LEFT JOIN prefs.decimal_places_override on %1.base_id = "
                                "prefs.decimal_places_override.channel_base_id");
    if (translations)
        statement += QStringLiteral(" WHERE %1.language_code = :language");
    statement.replace(QStringLiteral("%1"), translations ? translatedView : baseView());

    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(statement);
    if (translations)
        query.bindValue(QStringLiteral(":language"), m_language);
    if (!query.exec()) {
        qInfo() << statement;
        qInfo() << query.lastError().text();
        return {};
    }

    QList<ChannelDefinition> channels;
    ChannelDefinition none;
    none.name = QStringLiteral("NO CHANNEL");
    none.abbreviation = none.name;
    channels.append(none);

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
        if (c.id.raw() == 0)
            continue;
        c.name = text(cName);
        c.abbreviation = text(cAbbreviation);
        c.baseUnits = text(cUnits);
        c.baseUnitsId = query.value(cUnitsId).toUInt();
        c.baseDecPlaces = query.value(cDecPlaces).toInt();
        c.interpolate = query.value(cInterpolate).toBool();
        c.lowpassFrequencyHz = query.value(cLowpass).toDouble();
        c.isEvent = query.value(cEvent).toBool();
        c.isString = query.value(cString).toBool();
        c.isRuntime = query.value(cRuntime).toBool();
        c.displayMin = query.value(cDisplayMin).toDouble();
        c.displayMax = query.value(cDisplayMax).toDouble();
        c.warningMin = query.value(cWarningMin).toDouble();
        c.warningMax = query.value(cWarningMax).toDouble();
        c.neverStale = cNeverStale >= 0 && query.value(cNeverStale).toBool();
        c.category = text(cCategory);
        c.quantity = text(cQuantity);
        c.variableName = text(cVariable);
        c.enumerationText = EnumParser::parseToMap(text(cEnumText));
        c.overrideUnitsId = query.value(cOverrideUnits).toUInt();
        c.decPlacesOffset = query.value(cOffset).toInt();
        c.accessLevel = query.value(cAccess).toInt();
        c.lowpassFrequencyOverrideHz = query.value(cLowpassOverride).toDouble();
        c.effectiveLowpassFrequencyHz =
            c.lowpassFrequencyOverrideHz != 0.0 ? c.lowpassFrequencyOverrideHz : c.lowpassFrequencyHz;
        c.timeConstant = timeConstantOf(c.effectiveLowpassFrequencyHz);
        channels.append(std::move(c));
    }

    qInfo() << "Loaded New Database in" << timer.elapsed() << "number of channels" << channels.size();
    if (ok)
        *ok = true;
    return channels;
}

void ChannelManager::loadFixedEnums()
{
    m_fixedEnumValues.clear();
    m_fixedEnumNames.clear();
    m_fixedEnumShortNames.clear();
    QSqlDatabase db = QSqlDatabase::database();

    QSqlQuery check(db);
    if (!check.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name='enums'"))) {
        qInfo() << "Failed to check for enums table:" << check.lastError().text();
        return;
    }
    if (!check.next()) {
        qInfo() << "Enums table does not exist in database";
        return;
    }
    qInfo() << "Enums table found, querying data...";
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT id, name, definition FROM enums"))) {
        qInfo() << "Failed to load enums from database:" << query.lastError().text();
        return;
    }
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
        for (const EnumParser::Entry& e : EnumParser::parse(definition)) {
            values.insert(e.value, e.name);
            if (!e.shortName.isEmpty())
                shortNames.insert(e.value, e.shortName);
        }
        const uint key = id & 0xFFFFFu;
        m_fixedEnumValues.insert(key, values);
        if (!shortNames.isEmpty())
            m_fixedEnumShortNames.insert(key, shortNames);
        m_fixedEnumNames.insert(key, name.isEmpty() ? QStringLiteral("Enum %1").arg(id) : name);
        ++count;
    }
    qInfo() << "Loaded" << count << "fixed enums from database";
    m_fixedEnums->setEnums(m_fixedEnumValues, m_fixedEnumNames, m_fixedEnumShortNames);
    qInfo() << "Fixed enums model updated with" << m_fixedEnums->rowCount() << "items";
}

void ChannelManager::loadUnitConversions()
{
    if (QFile::exists(m_channelsDatabaseFilePath))
        m_unitConversion.load(QSqlDatabase::database());
}

void ChannelManager::applyUnitOverrides(QList<ChannelDefinition>& channels) const
{
    for (ChannelDefinition& c : channels) {
        const bool applies = c.overrideUnitsId != 0 && c.overrideUnitsId != c.baseUnitsId
            && m_unitConversion.convertibleUnits(c.baseUnitsId).contains(c.overrideUnitsId);
        if (applies) {
            c.unitsId = c.overrideUnitsId;
            c.units = m_unitConversion.unitSymbol(c.unitsId);
            c.decPlaces =
                std::max(0, c.baseDecPlaces + m_unitConversion.precisionAdjust(c.baseUnitsId, c.unitsId));
        } else {
            c.unitsId = c.baseUnitsId;
            c.units = m_unitConversion.unitSymbol(c.baseUnitsId);
            c.decPlaces = c.baseDecPlaces;
        }
    }
}

void ChannelManager::reloadExportEnabled()
{
    QSqlQuery query(QSqlDatabase::database());
    if (!query.exec(QStringLiteral("SELECT channel_id FROM prefs.export_enabled"))) {
        qInfo() << "Failed to get exported channels" << query.lastError().text();
        return;
    }
    m_exportEnabled.clear();
    while (query.next())
        m_exportEnabled.insert(KorvanId(query.value(0).toUInt()));
}

void ChannelManager::sqlQuery(QString query)
{
    m_queryResult->clear();
    m_queryResult->setQuery(query, QSqlDatabase::database());
    const QSqlError error = m_queryResult->lastError();
    set_sqlError(error.isValid() ? error.text() : QStringLiteral("OK"));
}

// ---------------------------------------------------------------- files and bytes

namespace {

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

bool ChannelManager::replaceDatabaseFile(const QString& filePath, const QByteArray& data,
                                         const QStringList& requiredTables)
{
    SqliteFileReplacement replacement(filePath, requiredTables);
    const bool prepared = replacement.prepare(data);
    if (prepared)
        closeDatabase();
    if (!prepared || !replacement.commit()) {
        qWarning() << "Keeping" << filePath << "- the new database was refused:" << replacement.errorString();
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
    const QStringList required{QStringLiteral("units_override"), QStringLiteral("lowpass_filter_override"),
                               QStringLiteral("decimal_places_override"), QStringLiteral("export_enabled")};
    if (!replaceDatabaseFile(m_preferencesDatabaseFilePath, fileData, required))
        return;
    loadFixedChannelsFromDatabaseFile();
}

void ChannelManager::setPreferencesDatabaseFromBytes(QByteArray data)
{
    loadPreferencesFromDatabaseData(std::move(data));
}

void ChannelManager::readPreferencesFromFile(QUrl filepath)
{
    QFile file(filepath.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return;
    loadPreferencesFromDatabaseData(file.readAll());
}

void ChannelManager::writePreferencesToFile(QUrl filepath)
{
    const QByteArray bytes = getPreferencesDatabaseAsBytes();
    QFile file(filepath.toLocalFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(bytes);
}
