/*
 * Reads units and conversion rows into hash tables and answers lookups from memory. One pass over
 * the conversion rows fills both m_convertible, which lists the targets of a unit, and
 * m_conversions, which holds the factors by pair, so a pair is in both or in neither. The
 * single-pair lookups go through find() and turn a missing pair into nullopt, false or 0.
 */
#include "service/channels/UnitConversion.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

bool UnitConversion::load(QSqlDatabase db)
{
    return loadUnits(db) && loadConversions(db);
}

bool UnitConversion::loadUnits(QSqlDatabase db)
{
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("select id, symbol from units")) || !query.exec()) {
        qInfo() << query.lastError().text();
        return false;
    }
    // Cleared only once the query has succeeded, so that a failure leaves the earlier table in
    // place.
    m_units.clear();
    while (query.next())
        m_units.insert(static_cast<uint>(query.value(0).toInt()), query.value(1).toString());
    return true;
}

bool UnitConversion::loadConversions(QSqlDatabase db)
{
    QSqlQuery query(db);
    if (!query.prepare(
            QStringLiteral("select from_unit, to_unit, offset_pre_multiply, multiplier, offset_post_multiply, "
                           "precision_adjust from unit_conversions_all"))
        || !query.exec()) {
        qInfo() << query.lastError().text();
        return false;
    }
    m_convertible.clear();
    m_conversions.clear();
    while (query.next()) {
        const uint from = query.value(0).toUInt();
        const uint to = query.value(1).toUInt();
        // Column 4 is read before column 3: the query names the multiplier ahead of the second
        // offset, while the initializer takes both offsets first. A change to the select list must
        // change these indexes too.
        const ConversionValue c{query.value(2).toDouble(), query.value(4).toDouble(), query.value(3).toDouble(),
                                query.value(5).toInt()};
        // A zero factor would make every value 0 and cannot be undone: the
        // pair counts as having no conversion.
        if (c.multiplier == 0.0) {
            qInfo() << "Ignoring unit conversion with multiplier 0 from" << from << "to" << to;
            continue;
        }
        m_convertible[from].insert(to);
        // A later row for the same pair replaces the earlier one. The pair 2 to 3 has the key 2 *
        // 2^32 + 3 = 8589934595, and 3 to 2 has another.
        m_conversions.insert(pairKey(from, to), c);
    }
    return true;
}

QStringList UnitConversion::allUnitSymbols() const
{
    // In hash order, unsorted; a symbol shared by two units appears twice.
    return m_units.values();
}

QString UnitConversion::unitSymbol(uint id) const
{
    return m_units.value(id);
}

uint UnitConversion::unitId(const QString& symbol) const
{
    // A linear search; if several units share the symbol, the first in hash order is returned.
    for (auto it = m_units.cbegin(); it != m_units.cend(); ++it) {
        if (it.value() == symbol)
            return it.key();
    }
    return kNoUnit;
}

QSet<uint> UnitConversion::convertibleUnits(uint id) const
{
    return m_convertible.value(id);
}

QStringList UnitConversion::convertibleSymbols(uint id) const
{
    QStringList symbols;
    const auto it = m_convertible.constFind(id);
    if (it == m_convertible.cend())
        return symbols;
    // A target without a row in the unit table gives an empty symbol, so the list stays as long as
    // the set.
    for (uint unit : *it)
        symbols.append(m_units.value(unit));
    return symbols;
}

const ConversionValue* UnitConversion::find(uint from, uint to) const
{
    // The pointer leads into m_conversions and must not be kept across a load.
    const auto it = m_conversions.constFind(pairKey(from, to));
    return it == m_conversions.cend() ? nullptr : &it.value();
}

std::optional<ConversionValue> UnitConversion::conversion(uint from, uint to) const
{
    if (const ConversionValue* c = find(from, to))
        return *c;
    return std::nullopt;
}

std::optional<double> UnitConversion::convert(uint from, uint to, double value) const
{
    // Equal units get no special treatment: without a row of their own they give nullopt.
    if (const ConversionValue* c = find(from, to))
        return c->apply(value);
    return std::nullopt;
}

int UnitConversion::precisionAdjust(uint from, uint to) const
{
    const ConversionValue* c = find(from, to);
    // 0 can also be the row's own value; converts() tells the two cases apart.
    return c ? c->precisionAdjust : 0;
}

void UnitConversion::dump() const
{
    qInfo() << "Unit Conversion Info";
    qInfo() << "\nAll Units";
    for (auto it = m_units.cbegin(); it != m_units.cend(); ++it)
        qInfo() << "   " << it.key() << it.value();
    qInfo() << "\nAll Available Conversion";
    for (auto it = m_convertible.cbegin(); it != m_convertible.cend(); ++it)
        qInfo() << "   " << it.key() << " -> " << it.value();
    qInfo() << "\nConversion Factors";
    for (auto it = m_conversions.cbegin(); it != m_conversions.cend(); ++it) {
        // Undoes pairKey(): the upper 32 bits are the source, the lower 32 the target.
        const uint from = uint(it.key() >> 32);
        const uint to = uint(it.key() & 0xFFFFFFFFu);
        qInfo() << "   " << std::pair(from, to) << it.value().multiplier << it.value().offsetPreMultiply
                << it.value().offsetPostMultiply << it.value().precisionAdjust;
    }
}
