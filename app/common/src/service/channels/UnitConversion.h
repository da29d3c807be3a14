#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

#include "service/channels/ConversionValue.h"

// \brief The unit table of the channel database and the one-way conversions
// between its units.
//
// Loaded from the catalogue's connection on every full load; a failed load
// keeps the previous tables. Conversions are never inverted arithmetically:
// converting back needs its own row.
class UnitConversion : public QObject
{
public:
    static constexpr uint kNoUnit = ~0u;

    UnitConversion() = default;

    bool load(QSqlDatabase db);
    bool loadUnits(QSqlDatabase db);
    bool loadConversions(QSqlDatabase db);

    [[nodiscard]] QStringList allUnitSymbols() const;
    [[nodiscard]] QString unitSymbol(uint id) const;
    // The id of a unit with exactly this symbol, or kNoUnit.
    [[nodiscard]] uint unitId(const QString& symbol) const;
    [[nodiscard]] QSet<uint> convertibleUnits(uint id) const;
    // The symbols of convertibleUnits(id), in the set's order.
    [[nodiscard]] QStringList convertibleSymbols(uint id) const;
    [[nodiscard]] std::optional<ConversionValue> conversion(uint from, uint to) const;
    [[nodiscard]] bool converts(uint from, uint to) const { return find(from, to) != nullptr; }
    [[nodiscard]] std::optional<double> convert(uint from, uint to, double value) const;
    [[nodiscard]] int precisionAdjust(uint from, uint to) const;

    void dump() const;

private:
    [[nodiscard]] static quint64 pairKey(uint from, uint to) { return (quint64(from) << 32) | quint64(to); }
    [[nodiscard]] const ConversionValue* find(uint from, uint to) const;

    QHash<uint, QString> m_units;
    QHash<uint, QSet<uint>> m_convertible;
    QHash<quint64, ConversionValue> m_conversions;
};
