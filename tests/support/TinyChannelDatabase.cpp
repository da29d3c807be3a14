/*
 * Builds small SQLite channel databases for tests. The schema function returns the tables and unit
 * rows as SQL text, the insert function turns a TinyChannel into one row, and the writer runs such
 * statements in list order into a fresh file. Schema statements therefore come before inserts. An
 * insert with the optional columns fails on a table made without them, so both calls need to agree
 * on optionalColumns.
 */
#include "TinyChannelDatabase.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace vireloop::test {

bool writeSqliteFile(const QString& path, const QStringList& statements)
{
    // SQLite would open an existing file and keep its tables, and the CREATE TABLE statements
    // would then fail.
    QFile::remove(path);
    const QString connection = QStringLiteral("tiny-db-writer");
    bool ok = true;
    {
        // The inner scope ends the connection object before removeDatabase below, which must not
        // run while a QSqlDatabase or QSqlQuery still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        ok = db.open();
        // No transaction is opened, so rows written before a failing statement stay in the file;
        // the statements after it are skipped.
        for (const QString& statement : statements) {
            if (!ok)
                break;
            QSqlQuery query(db);
            if (!query.exec(statement)) {
                qWarning() << "fixture statement failed:" << statement << query.lastError().text();
                ok = false;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

QStringList tinyChannelSchema(bool optionalColumns, const QString& prefix)
{
    // The prefix goes before the name of this table alone: "old_" gives old_base, and the insert
    // then needs "old_base" as its table.
    QString base =
        QStringLiteral(
            "CREATE TABLE %1base (qualified_id INTEGER, base_id INTEGER, name TEXT, abbreviation TEXT, units TEXT, "
            "units_id INTEGER, dec_places INTEGER, interpolate INTEGER, lowpass_frequency_hz REAL, is_event INTEGER, "
            "is_string INTEGER, is_runtime INTEGER, display_min REAL, display_max REAL, warning_min REAL, "
            "warning_max REAL, category TEXT, quantity TEXT, variable_name TEXT, enumeration_text TEXT%2)")
            .arg(prefix, optionalColumns ? QStringLiteral(", never_stale INTEGER, access_level INTEGER") : QString());
    return {
        base,
        QStringLiteral("CREATE TABLE units (id INTEGER, symbol TEXT)"),
        QStringLiteral("INSERT INTO units VALUES (1, ''), (2, '°C'), (3, '°F'), (4, 'kPa'), (5, 'bar')"),
        QStringLiteral("CREATE TABLE unit_conversions_all (from_unit INTEGER, to_unit INTEGER, "
                       "offset_pre_multiply REAL, multiplier REAL, offset_post_multiply REAL, "
                       "precision_adjust INTEGER)"),
        QStringLiteral("INSERT INTO unit_conversions_all VALUES (2, 3, 0, 1.8, 32, 1), (3, 2, -32, 0.5555555555555556, "
                       "0, -1), (4, 5, 0, 0.01, 0, 2)"),
        QStringLiteral("CREATE TABLE enums (id INTEGER, name TEXT, definition TEXT)"),
    };
}

QString tinyChannelInsert(const TinyChannel& c, bool optionalColumns, const QString& table)
{
    // SQL writes a quote inside a text as two, so O'Neil becomes 'O''Neil'. A null string becomes
    // the empty text '', not NULL.
    auto quoted = [](QString s) {
        return QStringLiteral("'%1'").arg(s.replace(QLatin1Char('\''), QStringLiteral("''")));
    };
    QString columns = QStringLiteral(
        "qualified_id, base_id, name, abbreviation, units, units_id, dec_places, interpolate, lowpass_frequency_hz, "
        "is_event, is_string, is_runtime, display_min, display_max, warning_min, warning_max, category, quantity, "
        "variable_name, enumeration_text");
    // The id supplies two columns: 0x40010005 gives base_id 5 (low 16 bits) and is_string 1 (bit
    // 30), while is_event comes from its own field.
    QString values = QStringLiteral("%1, %2, %3, %4, %5, %6, %7, 1, %8, %9, %10, 1, -10, 200, 5, 150, 'Engine', "
                                    "'Temperature', %11, %12")
                         .arg(c.qualifiedId)
                         .arg(c.qualifiedId & 0xFFFFu)
                         .arg(quoted(c.name), quoted(c.name.left(3)), quoted(c.units))
                         .arg(c.unitsId)
                         .arg(c.decPlaces)
                         .arg(c.lowpassHz)
                         .arg(c.isEvent ? 1 : 0)
                         .arg((c.qualifiedId >> 30) & 1u)
                         .arg(quoted(c.variableName), quoted(c.enumerationText));
    if (optionalColumns) {
        columns += QStringLiteral(", never_stale, access_level");
        values += QStringLiteral(", %1, %2").arg(c.neverStale ? 1 : 0).arg(c.accessLevel);
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns, values);
}

} // namespace vireloop::test
