/*
 * Loads unit tables from a small SQLite file and checks conversion, precision and symbol lookups
 * against them. Each test hands SQL statements to loadFrom(), which writes the file, opens it
 * under a temporary connection and passes that to the object under test. The lookups afterwards
 * run with the connection already removed, so they rely on what load() kept in memory.
 */
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include "TestEnvironment.h"
#include "TinyChannelDatabase.h"
#include "service/channels/UnitConversion.h"

using namespace vireloop::test;

class TestUnitConversion : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Loads a conversion table made of the given statements.
    bool loadFrom(UnitConversion& units, const QStringList& statements)
    {
        const QString path = m_dir.filePath(QStringLiteral("units.db"));
        if (!writeSqliteFile(path, statements))
            return false;
        bool ok = false;
        {
            // The handle lives in its own block because Qt wants no QSqlDatabase copy alive when
            // the connection is removed. Removing it also frees the name "units" for the next
            // call.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("units"));
            db.setDatabaseName(path);
            db.open();
            ok = units.load(db);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("units"));
        return ok;
    }

private slots:
    void convertsOneWayOnly()
    {
        UnitConversion units;
        QVERIFY(loadFrom(units, tinyChannelSchema()));
        // 100 °C * 1.8 + 32 = 212 °F; the row for the opposite direction is stored separately and
        // gives 100 back.
        QCOMPARE(units.convert(2, 3, 100).value(), 212.0);
        QCOMPARE(units.convert(2, 3, 0).value(), 32.0);
        QCOMPARE(units.convert(3, 2, 212).value(), 100.0);
        QCOMPARE(units.convert(4, 5, 250).value(), 2.5);
        QVERIFY(!units.convert(5, 4, 1).has_value()); // only kPa -> bar is stored
        QVERIFY(!units.conversion(5, 4).has_value());
        QCOMPARE(units.precisionAdjust(2, 3), 1);
        // A pair without a conversion yields an adjustment of 0, the same as a stored 0, so
        // convert() or conversion() is needed to tell them apart.
        QCOMPARE(units.precisionAdjust(5, 4), 0);
        QCOMPARE(units.convertibleUnits(2), QSet<uint>{3});
        QCOMPARE(units.convertibleUnits(1), QSet<uint>{});
    }

    void symbolLookups()
    {
        UnitConversion units;
        QVERIFY(loadFrom(units, tinyChannelSchema()));
        QCOMPARE(units.unitSymbol(3), QStringLiteral("°F"));
        QCOMPARE(units.unitSymbol(99), QString());
        QCOMPARE(units.unitId(QStringLiteral("kPa")), 4u);
        // Symbols are matched by case, and ~0u is the answer for one that is not found.
        QCOMPARE(units.unitId(QStringLiteral("KPA")), ~0u);
        QStringList symbols = units.allUnitSymbols();
        // Sorting makes the comparison independent of the order in which the symbols are returned;
        // "°" sorts after the ASCII letters.
        symbols.sort();
        QCOMPARE(symbols, (QStringList{"", "bar", "kPa", "°C", "°F"}));
    }

    void laterRowWinsAndZeroFactorIsNoConversion()
    {
        UnitConversion units;
        QVERIFY(loadFrom(units,
                         {QStringLiteral("CREATE TABLE units (id INTEGER, symbol TEXT)"),
                          QStringLiteral("INSERT INTO units VALUES (1, 'a'), (2, 'b')"),
                          QStringLiteral("CREATE TABLE unit_conversions_all (from_unit, to_unit, "
                                         "offset_pre_multiply, multiplier, offset_post_multiply, precision_adjust)"),
                          QStringLiteral("INSERT INTO unit_conversions_all VALUES (1, 2, 0, 2, 0, 0), "
                                         "(1, 2, 0, 3, 0, 0), (2, 1, 0, 0, 5, 0)")}));
        // Both rows go from 1 to 2; the later multiplier applies, so 1 * 3 = 3 and not 2.
        QCOMPARE(units.convert(1, 2, 1).value(), 3.0);
        QCOMPARE(units.convertibleUnits(1), QSet<uint>{2});
        // With multiplier 0 every input would become the trailing offset 5, so the row counts as
        // absent, both here and in the list of convertible units.
        QVERIFY(!units.convert(2, 1, 1).has_value());
        QVERIFY(units.convertibleUnits(2).isEmpty());
    }

    void missingTablesKeepThePreviousOnes()
    {
        UnitConversion units;
        QVERIFY(loadFrom(units, tinyChannelSchema()));
        // The file has neither table: load() reports failure, yet the symbols and conversions from
        // the first load still answer.
        QVERIFY(!loadFrom(units, {QStringLiteral("CREATE TABLE other (x)")}));
        QCOMPARE(units.unitSymbol(2), QStringLiteral("°C"));
        QCOMPARE(units.convert(2, 3, 0).value(), 32.0);

        // Units readable, conversions not: the units are new, the conversions stay.
        QVERIFY(!loadFrom(units,
                          {QStringLiteral("CREATE TABLE units (id INTEGER, symbol TEXT)"),
                           QStringLiteral("INSERT INTO units VALUES (2, 'degC')")}));
        // A false result therefore does not mean that nothing changed: the two tables are replaced
        // independently of each other.
        QCOMPARE(units.unitSymbol(2), QStringLiteral("degC"));
        QCOMPARE(units.convert(2, 3, 0).value(), 32.0);
    }
};

VIRELOOP_TEST_MAIN_CORE(TestUnitConversion)
#include "tst_unitconversion.moc"
