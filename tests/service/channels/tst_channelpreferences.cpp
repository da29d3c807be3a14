/*
 * Runs a ChannelCatalogue over small SQLite files and checks what each preference change does to
 * the stored rows, the emitted signals and the displayed values. For each test, init() writes a
 * channel database into a fresh temporary directory; loaded() then writes the preference tables
 * and gives back a catalogue that has read both files. SignalLog is attached after loading and
 * turns signals into short strings, so their order can be compared as one list. The stored side is
 * read past the catalogue, with storedRows() or as raw file bytes. Further tests cover refused
 * changes, a closed connection, a round trip through a saved file and damaged preference files.
 */
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "TestEnvironment.h"
#include "TinyChannelDatabase.h"
#include "presenter/channels/ChannelCatalogue.h"
#include "presenter/channels/ChannelListModel.h"
#include "service/channels/ChannelManager.h"

using namespace vireloop::test;

namespace {

constexpr quint32 kVersion = 1u << 24;
constexpr quint32 kTemp = kVersion | 101; // °C, 1 place, 10 Hz, two instances
// Has the base id 101 of kTemp but index 1, so shortId() prints 101 for the front and 101.1 for
// this one. Preferences kept by base id reach both records; those kept by full id reach one.
constexpr quint32 kTempRear = kVersion | (1u << 16) | 101;
constexpr quint32 kPressure = kVersion | 103; // kPa, 2 places, 4 Hz
constexpr quint32 kPlain = kVersion | 112; // no unit
// Bit 29 is part of neither the base id nor the index, so this id appears in the log as plain 2.
constexpr quint32 kLap = kVersion | (1u << 29) | 2; // event

// The rows go in as front coolant, rear coolant, pressure, switch, lap, and the expected signal
// lists name the records in this same order. The unit ids used here are 2 for °C and 4 for kPa;
// the tests convert to 3, which is °F.
QStringList tinyDatabase()
{
    QStringList db = tinyChannelSchema();
    db << tinyChannelInsert({.qualifiedId = kTemp, .name = "Coolant", .unitsId = 2, .decPlaces = 1, .lowpassHz = 10})
       << tinyChannelInsert(
              {.qualifiedId = kTempRear, .name = "Coolant Rear", .unitsId = 2, .decPlaces = 1, .lowpassHz = 10})
       << tinyChannelInsert(
              {.qualifiedId = kPressure, .name = "Oil Pressure", .unitsId = 4, .decPlaces = 2, .lowpassHz = 4})
       << tinyChannelInsert({.qualifiedId = kPlain, .name = "Switch"})
       << tinyChannelInsert({.qualifiedId = kLap, .name = "Lap", .isEvent = true});
    return db;
}

// The three override tables are keyed by base id, so one row serves every instance of a channel.
// export_enabled is keyed by the full id and has no value column: a row being there is the flag.
// Decimal places are kept as an offset to the places of the database, not as a count.
QStringList prefsTables()
{
    return {
        "CREATE TABLE units_override (channel_base_id INTEGER PRIMARY KEY NOT NULL, units_id INTEGER NOT NULL)",
        "CREATE TABLE lowpass_filter_override (channel_base_id INTEGER PRIMARY KEY NOT NULL, lowpass_frequency_hz "
        "REAL NOT NULL)",
        "CREATE TABLE decimal_places_override (channel_base_id INTEGER PRIMARY KEY NOT NULL, dec_places_offset "
        "INTEGER NOT NULL)",
        "CREATE TABLE export_enabled (channel_id INTEGER PRIMARY KEY NOT NULL)",
    };
}

// A file that cannot be opened gives the same empty array as an empty file. The callers compare
// whole contents, so any changed byte in the file counts as a write.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "101.1" for base 101, index 1.
QString shortId(quint32 id)
{
    const KorvanId k(id);
    return k.index() ? QStringLiteral("%1.%2").arg(k.baseId()).arg(k.index()) : QString::number(k.baseId());
}

// Every signal of the catalogue and of its fixed list in the order of emission.
class SignalLog : public QObject
{
public:
    // The model pointer is taken once, so the log follows the fixed list that exists at
    // construction. Signals emitted before that, such as those of the first load, are not in the
    // log.
    explicit SignalLog(ChannelCatalogue& m)
    {
        auto* model = m.fixedChannelsAndEvents();
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this, model](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                    // 256 is the value of Qt::UserRole; the model gives the raw channel id under
                    // it.
                    QString entry = QStringLiteral("data ") + shortId(from.data(256).toUInt());
                    // An empty role list means that all roles may have changed. A range over
                    // several cells, a list of roles or another column than 0 marks the entry, and
                    // the comparison with the plain "data 101" then fails.
                    if (from != to || !roles.isEmpty() || from.column() != 0)
                        entry += QStringLiteral(" (not one whole row)");
                    Q_UNUSED(model);
                    entries << entry;
                });
        // Makes one slot for each kind of signal. The captured pointer stays valid for as long as
        // the connection, because the callers pass string literals.
        const auto log = [this](const char* what) {
            return [this, what](KorvanId id) { entries << QString::fromLatin1(what) + shortId(id.raw()); };
        };
        connect(&m, &ChannelManagerCommon::channelUnitsChanged, this, log("units "));
        connect(&m, &ChannelManagerCommon::channelDecimalPlacesChanged, this, log("places "));
        connect(&m, &ChannelManagerCommon::channelLowpassFilterChanged, this, log("lowpass "));
        connect(&m, &ChannelManagerCommon::channelExportedChanged, this, log("exported "));
        // The slot takes no arguments, so this entry carries no id. The expected lists have it
        // straight after the "exported" entry.
        connect(&m, &ChannelManagerCommon::channelPropertiesChanged, this, [this] { entries << "properties"; });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { entries << "reset"; });
    }
    QStringList entries;
};

