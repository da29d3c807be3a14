#pragma once

#include <QMap>
#include <QString>

#include <vector>

// \brief Reads and writes enumeration texts: a JSON array of
// {"value","name","description","shortName"} objects, or "0=Off;1=On" pairs.
//
// Stateless; callable from any thread.
class EnumParser
{
public:
    struct Entry
    {
        int value = 0;
        QString name;
        QString description;
        QString shortName;
    };
    using Entries = std::vector<Entry>;

    // Entries in text order; empty (with a warning) for text in neither form.
    [[nodiscard]] static Entries parse(const QString& text);
    // Value to name; a later entry of the same value wins.
    [[nodiscard]] static QMap<int, QString> parseToMap(const QString& text);

    [[nodiscard]] static bool isJsonFormat(const QString& text);
    [[nodiscard]] static bool isPairFormat(const QString& text);
    [[nodiscard]] static Entries parseJson(const QString& text);
    [[nodiscard]] static Entries parsePairs(const QString& text);

    [[nodiscard]] static QString toJson(const Entries& entries);
    [[nodiscard]] static QString toPairs(const Entries& entries);
};
