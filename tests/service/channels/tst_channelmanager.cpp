/*
 * Exercises the channel catalogue on small SQLite files that each test writes into its own
 * temporary folder. Most tests build a channel database and perhaps a preference database, load
 * them through a ChannelCatalogue, and check lookups, conversions, signals and error reports.
 * Others replace files or languages afterwards to see what is reloaded and what survives a
 * failure. The last test loads a copy of the shipped database, so its expected names and units
 * depend on that data.
 */
#include <QCoreApplication>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <memory>

#include "TestEnvironment.h"
#include "TinyChannelDatabase.h"
#include "presenter/channels/ChannelCatalogue.h"
#include "presenter/channels/ChannelListModel.h"
#include "presenter/channels/EnumListModel.h"
#include "presenter/channels/ListModelConcatenator.h"
#include "service/channels/ChannelManager.h"

using namespace vireloop::test;

namespace {

// Ids are packed bit fields: the base id sits in the low bits, the instance starts at bit 16 and
// the version at bit 24. kWheel1 is thus 16777216 + 65536 + 145 = 16842897.
constexpr quint32 kVersion = 1u << 24;
constexpr quint32 kTemp = kVersion | 101; // °C, 1 place, 10 Hz
constexpr quint32 kPressure = kVersion | 103; // kPa, 2 places
constexpr quint32 kSwitch = kVersion | 112; // "0=Off;1=On"
// Bit 30 marks a string channel and bit 29 an event, and the tests expect these kinds to show in
// the loaded definitions.
constexpr quint32 kText = kVersion | (1u << 30) | 500; // string channel
constexpr quint32 kEvent = kVersion | (1u << 29) | 2; // event
constexpr quint32 kWheel0 = kVersion | 145; // two instances
constexpr quint32 kWheel1 = kVersion | (1u << 16) | 145;
// Has no row in the test database. Base 291 and instance 2 come back in its fallback name,
// "Unknown - 291 2".
constexpr quint32 kUnknown = kVersion | (2u << 16) | 291;

// Several tests count these rows or rely on their details: Coolant has a filter frequency and a
// restricted access level, Oil Pressure is never stale, and the second wheel has an empty variable
// name. Check those tests before changing a row.
QList<TinyChannel> tinyChannels()
{
    return {
        {kTemp, "Coolant", 2, 1, 10.0, false, {}, "Coolant", 2, false, "degC"},
        {kPressure, "Oil Pressure", 4, 2, 0.0, false, {}, "OilPressure", 0, true},
        {kSwitch, "Switch", 1, 0, 0.0, false, "0=Off;1=On", "Switch"},
        {kText, "Driver", 1, 0, 0.0, false, {}, "Driver"},
        {kEvent, "Lap", 1, 0, 0.0, true, {}, "Lap"},
        {kWheel0, "Wheel FL", 1, 1, 0.0, false, {}, "WheelFL"},
        {kWheel1, "Wheel FR", 1, 1, 0.0, false, {}, ""},
    };
}

QStringList tinyDatabase(bool optionalColumns = true)
{
    // Passing false drops the optional columns from both schema and inserts, which must agree or
    // the statements would fail.
    QStringList statements = tinyChannelSchema(optionalColumns);
    for (const TinyChannel& c : tinyChannels())
        statements.append(tinyChannelInsert(c, optionalColumns));
    return statements;
}

QStringList prefsTables()
{
    // Units, filter and decimal overrides are keyed by base id, so they apply to every instance.
    // Export flags are keyed by the full channel id.
    return {
        "CREATE TABLE units_override (channel_base_id INTEGER PRIMARY KEY NOT NULL, units_id INTEGER NOT NULL)",
        "CREATE TABLE lowpass_filter_override (channel_base_id INTEGER PRIMARY KEY NOT NULL, lowpass_frequency_hz REAL "
        "NOT NULL)",
        "CREATE TABLE decimal_places_override (channel_base_id INTEGER PRIMARY KEY NOT NULL, dec_places_offset INTEGER "
        "NOT NULL)",
        "CREATE TABLE export_enabled (channel_id INTEGER PRIMARY KEY NOT NULL)",
    };
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // An unreadable file gives the same empty array as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestChannelManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Paths inside the temporary folder. The files don't exist until a test writes them, so a test
    // can leave one out on purpose.
    QString m_channels;
    QString m_prefs;

    std::unique_ptr<ChannelCatalogue> makeManager(const QString& locale = QStringLiteral("en"))
    {
        // Sets the paths but loads nothing, which gives a test time to write files or attach
        // signal spies before the first load.
        auto manager = std::make_unique<ChannelCatalogue>(QString(), locale);
        manager->setChannelsDatabaseFilePath(m_channels);
        manager->setPreferencesDatabaseFilePath(m_prefs);
        return manager;
    }

    std::unique_ptr<ChannelCatalogue> loaded(const QStringList& prefs = {})
    {
        // With no statements given, no preference file is written at all. QVERIFY contains a plain
        // return, which a function returning a value cannot hold, hence the lambda. A failure is
        // recorded but does not leave loaded().
        if (!prefs.isEmpty())
            [&] { QVERIFY(writeSqliteFile(m_prefs, prefsTables() + prefs)); }();
        [&] { QVERIFY(writeSqliteFile(m_channels, tinyDatabase())); }();
        auto manager = makeManager();
        manager->loadFixedChannelsFromDatabaseFile();
        return manager;
    }

private slots:
    void init()
    {
        // Runs before every test and every data row. Replacing the pointer removes the former
        // folder, so no database carries over.
        m_dir = std::make_unique<QTemporaryDir>();
        m_channels = m_dir->filePath("channels.db");
        m_prefs = m_dir->filePath("prefs.db");
    }

    void constructorLoadsNothingAndMakesTheDeviceFolder()
    {
        ChannelCatalogue manager;
        QVERIFY(!manager.ready());
        QVERIFY(manager.channelsDatabaseFilePath().endsWith("/device/channels.db"));
        QVERIFY(manager.preferencesDatabaseFilePath().endsWith("/channels-prefs.db"));
        QVERIFY(QFileInfo(manager.channelsDatabaseFilePath()).dir().exists());
        // Before a load even id 0 is unknown; afterwards it is called "NO CHANNEL".
        QCOMPARE(manager.name(0), QStringLiteral("Unknown - 0 0"));
        QCOMPARE(manager.fixedChannelsAndEvents()->rowCount(), 0);
        QCOMPARE(manager.allChannels()->rowCount(), 0);
    }

    void loadsEveryColumn()
    {
        auto m = loaded();
        QSignalSpy ready(m.get(), &ChannelManager::readyChanged);
        QVERIFY(m->ready());
        const auto* models = m->fixedChannelsAndEvents();
        // One row more than the database holds: loading adds the "NO CHANNEL" entry for id 0.
        QCOMPARE(models->rowCount(), tinyChannels().size() + 1);
        QCOMPARE(m->name(0), QStringLiteral("NO CHANNEL"));

        const ChannelDefinition* t = m->findChannel(KorvanId(kTemp));
        QVERIFY(t);
        QCOMPARE(t->name, QStringLiteral("Coolant"));
        QCOMPARE(t->abbreviation, QStringLiteral("Coo"));
        QCOMPARE(t->baseUnits, QStringLiteral("degC"));
        QCOMPARE(t->units, QStringLiteral("°C"));
        QCOMPARE(t->baseUnitsId, 2u);
        QCOMPARE(t->unitsId, 2u);
        QCOMPARE(t->category, QStringLiteral("Engine"));
        QCOMPARE(t->quantity, QStringLiteral("Temperature"));
        QCOMPARE(t->displayMin, -10.0);
        QCOMPARE(t->displayMax, 200.0);
        QCOMPARE(t->warningMin, 5.0);
        QCOMPARE(t->warningMax, 150.0);
        QVERIFY(t->interpolate);
        QVERIFY(t->isRuntime);
        QCOMPARE(m->accessLevel(kTemp), AccessLevel::Level::OEM);
        QCOMPARE(m->variableName(kTemp), QStringLiteral("Coolant"));
        QCOMPARE(m->decPlaces(kTemp), 1);
        // The time constant is 1 / (2 * pi * f), so 10 Hz gives about 0.0159155 s.
        QVERIFY(qAbs(m->lowpassTimeConstant(KorvanId(kTemp)) - 0.0159155) < 1e-6);
        QCOMPARE(m->lowpassFilterHz(KorvanId(kTemp)), 10.0);
        // A frequency of 0 means no filter and gives the constant 0, not a division by zero.
        QCOMPARE(m->lowpassTimeConstant(KorvanId(kPressure)), 0.0);
        QVERIFY(m->neverStale(KorvanId(kPressure)));
        QVERIFY(!m->neverStale(KorvanId(kTemp)));
        QVERIFY(m->findChannel(KorvanId(kEvent))->isEvent);
        QVERIFY(m->findChannel(KorvanId(kText))->isString);
        // The list has the channel's own unit and those it converts to. A channel without a unit
        // still gets one entry, the empty string.
        QCOMPARE(m->availableUnits(kTemp), (QStringList{"°C", "°F"}));
        QCOMPARE(m->availableUnits(kSwitch), QStringList{""});
    }

    void sourceWithoutOptionalColumns()
    {
        QVERIFY(writeSqliteFile(m_channels, tinyDatabase(false)));
        auto m = makeManager();
        m->loadFixedChannelsFromDatabaseFile();
        QVERIFY(m->ready());
        // The test rows give Coolant a restricted level and mark Oil Pressure as never stale.
        // Without the columns both fall back to the defaults.
        QCOMPARE(m->accessLevel(kTemp), AccessLevel::Level::All);
        QVERIFY(!m->neverStale(KorvanId(kPressure)));
    }

    void unknownIdsGetFixedFallbacks()
    {
        auto m = loaded();
        QCOMPARE(m->name(kUnknown), QStringLiteral("Unknown - 291 2"));
        QCOMPARE(m->variableName(kUnknown), QString());
        QCOMPARE(m->units(kUnknown), QString());
        QCOMPARE(m->decPlaces(kUnknown), 0);
        // With no known unit, value and rawValue hand the number back unchanged.
        QCOMPARE(m->value(kUnknown, 1.5), 1.5);
        QCOMPARE(m->rawValue(kUnknown, 1.5), 1.5);
        QCOMPARE(m->accessLevel(kUnknown), AccessLevel::Level::All);
        QCOMPARE(m->availableUnits(kUnknown), QStringList());
        QCOMPARE(m->lowpassTimeConstant(KorvanId(kUnknown)), 0.0);
        QCOMPARE(m->lowpassFilterHz(KorvanId(kUnknown)), 0.0);
        QVERIFY(!m->neverStale(KorvanId(kUnknown)));
        QVERIFY(!m->displayUnitConversion(KorvanId(kUnknown)));
        QVERIFY(!m->exportEnabled(kUnknown));
        QCOMPARE(m->displayValue(kUnknown, 2.25), QStringLiteral("2.25"));
        // The user bit looks in the (empty) user list, never in the fixed one.
        QCOMPARE(m->name(kTemp | (1u << 28)), QStringLiteral("Unknown - 101 0"));
    }

    void rowsWithIdZeroAreSkippedAndDuplicatesResolveToTheLater()
    {
        QStringList db = tinyDatabase();
        // The second Coolant row repeats an id that is already present, and the row with id 0
        // would clash with the built-in entry.
        db << tinyChannelInsert({0, "Zero"}) << tinyChannelInsert({kTemp, "Coolant again", 2});
        QVERIFY(writeSqliteFile(m_channels, db));
        auto m = makeManager();
        m->loadFixedChannelsFromDatabaseFile();
        // Seven test rows, "NO CHANNEL" and the duplicate make nine. The duplicate stays in the
        // list, and only the lookup prefers the later one.
        QCOMPARE(m->fixedChannelsAndEvents()->rowCount(), tinyChannels().size() + 2);
        QCOMPARE(m->name(kTemp), QStringLiteral("Coolant again"));
        QCOMPARE(m->name(0), QStringLiteral("NO CHANNEL"));
    }

    void displayValue_data()
    {
        QTest::addColumn<quint32>("id");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("convert");
        QTest::addColumn<QString>("expected");

        QTest::newRow("string channel") << kText << QVariant("Ann") << true << "Ann";
        // The string bit alone decides here: no record exists for 999, yet the text comes back
        // unchanged.
        QTest::newRow("string id without record") << ((1u << 30) | 999) << QVariant("x") << true << "x";
        QTest::newRow("enum text") << kSwitch << QVariant(1) << true << "On";
        // A value outside the enumeration is shown with its number instead of being dropped.
        QTest::newRow("enum text, missing value") << kSwitch << QVariant(2) << true << "Unknown: 2";
        QTest::newRow("plain number") << kPressure << QVariant(3.14159) << true << "3.14";
        QTest::newRow("not a number counts as 0") << kPressure << QVariant("abc") << true << "0.00";
        QTest::newRow("rounding, C locale") << kPressure << QVariant(12345.678) << true << "12345.68";
        // 100 °C becomes 212 °F. The places add up: 1 from the database, 1 for the shown unit and
        // 1 from the user's offset make 3.
        QTest::newRow("unit override +1 place, +1 offset") << kTemp << QVariant(100.0) << true << "212.000";
        // Leaving out the conversion keeps the number at 100 but still uses the three places of
        // the shown unit.
        QTest::newRow("without conversion, shown unit's places") << kTemp << QVariant(100.0) << false << "100.000";
        QTest::newRow("instance") << kWheel1 << QVariant(7) << true << "7.0";
    }

    void displayValue()
    {
        QFETCH(quint32, id);
        QFETCH(QVariant, value);
        QFETCH(bool, convert);
        QFETCH(QString, expected);
        // Coolant shown in °F (precision +1) with one more place by the user.
        auto m = loaded(
            {"INSERT INTO units_override VALUES (101, 3)", "INSERT INTO decimal_places_override VALUES (101, 1)"});
        QCOMPARE(m->displayValue(id, value, convert), expected);
        // QML's two-argument form converts.
        if (convert) {
            // Calling through the meta-object with two arguments relies on the default of the
            // third, as a QML call does. The result must match the row's converted text.
            QString viaMeta;
            QVERIFY(QMetaObject::invokeMethod(m.get(), "displayValue", Q_RETURN_ARG(QString, viaMeta),
                                              Q_ARG(KorvanId::Raw, id), Q_ARG(QVariant, value)));
            QCOMPARE(viaMeta, expected);
        }
    }

    void decimalPlacesAreBounded_data()
    {
        QTest::addColumn<QString>("channelsUpdate");
        QTest::addColumn<QString>("prefsInsert");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("text");

        // The lower 32 bits of 2^40 are all zero. Narrowing to int before applying the bound would
        // give 0 places instead of 17.
        QTest::newRow("database places 2^40") << "UPDATE base SET dec_places = 1099511627776 WHERE base_id = 103"
                                              << QString() << 17 << "1.50000000000000000";
        // Negative places are raised to 0, so 1.5 is rounded to "2".
        QTest::newRow("database places -2^40")
            << "UPDATE base SET dec_places = -1099511627776 WHERE base_id = 103" << QString() << 0 << "2";
        // Adding the channel's 2 places to the largest int would overflow, so the sum has to be
        // bounded without wrapping round.
        QTest::newRow("offset int max on 2 places")
            << QString() << "INSERT INTO decimal_places_override VALUES (103, 2147483647)" << 17
            << "1.50000000000000000";
        QTest::newRow("offset 2^40") << QString() << "INSERT INTO decimal_places_override VALUES (103, 1099511627776)"
                                     << 17 << "1.50000000000000000";
        // Cutting this offset to 32 bits would leave 0 and show the database's 2 places, so the
        // row tells bounding from truncation.
        QTest::newRow("offset -2^40") << QString() << "INSERT INTO decimal_places_override VALUES (103, -1099511627776)"
                                      << 0 << "2";
    }

    void decimalPlacesAreBounded()
    {
        // Places beyond what a double carries would ask for gigabytes of zeros.
        QFETCH(QString, channelsUpdate);
        QFETCH(QString, prefsInsert);
        QFETCH(int, places);
        QFETCH(QString, text);
        QStringList channels = tinyDatabase();
        // Appended after the inserts, because the UPDATE needs the row of base 103 to exist.
        if (!channelsUpdate.isEmpty())
            channels.append(channelsUpdate);
        QStringList prefs = prefsTables();
        if (!prefsInsert.isEmpty())
            prefs.append(prefsInsert);
        QVERIFY(writeSqliteFile(m_channels, channels));
        QVERIFY(writeSqliteFile(m_prefs, prefs));
        auto m = makeManager();
        m->loadFixedChannelsFromDatabaseFile();
        QCOMPARE(m->decPlaces(kPressure), places);
        QCOMPARE(m->displayValue(kPressure, QVariant(1.5), true), text);
        // A user's override from QML is bounded the same way.
        m->overrideDecimalPlaces(103, std::numeric_limits<int>::max());
        QCOMPARE(m->decPlaces(kPressure), 17);
        // The lower end is checked as well: a huge negative offset ends at 0 places.
        m->overrideDecimalPlaces(103, std::numeric_limits<int>::min());
        QCOMPARE(m->decPlaces(kPressure), 0);
    }

    void unitOverridesAndConversionBothWays()
    {
        // Coolant to °F (converts), pressure to °C (no conversion from kPa).
        auto m = loaded({"INSERT INTO units_override VALUES (101, 3)", "INSERT INTO units_override VALUES (103, 2)"});
        const ChannelDefinition* t = m->findChannel(KorvanId(kTemp));
        QCOMPARE(t->units, QStringLiteral("°F"));
        // An override changes the shown unit, while the base unit stays that of the database so
        // that raw values keep their meaning.
        QCOMPARE(t->baseUnitsId, 2u);
        // One place from the database and one more for °F.
        QCOMPARE(t->decPlaces, 2);
        // Uses the factor 1.8 and the offset 32: 100 * 1.8 + 32 = 212. The next check goes back
        // from 212 to 100.
        QCOMPARE(m->value(kTemp, 100), 212.0);
        QCOMPARE(m->rawValue(kTemp, 212), 100.0);
        QCOMPARE(m->displayUnitConversion(KorvanId(kTemp))->multiplier, 1.8);
        // An override the database unit does not convert to is ignored on load.
        QCOMPARE(m->units(kPressure), QStringLiteral("kPa"));
        QCOMPARE(m->value(kPressure, 5), 5.0);
        QVERIFY(!m->displayUnitConversion(KorvanId(kPressure)));
    }

    void rawValueNeedsTheStoredReversePair()
    {
        auto m = loaded({"INSERT INTO units_override VALUES (103, 5)"});
        QCOMPARE(m->units(kPressure), QStringLiteral("bar"));
        // Showing bar instead of kPa adds two places to the database's 2, so that small numbers
        // such as 2.5 keep their detail.
        QCOMPARE(m->decPlaces(kPressure), 4);
        QCOMPARE(m->value(kPressure, 250), 2.5);
        // The way back is not worked out by inverting kPa to bar. It needs its own conversion row,
        // and without one the number returns unchanged.
        QCOMPARE(m->rawValue(kPressure, 2.5), 2.5); // no bar -> kPa row
    }

    void lowpassOverride_data()
    {
        QTest::addColumn<QString>("override");
        QTest::addColumn<double>("hz");
        QTest::newRow("none") << QString() << 10.0;
        QTest::newRow("5 Hz") << "INSERT INTO lowpass_filter_override VALUES (101, 5)" << 5.0;
        // A stored 0 does not switch the filter off; the 10 Hz of the database stays in force.
        QTest::newRow("0 counts as none on load") << "INSERT INTO lowpass_filter_override VALUES (101, 0)" << 10.0;
    }

    void lowpassOverride()
    {
        QFETCH(QString, override);
        QFETCH(double, hz);
        // "SELECT 1" changes nothing but makes the list non-empty, so loaded() writes the
        // preference tables without an override. An empty list would leave the file out.
        auto m = loaded(override.isEmpty() ? QStringList{"SELECT 1"} : QStringList{override});
        QCOMPARE(m->lowpassFilterHz(KorvanId(kTemp)), hz);
        // The constant must follow the frequency in force: 5 Hz gives about 0.0318 s, twice that
        // of 10 Hz.
        QVERIFY(qAbs(m->lowpassTimeConstant(KorvanId(kTemp)) - 1.0 / (6.283185307179586 * hz)) < 1e-12);
    }

    void exportFlagsComeFromThePreferences()
    {
        auto m = loaded({QStringLiteral("INSERT INTO export_enabled VALUES (%1)").arg(kWheel1)});
        // Both wheels share base 145, so this shows that the flag belongs to one instance and not
        // to the base id.
        QVERIFY(m->exportEnabled(kWheel1));
        QVERIFY(!m->exportEnabled(kWheel0));
    }

    void variableNameLookup()
    {
        auto m = loaded();
        QCOMPARE(m->findChannelIdByVariableName("OilPressure"), kPressure);
        // The lookup is case-sensitive, and 0 stands for not found.
        QCOMPARE(m->findChannelIdByVariableName("oilpressure"), 0u);
        QCOMPARE(m->findChannelIdByVariableName(""), 0u); // kWheel1 has an empty one
    }

    void fixedEnumerations()
    {
        QStringList db = tinyDatabase();
        // Four rows cover the forms: a padded name with plain text values, an unnamed one with
        // JSON values, one with id 0, and one whose definition is blank.
        db << "INSERT INTO enums VALUES (7, ' Gear ', '0=N;1=First')"
           << R"(INSERT INTO enums VALUES (8, '', '[{"value":1,"name":"One","shortName":"1"}]'))"
           << "INSERT INTO enums VALUES (0, 'Zero', '0=a')"
           << "INSERT INTO enums VALUES (9, 'Empty', '  ')";
        QVERIFY(writeSqliteFile(m_channels, db));
        auto m = makeManager();
        m->loadFixedChannelsFromDatabaseFile();
        QCOMPARE(m->enumName(7), QStringLiteral("Gear"));
        // An enumeration without a name gets one from its id. Number 9 below reads "Unknown Enum"
        // because its blank definition was not loaded.
        QCOMPARE(m->enumName(8), QStringLiteral("Enum 8"));
        QCOMPARE(m->enumName(9), QStringLiteral("Unknown Enum: 9"));
        const EnumListModel* model = m->fixedEnums();
        // Enumerations 7 and 8 remain; id 0 and the blank definition are left out.
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->index(1).data(EnumListModel::ValuesRole).toList().first().toMap().value("shortName"),
                 QVariant("1"));
    }