// The data table carries these as int, and changeOperations() casts them back to pick the call. A
// new value needs a row in the data function and a case in the switch.
enum Operation {
    OverrideChannelUnit,
    OverrideUnit,
    OverrideDecimalPlaces,
    ResetDecimalPlaces,
    OverrideLowpass,
    OverrideLowpassZero,
    ClearLowpass,
    ResetAllFilters,
    EnableExport,
    DisableExport,
};

} // namespace

// Qt Test runs the private slots as tests, apart from init() and the _data functions, which
// prepare them. The helpers stand above the slots section and are not run as tests.
class TstChannelPreferences : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Both paths lie inside m_dir and are good only until the next init() replaces the directory.
    QString m_channels;
    QString m_prefs;

    // Writes the preference file with the given extra statements, then sets both paths and loads.
    // The paths must be set before the load, which reads from them. A second call within a test
    // writes m_prefs anew.
    std::unique_ptr<ChannelCatalogue> loaded(const QStringList& prefs = {})
    {
        // QVERIFY returns from the enclosing function without a value, which does not compile in a
        // function returning a pointer. The lambda takes that return; a failure is recorded, but
        // loaded() itself runs on.
        [&] { QVERIFY(writeSqliteFile(m_prefs, prefsTables() + prefs)); }();
        auto m = std::make_unique<ChannelCatalogue>();
        m->setChannelsDatabaseFilePath(m_channels);
        m->setPreferencesDatabaseFilePath(m_prefs);
        m->loadFixedChannelsFromDatabaseFile();
        [&] { QVERIFY(m->ready()); }();
        return m;
    }

    // The rows of a preference table, read on a connection of its own.
    QStringList storedRows(const QString& table)
    {
        // One string for each row, its columns joined by a bar and sorted by the key: unit 3 for
        // base id 101 reads "101|3".
        QStringList rows;
        {
            // The inner block ends the life of the query and the database handle before
            // removeDatabase(), since Qt warns about a connection still in use when handles to it
            // remain.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "prefs-reader");
            db.setDatabaseName(m_prefs);
            db.open();
            QSqlQuery query(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table), db);
            while (query.next()) {
                QStringList values;
                for (int i = 0; i < query.record().count(); ++i)
                    values << query.value(i).toString();
                rows << values.join('|');
            }
        }
        QSqlDatabase::removeDatabase("prefs-reader");
        return rows;
    }

    // The preferences of one record, as "°F (3) 2+1 places, 10 Hz".
    static QString summary(ChannelCatalogue& m, quint32 id)
    {
        // The record is looked up on each call, so the text shows the state after the latest
        // change or reload.
        const ChannelDefinition* c = m.findChannel(KorvanId(id));
        if (!c)
            return "none";
        // Database places and offset are printed apart: °C with one place and an offset of 2 reads
        // "1+2 places", although 3 are shown. The frequency is the effective one, not the stored
        // override.
        return QStringLiteral("%1 (%2) %3+%4 places, %5 Hz")
            .arg(c->units)
            .arg(c->unitsId)
            .arg(c->decPlaces)
            .arg(c->decPlacesOffset)
            .arg(c->effectiveLowpassFrequencyHz);
    }

    // Both coolant records, which share their base id's preferences, and
    // the export flags of their full ids.
    static QString summary(ChannelCatalogue& m)
    {
        const QString front = summary(m, kTemp);
        const QString rear = summary(m, kTempRear);
        // Equal texts are given once, different ones joined by a slash. An expected text without a
        // slash therefore also checks that both instances got the same preferences.
        QString s = front == rear ? front : front + " / " + rear;
        if (m.exportEnabled(kTemp))
            s += ", front exported";
        if (m.exportEnabled(kTempRear))
            s += ", rear exported";
        return s;
    }

