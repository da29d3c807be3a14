/*
 * Keeps the channel definitions in memory, answers lookups about names, units, enumerations and
 * display text from them, and loads the fixed ones from the database. A load closes and reopens
 * the shared default connection, reads definitions, unit conversions and enumerations, rebuilds
 * the hash indexes, applies the unit overrides and then announces the result. Lookups by id go
 * through findChannel, which picks the fixed or the user list by a bit of the id, and have a
 * fallback for ids without a record. The SQL model behind sqlQuery shares the same connection, so
 * it has to let go of its query before the connection is closed.
 */
#include "service/channels/ChannelManager.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

namespace {

// Marks an enumeration id as user-defined. It is the bit just above the 20 that readEnums keeps,
// so no fixed key can have it: 5 is a fixed enumeration, 0x100005 a user one.
constexpr uint kUserEnumBit = 1u << 20;

const QString kLoadFailedText =
    QStringLiteral("Unable to load channels. Please try writing to a device, reading back and then saving.");

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

} // namespace

// Only picks the language and the default paths and makes the device folder; no database is
// opened. The paths can therefore still be changed before the first load.
ChannelManager::ChannelManager(QString tablePrefix, QString locale, QObject* parent)
    : ChannelManagerCommon(parent)
    , m_database(std::move(tablePrefix))
{
    m_queryResult = new QSqlQueryModel(this);

    m_language = pickLanguage(locale);
    m_channelsDatabaseFilePath = QStringLiteral("%1/device/channels.db").arg(dataFolder());
    m_preferencesDatabaseFilePath = QStringLiteral("%1/channels-prefs.db").arg(dataFolder());
    const QDir deviceFolder(QStringLiteral("%1/device").arg(dataFolder()));
    if (!deviceFolder.exists())
        deviceFolder.mkpath(QStringLiteral("."));
}

// The model is a child object and is deleted only in the base class destructor, after this body,
// so its query is released here first.
ChannelManager::~ChannelManager()
{
    detachQueryResult();
}

// ---------------------------------------------------------------- queries

const ChannelDefinition* ChannelManager::findChannel(KorvanId id) const
{
    // The indexes hold row numbers, so they are valid only for the list they were built from. A
    // row outside the list counts as no record.
    const bool user = id.user();
    const QHash<KorvanId, int>& index = user ? m_userIndex : m_fixedIndex;
    const QList<ChannelDefinition>& list = user ? m_userList : m_fixedList;
    const auto it = index.constFind(id);
    if (it == index.cend() || it.value() < 0 || it.value() >= list.size())
        return nullptr;
    return &list.at(it.value());
}

// An id without a record is spelled out from its parts, the low 16 bits and then the next 8:
// 0x00020005 gives "Unknown - 5 2".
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

// Tries the sources from the most specific to the most general: plain text for string channels,
// the enumeration associated with the channel, the channel's own enumeration text, and last a
// number in the displayed unit.
QString ChannelManager::displayValue(KorvanId::Raw id, QVariant value, bool convertUnits)
{
    if (KorvanId(id).string())
        return value.toString();
    const ChannelDefinition* c = findChannel(KorvanId(id));
    if (!c)
        return value.toString();

    // An associated enumeration takes precedence over the channel's own text. If the enumeration
    // or the value is missing from the tables, the search simply goes on below.
    const auto association = m_enumAssociations.constFind(id);
    if (association != m_enumAssociations.cend()) {
        const uint enumId = association.value();
        const auto& enums = (enumId & kUserEnumBit) ? m_userEnums.values : m_fixedEnums.values;
        const auto values = enums.constFind(enumId);
        if (values != enums.cend()) {
            const auto text = values->constFind(value.toInt());
            if (text != values->cend())
                return text.value();
        }
    }

    // Here the search ends: a channel with its own enumeration never shows a bare number, so an
    // unlisted value 7 reads "Unknown: 7".
    if (!c->enumerationText.isEmpty()) {
        const auto text = c->enumerationText.constFind(value.toInt());
        if (text != c->enumerationText.cend())
            return text.value();
        return QStringLiteral("Unknown: ") + value.toString();
    }

    // Without a conversion between the two units the number stays in the database unit. The places
    // are the unit's plus the user's offset, held between 0 and 17: 2 places with offset 1 show
    // 12.5 as "12.500", and offset -3 leaves none.
    double d = value.toDouble();
    if (convertUnits && c->baseUnitsId != c->unitsId) {
        if (const std::optional<double> converted = m_unitConversion.convert(c->baseUnitsId, c->unitsId, d))
            d = *converted;
    }
    return QString::number(d, 'f', shownDecimalPlaces(c->decPlaces, c->decPlacesOffset));
}

QString ChannelManager::units(KorvanId::Raw id)
{
    const ChannelDefinition* c = findChannel(KorvanId(id));
    return c ? c->units : QString();
}

// The database unit comes first, whatever unit is shown at the moment, followed by the units it
// converts to.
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
    return c ? shownDecimalPlaces(c->decPlaces, c->decPlacesOffset) : 0;
}

AccessLevel::Level ChannelManager::accessLevel(KorvanId::Raw id)
{
    const ChannelDefinition* c = findChannel(KorvanId(id));
    return c ? static_cast<AccessLevel::Level>(c->accessLevel) : AccessLevel::Level::All;
}

