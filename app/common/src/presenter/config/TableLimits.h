#pragma once

#include <QtGlobal>

#include <algorithm>

namespace tablelimits {

// The largest number of rows or columns a table may have.
constexpr int kMaxDimension = 1024;

// A row or column count of a table as a model shows it: at most the table's
// own maximum (0 for none) and at most kMaxDimension.
[[nodiscard]] constexpr int clampedCount(quint32 count, quint32 max)
{
    const quint32 limit = max > 0 ? std::min<quint32>(max, kMaxDimension) : quint32(kMaxDimension);
    return static_cast<int>(std::min(count, limit));
}

} // namespace tablelimits