    void translations()
    {
        QStringList db = tinyChannelSchema();
        // "WHERE 0" matches nothing, so the new table takes over the columns of base without its
        // rows.
        db << "CREATE TABLE tr AS SELECT * FROM base WHERE 0"
           << "ALTER TABLE tr ADD COLUMN language_code TEXT";
        for (const TinyChannel& c : tinyChannels())
            db << tinyChannelInsert(c);
        // Access level 3, unlike the 2 of the row in base, shows later which table the definition
        // was read from.
        TinyChannel en{kTemp, "Coolant", 2, 1, 0, false, {}, {}, 3};
        TinyChannel de = en;
        de.name = "Kühlmittel";
        // Both copies are inserted without a language, and the UPDATE then tells them apart by
        // name: "Coolant" becomes en and the other de.
        db << tinyChannelInsert(en, true, "tr") << tinyChannelInsert(de, true, "tr")
           << "UPDATE tr SET language_code = CASE name WHEN 'Coolant' THEN 'en' ELSE 'de' END"
           << "CREATE VIEW base_tr AS SELECT * FROM tr";
        QVERIFY(writeSqliteFile(m_channels, db));

        auto m = makeManager();
        m->loadFixedChannelsFromDatabaseFile();
        // Seven channels stand in base, but the translated view takes precedence. It has one
        // English row, and "NO CHANNEL" makes two.
        QCOMPARE(m->fixedChannelsAndEvents()->rowCount(), 2);
        QCOMPARE(m->name(kTemp), QStringLiteral("Coolant"));
        QCOMPARE(m->accessLevel(kTemp), AccessLevel::Level::Developer);

        QSignalSpy ready(m.get(), &ChannelManager::readyChanged);
        m->setLanguage("en_US");
        // "en_US" picks the language already in use, so nothing is reloaded.
        QCOMPARE(ready.size(), 0);
        m->setLanguage("de_DE");
        // One signal for ready turning false and one for it turning true again.
        QCOMPARE(ready.size(), 2);
        QCOMPARE(m->name(kTemp), QStringLiteral("Kühlmittel"));
        m->setLanguage("ja_JP");
        // Japanese is accepted as a language but has no rows here. The catalogue shrinks to "NO
        // CHANNEL" and does not fall back to English.
        QCOMPARE(m->fixedChannelsAndEvents()->rowCount(), 1);
        QCOMPARE(m->name(0), QStringLiteral("NO CHANNEL"));
    }

