#pragma once

#include <QtGlobal>

#include <algorithm>

namespace tablelimits {

// The largest number of rows or columns a table may have.
constexpr int kMaxDimension = 1024;

// A row or column count of a table as a model shows it: what the table holds,
// at most kMaxDimension. The table's own maximum is an editing limit and does
// not hide rows a document already has.
[[nodiscard]] constexpr int clampedCount(quint32 count)
{
    return static_cast<int>(std::min(count, quint32(kMaxDimension)));
}

} // namespace tablelimits
