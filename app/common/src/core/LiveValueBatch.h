#pragma once

#include <QList>
#include <QMetaType>
#include <QVariant>

#include <optional>
#include <utility>

#include "KorvanId.h"

// A live value batch travels as a qulonglong time stamp in milliseconds plus
// this list. Signal and slot declarations spell the list type out in full
// (QList<std::pair<KorvanId,QVariant>>), because connections and QML find it by
// that name; the aliases are for code bodies.
using LiveValue = std::pair<KorvanId, QVariant>;
using LiveValueList = QList<LiveValue>;

// Registers the list type's second name "QVector<QPair<KorvanId,QVariant>>".
// The first names ("std::pair<KorvanId,QVariant>",
// "QList<std::pair<KorvanId,QVariant>>", "QList<KorvanId>") come with first use.
void registerLiveValueListAlias();

// The double a live value holds, read without a conversion; empty for a value
// of any other type (text, or an empty QVariant).
[[nodiscard]] inline std::optional<double> heldDouble(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<double>())
        return *static_cast<const double*>(value.constData());
    return std::nullopt;
}

// Stores a live value into a slot that keeps the latest one: a double into a
// slot that holds a double reuses its storage.
inline void storeLiveValue(QVariant& slot, const QVariant& value)
{
    if (const auto number = heldDouble(value))
        slot.setValue(*number);
    else
        slot = value;
}