// Converts from the database unit to the displayed one; rawValue is the way back. Both return the
// number unchanged when the channel is unknown, the units are equal or no conversion exists.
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

// Fixed names are keyed by at most 20 bits, so an id with the user bit set falls through to the
// user names, which get a suffix to tell them apart.
QString ChannelManager::enumName(uint32_t enumId)
{
    const auto fixed = m_fixedEnums.names.constFind(enumId);
    if (fixed != m_fixedEnums.names.cend())
        return fixed.value();
    const auto user = m_userEnums.names.constFind(enumId);
    if (user != m_userEnums.names.cend())
        return user.value() + QStringLiteral(" (User)");
    return QStringLiteral("Unknown Enum: %1").arg(enumId);
}

// A linear search, with fixed channels ahead of user channels, so the first match wins. Empty
// names are refused up front because records without a variable name, such as "NO CHANNEL", would
// match them; 0 stands for not found.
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

// An unknown channel answers 0, the same as a channel without a filter.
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

// Null when the object is null, has no QML context, or the property is unset or holds another type
// of object.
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
    // Looks for the code anywhere in the locale, in list order: "ja_JP" gives "ja", and "it_IT"
    // matches nothing and falls back to "en".
    static const QStringList languages{QStringLiteral("en"), QStringLiteral("ja"), QStringLiteral("es"),
                                       QStringLiteral("zh"), QStringLiteral("fr"), QStringLiteral("de")};
    for (const QString& language : languages) {
        if (locale.contains(language))
            return language;
    }
    return languages.first();
}

// Compares the picked codes rather than the locales, so going from "de_DE" to "de_AT" reloads
// nothing. The language is stored before the load because loadNewChannels reads it from there.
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
    // Takes effect with the next setupDatabase; a connection that is already open stays on the old
    // file.
    m_channelsDatabaseFilePath = std::move(filePath);
}

void ChannelManager::setPreferencesDatabaseFilePath(QString filePath)
{
    m_preferencesDatabaseFilePath = std::move(filePath);
}

// Closing comes first so that the model has released its query before open removes the old
// connection.
bool ChannelManager::setupDatabase()
{
    qInfo() << "Setting up database" << m_channelsDatabaseFilePath;
    closeDatabase();
    return m_database.open(m_channelsDatabaseFilePath, m_preferencesDatabaseFilePath);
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
    m_database.close();
}

// The order of steps is what listeners rely on. On failure the function returns early with ready
// still false, the error sent to the user and the previous lists in place.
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

    // Units are loaded ahead of applyUnitOverrides, so that it works on the new tables. The
    // enumerations announce themselves from inside loadFixedEnums, at which point the fixed list
    // is still the previous one.
    loadUnitConversions();
    loadFixedEnums();

    m_fixedIndex.clear();
    m_fixedRowsByBaseId.clear();
    m_fixedList = std::move(channels);
    // Both indexes store row numbers and must be rebuilt with every new list. Ids that agree in
    // their low 16 bits share an entry in m_fixedRowsByBaseId: 0x00020005 and 0x00000005 both go
    // under 5, so one override reaches both records.
    for (int i = 0; i < m_fixedList.size(); ++i) {
        m_fixedIndex.insert(m_fixedList.at(i).id, i);
        m_fixedRowsByBaseId[m_fixedList.at(i).id.baseId()].append(i);
    }
    // The overrides are applied before the signal, so that models built on it start out with the
    // displayed units. Ready is set last, once the export flags are reloaded too.
    applyUnitOverrides(m_fixedList);
    emit fixedChannelListReplaced();
    reloadExportEnabled();
    emit channelPropertiesChanged();
    set_ready(true);
}

// Passing null for ok is allowed. A successful read has at least the "NO CHANNEL" record, so an
// empty list also means failure.
QList<ChannelDefinition> ChannelManager::loadNewChannels(bool* ok)
{
    std::optional<QList<ChannelDefinition>> channels = m_database.readChannels(m_language);
    if (ok)
        *ok = channels.has_value();
    return channels ? std::move(*channels) : QList<ChannelDefinition>();
}

// While the tables are empty, displayValue finds no fixed enumeration and uses the channel's own
// text or the number.
void ChannelManager::loadFixedEnums()
{
    // A failed read leaves the tables empty without announcing them.
    m_fixedEnums = {};
    std::optional<ChannelEnumTables> enums = m_database.readEnums();
    if (!enums)
        return;
    m_fixedEnums = std::move(*enums);
    emit fixedEnumTablesReplaced();
}

void ChannelManager::loadUnitConversions()
{
    // Looking up the default connection opens it when it is closed, and SQLite would then create a
    // missing channel file, hence the check.
    if (QFile::exists(m_channelsDatabaseFilePath))
        m_unitConversion.load(QSqlDatabase::database());
}

// Runs the statement on the shared connection, so it can also address the attached prefs tables.
// The model may keep its query active to fetch further rows on demand, which is why closeDatabase
// has to detach it. The property sqlError reads "OK" after a success.
void ChannelManager::sqlQuery(QString query)
{
    m_queryResult->clear();
    m_queryResult->setQuery(query, QSqlDatabase::database());
    const QSqlError error = m_queryResult->lastError();
    set_sqlError(error.isValid() ? error.text() : QStringLiteral("OK"));
}
