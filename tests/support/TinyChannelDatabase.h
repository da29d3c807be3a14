#pragma once

#include <QString>
#include <QStringList>

namespace vireloop::test {

// One row of the "base" table of a tiny channel database; defaults make a
// plain numeric channel without unit.
struct TinyChannel
{
    quint32 qualifiedId = 0;
    QString name;
    uint unitsId = 1;
    int decPlaces = 0;
    double lowpassHz = 0.0;
    bool isEvent = false;
    QString enumerationText;
    QString variableName;
    int accessLevel = 0;
    bool neverStale = false;
    QString units = {}; // the text stored with the channel
};

// Writes a new SQLite file from the statements, replacing any file there.
// False, with a warning naming the statement, when one fails.
bool writeSqliteFile(const QString& path, const QStringList& statements);

// Statements of a tiny channel database: a "base" table with every column the
// catalogue reads (the optional "never_stale" and "access_level" only when
// asked), the unit tables with units 1 "", 2 "°C", 3 "°F", 4 "kPa", 5 "bar"
// and conversions °C <-> °F (precision +1 and -1) and kPa -> bar (forward
// only, precision +2), and an "enums" table.
QStringList tinyChannelSchema(bool optionalColumns = true, const QString& prefix = {});
QString tinyChannelInsert(const TinyChannel& channel, bool optionalColumns = true,
                          const QString& table = QStringLiteral("base"));

} // namespace vireloop::test