private slots:
    // Qt Test calls this before each test and each data row, so no row sees the files of another.
    // Replacing m_dir deletes the former directory. The preference file is not made here but in
    // loaded().
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_channels = m_dir->filePath("channels.db");
        m_prefs = m_dir->filePath("prefs.db");
        QVERIFY(writeSqliteFile(m_channels, tinyDatabase()));
    }

    // Each row gives the statements run before loading, the operation, the table to read with its
    // expected rows, the summary of both coolant records, the signals in order and the text for
    // 100 °C.
    void changeOperations_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("coolant"); // both instances
        QTest::addColumn<QStringList>("signalOrder");
        QTest::addColumn<QString>("shown"); // the display text of 100 (°C) afterwards

        // For each instance the row notification comes before the signal, front before rear:
        // both("units") gives data 101, units 101, data 101.1, units 101.1.
        const auto both = [](const QString& signal) {
            return QStringList{"data 101", signal + " 101", "data 101.1", signal + " 101.1"};
        };
        // For a write that leaves the effective value as it was: the rows are refreshed, but no
        // preference signal follows.
        const QStringList dataOnly{"data 101", "data 101.1"};
        // Export belongs to the full id, so only the rear instance is named, and no row
        // notification is expected.
        const QStringList exported = {"exported 101.1", "properties"};

        // 100 °C is 212 °F. The conversion raises the places from 1 to 2 with the offset still 0,
        // hence "212.00".
        QTest::newRow("unit of one channel, °C to °F: one more place")
            << QStringList() << int(OverrideChannelUnit) << "units_override" << QStringList{"101|3"}
            << "°F (3) 2+0 places, 10 Hz" << both("units") << "212.00";
        // Only base id 101 is in °C here, so the bulk change stores the same single row as the
        // change of one channel.
        QTest::newRow("bulk unit change °C to °F")
            << QStringList() << int(OverrideUnit) << "units_override" << QStringList{"101|3"}
            << "°F (3) 2+0 places, 10 Hz" << both("units") << "212.00";
        // The caller passes the wanted count 3; less the one place of the database, 2 is stored.
        QTest::newRow("decimal places 3 stores offset 2")
            << QStringList() << int(OverrideDecimalPlaces) << "decimal_places_override" << QStringList{"101|2"}
            << "°C (2) 1+2 places, 10 Hz" << both("places") << "100.000";
        QTest::newRow("decimal places reset")
            << QStringList{"INSERT INTO decimal_places_override VALUES (101, 2)"} << int(ResetDecimalPlaces)
            << "decimal_places_override" << QStringList() << "°C (2) 1+0 places, 10 Hz" << both("places") << "100.0";
        QTest::newRow("low-pass 2.5 Hz") << QStringList() << int(OverrideLowpass) << "lowpass_filter_override"
                                         << QStringList{"101|2.5"} << "°C (2) 1+0 places, 2.5 Hz" << both("lowpass")
                                         << "100.0";
        // The zero is stored as a row, yet the effective frequency stays at 10 Hz as before. That
        // is why rows are announced without a low-pass signal.
        QTest::newRow("low-pass 0 means the database frequency, as after a restart")
            << QStringList() << int(OverrideLowpassZero) << "lowpass_filter_override" << QStringList{"101|0"}
            << "°C (2) 1+0 places, 10 Hz" << dataOnly << "100.0";
        QTest::newRow("low-pass cleared")
            << QStringList{"INSERT INTO lowpass_filter_override VALUES (101, 5)"} << int(ClearLowpass)
            << "lowpass_filter_override" << QStringList() << "°C (2) 1+0 places, 10 Hz" << both("lowpass") << "100.0";
        // Base ids 101 and 103 return from 5 and 1 Hz to their 10 and 4 Hz and so signal the
        // change. Switch and lap had no override and only get their rows refreshed.
        QTest::newRow("every filter reset: every channel row, signals where one changed")
            << QStringList{"INSERT INTO lowpass_filter_override VALUES (101, 5)",
                           "INSERT INTO lowpass_filter_override VALUES (103, 1)"}
            << int(ResetAllFilters) << "lowpass_filter_override" << QStringList() << "°C (2) 1+0 places, 10 Hz"
            << (both("lowpass") + QStringList{"data 103", "lowpass 103", "data 112", "data 2"}) << "100.0";
        // The stored key is the whole id, 16842853 for the rear coolant, and not the base id 101
        // as in the other tables.
        QTest::newRow("export enabled, full id")
            << QStringList() << int(EnableExport) << "export_enabled" << QStringList{QString::number(kTempRear)}
            << "°C (2) 1+0 places, 10 Hz, rear exported" << exported << "100.0";
        QTest::newRow("export disabled")
            << QStringList{QStringLiteral("INSERT INTO export_enabled VALUES (%1)").arg(kTempRear)}
            << int(DisableExport) << "export_enabled" << QStringList() << "°C (2) 1+0 places, 10 Hz" << exported
            << "100.0";
    }

    void changeOperations()
    {
        QFETCH(QStringList, before);
        QFETCH(int, operation);
        QFETCH(QString, table);
        QFETCH(QStringList, stored);
        QFETCH(QString, coolant);
        QFETCH(QStringList, signalOrder);
        QFETCH(QString, shown);

        auto m = loaded(before);
        SignalLog log(*m);
        switch (Operation(operation)) {
        case OverrideChannelUnit: m->overrideChannelUnit(101, "°F"); break;
        case OverrideUnit: m->overrideUnit("°C", "°F"); break;
        case OverrideDecimalPlaces: m->overrideDecimalPlaces(101, 3); break;
        case ResetDecimalPlaces: m->resetDecimalPlaces(101); break;
        case OverrideLowpass: m->overrideLowpassFilterHz(101, 2.5); break;
        case OverrideLowpassZero: m->overrideLowpassFilterHz(101, 0); break;
        case ClearLowpass: m->clearLowpassFilterHz(101); break;
        case ResetAllFilters: m->resetAllFilters(); break;
        case EnableExport: m->setExportEnabled(kTempRear, true); break;
        case DisableExport: m->setExportEnabled(kTempRear, false); break;
        }

        QCOMPARE(storedRows(table), stored);
        QCOMPARE(log.entries, signalOrder);
        QCOMPARE(m->displayValue(kTemp, 100.0), shown);
        QCOMPARE(summary(*m), coolant);
        // The live chain reads the time constant of the refreshed record.
        const double hz = m->lowpassFilterHz(KorvanId(kTemp));
        // The time constant is 1 / (2πf): about 0.0159 s at 10 Hz and 0.0637 s at 2.5 Hz. QCOMPARE
        // compares doubles with a small tolerance.
        QCOMPARE(m->lowpassTimeConstant(KorvanId(kTemp)), 1.0 / (2.0 * M_PI * hz));

        // The next start shows the same.
        m->loadFixedChannelsFromDatabaseFile();
        // After the reload the records are built again from the files, so a change that was made
        // only in memory would fail here.
        QCOMPARE(summary(*m), coolant);
        QCOMPARE(m->displayValue(kTemp, 100.0), shown);
    }

    void unitsOverrideRules()
    {
        auto m = loaded();
        SignalLog log(*m);
        // kPa converts to bar only: °C is refused, and so is a unit no table has.
        m->overrideChannelUnit(103, "°C");
        m->overrideChannelUnit(101, "furlong");
        m->overrideUnit("kPa", "°F");
        // All three refusals are checked together: no row was written and no signal was sent, not
        // even a row notification.
        QCOMPARE(storedRows("units_override"), QStringList());
        QCOMPARE(log.entries, QStringList());
        QCOMPARE(m->units(kPressure), QStringLiteral("kPa"));

        // The database unit itself is stored and shows as without override.
        m->overrideChannelUnit(101, "°C");
        QCOMPARE(storedRows("units_override"), QStringList{"101|2"});
        QCOMPARE(summary(*m, kTemp), QStringLiteral("°C (2) 1+0 places, 10 Hz"));
        // The unit shown is the same, but the override went from none to 2, and that counts as a
        // change for the signal.
        QCOMPARE(log.entries, (QStringList{"data 101", "units 101", "data 101.1", "units 101.1"}));
        m->loadFixedChannelsFromDatabaseFile();
        QCOMPARE(summary(*m, kTemp), QStringLiteral("°C (2) 1+0 places, 10 Hz"));

        // The same unit again changes no override: rows, but no unit signal.
        log.entries.clear();
        m->overrideChannelUnit(101, "°C");
        QCOMPARE(log.entries, (QStringList{"data 101", "data 101.1"}));
    }

    // The offset is kept while the unit changes. Pressure has 2 places, so asking for 4 stores 2;
    // bar brings 2 more, which makes 6. 250 kPa is 2.5 bar and shows as 2.500000.
    void decimalPlacesFollowTheUnit()
    {
        auto m = loaded();
        m->overrideDecimalPlaces(103, 4);
        QCOMPARE(storedRows("decimal_places_override"), QStringList{"103|2"});
        QCOMPARE(m->decPlaces(kPressure), 4);
        m->overrideChannelUnit(103, "bar"); // precision +2
        QCOMPARE(m->decPlaces(kPressure), 6);
        QCOMPARE(m->displayValue(kPressure, 250.0), QStringLiteral("2.500000"));
    }

    void exportTwiceKeepsOneRow()
    {
        auto m = loaded();
        SignalLog log(*m);
        m->setExportEnabled(kTemp, true);
        m->setExportEnabled(kTemp, true);
        QCOMPARE(storedRows("export_enabled"), QStringList{QString::number(kTemp)});
        // The second call changes nothing in the table but still sends both signals.
        QCOMPARE(log.entries, (QStringList{"exported 101", "properties", "exported 101", "properties"}));
        QVERIFY(m->exportEnabled(kTemp));
        QVERIFY(!m->exportEnabled(kTempRear));
    }

    void nothingChangesWhileTheConnectionIsClosed()
    {
        auto m = loaded();
        // Without the channel database the reload cannot succeed, which leaves the catalogue not
        // ready while its earlier records can still be found.
        QVERIFY(QFile::remove(m_channels));
        m->loadFixedChannelsFromDatabaseFile(); // the setup fails
        QVERIFY(!m->ready());
        // Taken after the failed load, so that the comparison below covers the setters alone.
        const QByteArray prefs = fileBytes(m_prefs);
        SignalLog log(*m);
        m->overrideChannelUnit(101, "°F");
        m->overrideUnit("°C", "°F");
        m->overrideDecimalPlaces(101, 3);
        m->resetDecimalPlaces(101);
        m->overrideLowpassFilterHz(101, 1);
        m->clearLowpassFilterHz(101);
        m->resetAllFilters();
        m->setExportEnabled(kTemp, true);
        QCOMPARE(log.entries, QStringList());
        QCOMPARE(fileBytes(m_prefs), prefs);
        // The record still has its database values, so none of the refused calls changed it in
        // memory either.
        QCOMPARE(summary(*m, kTemp), QStringLiteral("°C (2) 1+0 places, 10 Hz"));
    }

    void preferencesRoundTripThroughAFile()
    {
        auto m = loaded();
        m->overrideChannelUnit(101, "°F");
        m->overrideDecimalPlaces(103, 4);
        m->overrideLowpassFilterHz(103, 1.5);
        m->setExportEnabled(kLap, true);
        const QUrl saved = QUrl::fromLocalFile(m_dir->filePath("saved.db"));
        m->writePreferencesToFile(saved);
        // The texts are taken before m is destroyed, which happens before loaded() writes the same
        // preference path again. They should read °F with 2+0 places at 10 Hz, and kPa with 2+2
        // places at 1.5 Hz.
        const QString temp = summary(*m, kTemp);
        const QString pressure = summary(*m, kPressure);
        m.reset();

        // A new catalogue on empty preferences, then the saved file.
        auto n = loaded();
        // Shows that the new catalogue starts from the database values, so what it has later must
        // come from the saved file.
        QCOMPARE(summary(*n, kTemp), QStringLiteral("°C (2) 1+0 places, 10 Hz"));
        QSignalSpy errors(n.get(), &ChannelManager::userErrorMessage);
        n->readPreferencesFromFile(saved);
        QCOMPARE(errors.size(), 0);
        QVERIFY(n->ready());
        QCOMPARE(summary(*n, kTemp), temp);
        QCOMPARE(summary(*n, kPressure), pressure);
        QVERIFY(n->exportEnabled(kLap));
    }

    void damagedPreferencesAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("garbage") << "garbage";
        QTest::newRow("truncated file") << "truncated";
        // This kind has no branch in the test, so the byte array stays empty.
        QTest::newRow("empty") << "empty";
        QTest::newRow("the channel database") << "channels";
        QTest::newRow("tables without the columns") << "columns";
        QTest::newRow("another text encoding") << "utf16";
    }

    void damagedPreferencesAreRefused()
    {
        QFETCH(QString, kind);
        // A preference database of several pages, so that cutting it leaves
        // the table list readable.
        QStringList many;
        for (int i = 0; i < 400; ++i)
            many << QStringLiteral("INSERT INTO export_enabled VALUES (%1)").arg(100000 + i);
        auto m = loaded(QStringList{"INSERT INTO units_override VALUES (101, 3)"} + many);
        const QByteArray old = fileBytes(m_prefs);
        // Being larger than 8192 bytes, the file leaves at least 4096 in the halved copy.
        QVERIFY(old.size() > 8192);

        QByteArray bytes;
        // The bytes begin with the 15 characters of the SQLite header text, but the fill follows
        // where the header has a zero byte.
        if (kind == "garbage")
            bytes = QByteArray("SQLite format 3") + QByteArray(5000, '\x5a');
        else if (kind == "truncated")
            bytes = old.left(old.size() / 2);
        else if (kind == "channels")
            bytes = fileBytes(m_channels);
        else if (kind == "columns") {
            // All four table names are right and only the columns differ, so a check of the names
            // alone would let this file through.
            const QString other = m_dir->filePath("other.db");
            QVERIFY(writeSqliteFile(other,
                                    {"CREATE TABLE units_override (x)", "CREATE TABLE lowpass_filter_override (x)",
                                     "CREATE TABLE decimal_places_override (x)", "CREATE TABLE export_enabled (x)"}));
            bytes = fileBytes(other);
        } else if (kind == "utf16") {
            // Whole and well formed, but SQLite attaches no database of another encoding.
            const QString other = m_dir->filePath("utf16.db");
            // The encoding is set first because SQLite fixes it once the database has content.
            // Table and column names match the usual ones, which leaves the encoding as the reason
            // for refusal.
            QVERIFY(
                writeSqliteFile(other,
                                {"PRAGMA encoding = 'UTF-16le'",
                                 "CREATE TABLE units_override (channel_base_id INTEGER PRIMARY KEY, units_id INTEGER)",
                                 "CREATE TABLE lowpass_filter_override (channel_base_id INTEGER PRIMARY KEY, "
                                 "lowpass_frequency_hz REAL)",
                                 "CREATE TABLE decimal_places_override (channel_base_id INTEGER PRIMARY KEY, "
                                 "dec_places_offset INTEGER)",
                                 "CREATE TABLE export_enabled (channel_id INTEGER PRIMARY KEY)"}));
            bytes = fileBytes(other);
        }

        SignalLog log(*m);
        QSignalSpy ready(m.get(), &ChannelManager::readyChanged);
        QSignalSpy errors(m.get(), &ChannelManager::userErrorMessage);
        m->setPreferencesDatabaseFromBytes(bytes);
        // A refusal means one message and nothing else: the catalogue stays ready, no channel
        // signal is sent, the preference file keeps every byte and no ".new" file remains beside
        // it.
        QCOMPARE(errors.size(), 1);
        QCOMPARE(ready.size(), 0);
        QVERIFY(m->ready());
        QCOMPARE(log.entries, QStringList());
        QCOMPARE(fileBytes(m_prefs), old);
        QVERIFY(!QFile::exists(m_prefs + ".new"));
        // The °F comes from the units_override row written at the start, so the old preferences
        // are still in effect.
        QCOMPARE(m->units(kTemp), QStringLiteral("°F"));
        // The connection still works on the old file.
        m->overrideDecimalPlaces(101, 4);
        QCOMPARE(m->decPlaces(kTemp), 4);
    }

    void writingUnreadablePreferencesWritesNothing()
    {
        auto m = loaded();
        // The directory "missing" does not exist, so no preference file can be opened or created
        // at this path.
        m->setPreferencesDatabaseFilePath(m_dir->filePath("missing/prefs.db"));
        const QString target = m_dir->filePath("export.db");
        // The target already holds a table, so emptying or replacing it would show in the byte
        // comparison.
        QVERIFY(writeSqliteFile(target, {"CREATE TABLE keep (x)"}));
        const QByteArray before = fileBytes(target);
        m->writePreferencesToFile(QUrl::fromLocalFile(target));
        QCOMPARE(fileBytes(target), before);
    }
};

// The moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file
// and not in a header.
VIRELOOP_TEST_MAIN_CORE(TstChannelPreferences)
#include "tst_channelpreferences.moc"
