#pragma once

#include <QColor>
#include <QList>

// The colours of a table's cells.
namespace tablecolors {

// The colour of `value` on `scale` spread evenly over [min, max], blended
// between neighbouring colours; black for an empty scale, for NaN and above
// max, the first colour at or below min.
[[nodiscard]] QColor cellColor(double value, double min, double max, const QList<QColor>& scale);

// `dark` on a background whose Rec. 709 luma is at least 0.5, `light` below.
[[nodiscard]] QColor textColor(const QColor& background, const QColor& light, const QColor& dark);

} // namespace tablecolors
