/*
 * Turns enumeration texts into entries of value, name, description and short name, and writes
 * entries back as text. Two forms are understood: a JSON array of objects and pairs such as
 * 0=Off;1=On. The JSON test runs first, then the pair test, and a text that passes neither gives a
 * warning and no entries. Within an accepted text, single unusable entries are skipped without
 * failing the rest.
 */
#include "service/channels/EnumParser.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {

// Line breaks (also written as the two characters \ and n), tabs and commas
// count as blanks in the pair form.
QString blankSeparators(QString text)
{
    text.replace(QStringLiteral("\\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char(','), QLatin1Char(' '));
    return text;
}

// Returns -1 for whatever is not a whole number in int range, 2.5 for example; parseJson then
// drops the entry as negative. The range is checked before the cast, because casting a double that
// does not fit is undefined.
int jsonInt(const QJsonValue& v)
{
    if (!v.isDouble())
        return -1;
    const double d = v.toDouble();
    if (d != std::floor(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return -1;
    return static_cast<int>(d);
}

} // namespace

EnumParser::Entries EnumParser::parse(const QString& text)
{
    if (text.isEmpty())
        return {};
    if (isJsonFormat(text))
        return parseJson(text);
    if (isPairFormat(text))
        return parsePairs(text);
    qWarning() << "EnumParser: Unable to detect format for enum text:" << text;
    return {};
}

// If a value occurs twice the later name wins. Descriptions and short names are not carried over.
QMap<int, QString> EnumParser::parseToMap(const QString& text)
{
    QMap<int, QString> map;
    for (const Entry& e : parse(text))
        map.insert(e.value, e.name);
    return map;
}

bool EnumParser::isJsonFormat(const QString& text)
{
    if (!text.trimmed().startsWith(QLatin1Char('[')))
        return false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // The whole text has to parse; broken JSON that merely starts with a bracket goes on to the
    // pair test.
    return error.error == QJsonParseError::NoError && doc.isArray();
}

bool EnumParser::isPairFormat(const QString& text)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    static const QRegularExpression pairs(
        QStringLiteral("^\\d+\\s*=\\s*[^;=]+(?:;\\s*\\d+\\s*=\\s*[^;=]+)*\\s*;?\\s*$"));
    // Runs of blanks become one before matching. Commas are blanks, not separators: "0=Off,1=On"
    // becomes "0=Off 1=On" and fails, since a second = needs a semicolon before it.
    const QString normalised = blankSeparators(text).split(whitespace, Qt::SkipEmptyParts).join(QLatin1Char(' '));
    return pairs.match(normalised).hasMatch();
}

EnumParser::Entries EnumParser::parseJson(const QString& text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isArray()) {
        qWarning() << "EnumParser: JSON enum is not an array";
        return {};
    }
    Entries entries;
    for (const QJsonValue& element : doc.array()) {
        if (!element.isObject())
            continue;
        const QJsonObject o = element.toObject();
        Entry e{jsonInt(o.value(QLatin1String("value"))), o.value(QLatin1String("name")).toString(),
                o.value(QLatin1String("description")).toString(), o.value(QLatin1String("shortName")).toString()};
        if (e.value >= 0 && !e.name.isEmpty())
            entries.push_back(std::move(e));
    }
    return entries;
}

EnumParser::Entries EnumParser::parsePairs(const QString& text)
{
    Entries entries;
    for (const QString& rawPiece : blankSeparators(text).split(QLatin1Char(';'))) {
        const QString piece = rawPiece.trimmed();
        if (piece.isEmpty())
            continue;
        const QStringList parts = piece.split(QLatin1Char('='));
        if (parts.size() != 2)
            continue;
        bool ok = false;
        // The pattern accepts digits of any length, so a number too large for uint is dropped
        // here. Values above the int range are stored as negative ints, 4294967295 as -1, and
        // toPairs casts them back.
        const uint value = parts.at(0).trimmed().toUInt(&ok, 10);
        if (!ok)
            continue;
        entries.push_back({static_cast<int>(value), parts.at(1).trimmed(), {}, {}});
    }
    return entries;
}

QString EnumParser::toJson(const Entries& entries)
{
    QJsonArray array;
    for (const Entry& e : entries) {
        QJsonObject o;
        o.insert(QLatin1String("value"), e.value);
        o.insert(QLatin1String("name"), e.name);
        // Empty optional texts are left out; parseJson reads the missing keys back as empty.
        if (!e.shortName.isEmpty())
            o.insert(QLatin1String("shortName"), e.shortName);
        if (!e.description.isEmpty())
            o.insert(QLatin1String("description"), e.description);
        array.append(o);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString EnumParser::toPairs(const Entries& entries)
{
    QStringList pieces;
    pieces.reserve(static_cast<qsizetype>(entries.size()));
    // Only value and name survive in this form. Both go into one arg call, so a name containing %1
    // is not itself substituted.
    for (const Entry& e : entries)
        pieces.append(QStringLiteral("%1=%2").arg(QString::number(static_cast<uint>(e.value)), e.name));
    return pieces.join(QLatin1Char(';'));
}