    void pickLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        QTest::newRow("de_DE") << "de_DE"
                               << "de";
        // Portuguese is not among the supported languages, so English is used.
        QTest::newRow("pt_BR") << "pt_BR"
                               << "en";
        QTest::newRow("ja_JP") << "ja_JP"
                               << "ja";
        // The capital "EN" does not count as English, so "es" is found.
        QTest::newRow("case-sensitive: es_EN") << "es_EN"
                                               << "es";
        // The code is matched anywhere in the locale, not just at its start. English is tried
        // first and therefore wins over the leading "es".
        QTest::newRow("en tested first") << "es_en"
                                         << "en";
        QTest::newRow("zh_CN") << "zh_CN"
                               << "zh";
        QTest::newRow("C") << "C"
                           << "en";
    }

    void pickLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        QCOMPARE(ChannelManager::pickLanguage(locale), language);
    }

    void readySignalsAndPropertiesSignal()
    {
        QVERIFY(writeSqliteFile(m_channels, tinyDatabase()));
        auto m = makeManager();
        // The spies are attached before the first load, so the counts below cover both loads from
        // the start.
        QSignalSpy ready(m.get(), &ChannelManager::readyChanged);
        QSignalSpy properties(m.get(), &ChannelManagerCommon::channelPropertiesChanged);
        QSignalSpy reset(m->fixedChannelsAndEvents(), &QAbstractItemModel::modelReset);
        m->loadFixedChannelsFromDatabaseFile();
        m->loadFixedChannelsFromDatabaseFile();
        QCOMPARE(ready.size(), 3); // true, false, true
        QCOMPARE(ready.last().first().toBool(), true);
        // Each load announces new properties once and resets the list model once, whereas the
        // ready state also passes through false on the second load.
        QCOMPARE(properties.size(), 2);
        QCOMPARE(reset.size(), 2);
    }

    void failedSetup_data()
    {
        QTest::addColumn<bool>("channelsPresent");
        QTest::addColumn<QByteArray>("prefsBytes");
        QTest::newRow("no channel database") << false << QByteArray();
        // Filled with the letter x, the file lacks the SQLite header and cannot be opened as a
        // database.
        QTest::newRow("damaged preference database") << true << QByteArray(4096, 'x');
    }

    void failedSetup()
    {
        QFETCH(bool, channelsPresent);
        QFETCH(QByteArray, prefsBytes);
        if (channelsPresent)
            QVERIFY(writeSqliteFile(m_channels, tinyDatabase()));
        if (!prefsBytes.isEmpty()) {
            QFile f(m_prefs);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(prefsBytes);
        }
        auto m = makeManager();
        QSignalSpy errors(m.get(), &ChannelManager::userErrorMessage);
        m->loadFixedChannelsFromDatabaseFile();
        // The second load has to report the error again, so a failure is not remembered and
        // silenced.
        m->loadFixedChannelsFromDatabaseFile();
        QCOMPARE(errors.size(), 2);
        QCOMPARE(
            errors.first().first().toString(),
            QStringLiteral("Unable to load channels. Please try writing to a device, reading back and then saving."));
        QVERIFY(!m->ready());
        // Nothing is created in place of a missing channel database, and a
        // damaged preference file is left as it was.
        QCOMPARE(QFile::exists(m_channels), channelsPresent);
        if (!prefsBytes.isEmpty())
            QCOMPARE(fileBytes(m_prefs), prefsBytes);
    }

    void unreadableChannelsAreReportedAndKeepTheCatalogue()
    {
        auto m = loaded();
        // This is a readable SQLite file without the tables a catalogue needs, so opening works
        // and reading the channels fails.
        QVERIFY(writeSqliteFile(m_channels, {"CREATE TABLE unrelated (x)"}));
        QSignalSpy errors(m.get(), &ChannelManager::userErrorMessage);
        m->loadFixedChannelsFromDatabaseFile();
        QCOMPARE(errors.size(), 1);
        QVERIFY(!m->ready());
        // The definitions already in memory stay usable although ready() is now false.
        QCOMPARE(m->name(kTemp), QStringLiteral("Coolant"));
    }

    void replacingTheChannelDatabase()
    {
        auto m = loaded();
        // Kept to prove below that refused data leaves the file on disk as it was, byte for byte.
        const QByteArray old = fileBytes(m_channels);
        QSignalSpy errors(m.get(), &ChannelManager::userErrorMessage);

        // Not SQLite, then SQLite without the channel view: both refused.
        m->loadFixedChannelsFromDatabaseData(QByteArray("definitely not a database"));
        const QString other = m_dir->filePath("other.db");
        QVERIFY(writeSqliteFile(other, {"CREATE TABLE units (id, symbol)"}));
        m->loadFixedChannelsFromDatabaseData(fileBytes(other));
        QCOMPARE(errors.size(), 2);
        QCOMPARE(fileBytes(m_channels), old);
        // The refused data must not leave a ".new" file beside the database.
        QVERIFY(!QFile::exists(m_channels + ".new"));
        QCOMPARE(m->name(kTemp), QStringLiteral("Coolant"));

        QStringList replacement = tinyChannelSchema();
        replacement << tinyChannelInsert({kTemp, "Replaced", 2});
        QVERIFY(writeSqliteFile(other, replacement));
        m->loadFixedChannelsFromDatabaseData(fileBytes(other));
        QVERIFY(m->ready());
        QCOMPARE(m->name(kTemp), QStringLiteral("Replaced"));
        // The replaced channel and "NO CHANNEL": the new data takes the place of the old list and
        // is not merged into it.
        QCOMPARE(m->fixedChannelsAndEvents()->rowCount(), 2);
    }

    void preferenceBytesAndFiles()
    {
        auto m = loaded({"INSERT INTO units_override VALUES (101, 3)"});
        const QByteArray prefs = m->getPreferencesDatabaseAsBytes();
        QVERIFY(prefs.startsWith("SQLite format 3"));
        const QUrl saved = QUrl::fromLocalFile(m_dir->filePath("saved-prefs.db"));
        // Saved while the °F override is in force, so that reading the file back later has a
        // visible effect.
        m->writePreferencesToFile(saved);

        QSignalSpy errors(m.get(), &ChannelManager::userErrorMessage);
        // A hundred zero bytes are no SQLite file. One error is expected, and the stored
        // preferences stay the same.
        m->setPreferencesDatabaseFromBytes(QByteArray(100, '\0'));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(m->getPreferencesDatabaseAsBytes(), prefs);
        QVERIFY(m->ready());

        // Preferences without the override become those of the file read back.
        QVERIFY(writeSqliteFile(m_dir->filePath("plain.db"), prefsTables()));
        m->loadPreferencesFromDatabaseData(fileBytes(m_dir->filePath("plain.db")));
        QCOMPARE(m->units(kTemp), QStringLiteral("°C"));
        m->readPreferencesFromFile(saved);
        QCOMPARE(m->units(kTemp), QStringLiteral("°F"));
        // Still the single error from the refused bytes, so the two valid loads reported none.
        QCOMPARE(errors.size(), 1);
    }

    void freeSqlQuery()
    {
        auto m = loaded();
        QSignalSpy changed(m.get(), &ChannelManager::sqlErrorChanged);
        m->sqlQuery("SELECT name FROM base ORDER BY qualified_id");
        QCOMPARE(m->sqlError(), QStringLiteral("OK"));
        // The query sees the table itself, so there is no "NO CHANNEL" row on top of the seven.
        QCOMPARE(m->queryResult()->rowCount(), tinyChannels().size());
        m->sqlQuery("SELECT name FROM base");
        // The second query succeeds as well. The text stays "OK", so the signal is not sent again.
        QCOMPARE(changed.size(), 1);
        m->sqlQuery("SELEC nonsense");
        QVERIFY(m->sqlError() != QStringLiteral("OK") && !m->sqlError().isEmpty());
        QCOMPARE(changed.size(), 2);
        // The connection keeps working after a query result.
        m->loadFixedChannelsFromDatabaseFile();
        QVERIFY(m->ready());
    }

    void fromQmlContext()
    {
        // The catalogue and the plain object are declared before the engine and so outlive the
        // context that points to them.
        auto m = loaded();
        QObject plain;
        // An object that was not created by QML has no context, and the lookup gives null for it
        // just as for a null pointer.
        QCOMPARE(ChannelManager::fromQmlContext(&plain), nullptr);
        QCOMPARE(ChannelManager::fromQmlContext(nullptr), nullptr);

        QQmlEngine engine;
        engine.rootContext()->setContextProperty("channelManager", m.get());
        QQmlComponent component(&engine);
        component.setData("import QtQml\nQtObject { property var child: QtObject {} }", QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY(root);
        QCOMPARE(ChannelManager::fromQmlContext(root.get()), m.get());
        // A nested object finds the manager too, through the context it was created in.
        QCOMPARE(ChannelManager::fromQmlContext(root->property("child").value<QObject*>()), m.get());
        // Makes sure the child really exists, so the lookup above was not made on a null pointer.
        QCOMPARE(root->property("child").value<QObject*>() != nullptr, true);

        // A context property with the right name but another type must give null and not a wrongly
        // cast pointer.
        engine.rootContext()->setContextProperty("channelManager", &plain);
        QCOMPARE(ChannelManager::fromQmlContext(root.get()), nullptr);
    }

    void shippedDatabase_data()
    {
        QTest::addColumn<quint32>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("units");
        QTest::newRow("engine speed") << 16777316u << "Engine Speed"
                                      << "rpm";
        QTest::newRow("GPS latitude") << 16779828u << "GPS Latitude"
                                      << "°";
        QTest::newRow("GPS longitude") << 16779829u << "GPS Longitude"
                                       << "°";
        QTest::newRow("drive speed") << 16777360u << "Drive Speed"
                                     << "km/h";
        QTest::newRow("steering wheel angle") << 16779008u << "Steering Wheel Angle"
                                              << "°";
        // The only listed id with a non-zero instance: 16777216 + 65536 + 107 = 16842859.
        QTest::newRow("pedal position 1") << 16842859u << "Pedal Position Sensor 1"
                                          << "%";
        QTest::newRow("front brake pressure") << 16777357u << "Brake Pressure Front"
                                              << "kPa";
        QTest::newRow("gear") << 16777328u << "Gear"
                              << "";
        QTest::newRow("engine power") << 16777425u << "Engine Power"
                                      << "kW";
        QTest::newRow("engine torque") << 16777416u << "Engine Torque"
                                       << "N·m";
        QTest::newRow("lateral g") << 16777377u << "G Force Lateral"
                                   << "g";
        QTest::newRow("longitudinal g") << 16777378u << "G Force Longitudinal"
                                        << "g";
        QTest::newRow("event none") << 553648130u << "None"
                                    << "";
    }

    void shippedDatabase()
    {
        QFETCH(quint32, id);
        QFETCH(QString, name);
        QFETCH(QString, units);
        // The copy goes to the path the manager will open, so the shipped file itself is not
        // opened by the test.
        QVERIFY(QFile::copy(VIRELOOP_CHANNELS_DB, m_channels));
        auto m = makeManager();
        m->loadFixedChannelsFromDatabaseFile();
        QVERIFY(m->ready());
        // Lower bounds instead of exact counts, so channels and enumerations can be added to the
        // shipped data without breaking the test.
        QVERIFY(m->fixedChannelsAndEvents()->rowCount() > 200);
        QVERIFY(m->fixedEnums()->rowCount() >= 10);
        QCOMPARE(m->name(id), name);
        QCOMPARE(m->units(id), units);
        // Gear values are shown through an enumeration, where 0 reads "Neutral".
        QCOMPARE(m->displayValue(16777328u, 0), QStringLiteral("Neutral"));
        // Switching the language reloads the catalogue, and the same ids must then give the German
        // names.
        m->setLanguage("de");
        QCOMPARE(m->name(16777316u), QStringLiteral("Motordrehzahl"));
        QCOMPARE(m->name(16779828u), QStringLiteral("GPS-Breitengrad"));
    }
};

VIRELOOP_TEST_MAIN_CORE(TestChannelManager)
#include "tst_channelmanager.moc"
