/*
 * Picks cell colours for a heat-map style table. cellColor finds the two scale stops around a
 * value and mixes their colours; textColor chooses a readable text colour for a background.
 */
#include "TableColors.h"

#include <algorithm>
#include <cmath>

namespace tablecolors {

namespace {

// The point a of the way from lo to hi, for any finite or infinite bounds,
// without overflowing on the way.
double between(double lo, double hi, double a)
{
    // Returning the bounds directly avoids zero times infinity, which would be NaN.
    if (a <= 0)
        return lo;
    if (a >= 1)
        return hi;
    return lo + 2 * ((hi / 2 - lo / 2) * a);
}

} // namespace

QColor cellColor(double value, double min, double max, const QList<QColor>& scale)
{
    const qsizetype n = scale.size();
    if (n == 0)
        return QColor(Qt::black);
    if (n == 1 || value <= min)
        return scale.front();
    for (qsizetype i = 1; i < n; ++i) {
        // Three colours over 0 to 10 have stops 0, 5 and 10; 7.5 lies between the last two with t
        // = 0.5.
        const double upper = between(min, max, double(i) / double(n - 1));
        // Written as a negation so that NaN fails at each stop and reaches the black below.
        if (!(upper >= value))
            continue;
        const double lower = between(min, max, double(i - 1) / double(n - 1));
        // Equal stops would make the division below 0 by 0.
        if (lower == upper)
            return scale[i - 1];
        double t = (value / 2 - lower / 2) / (upper / 2 - lower / 2);
        // Infinite stops can make t NaN; the lower colour is used then.
        t = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
        const QColor& a = scale[i - 1];
        const QColor& b = scale[i];
        const auto mix = [t](float x, float y) { return x + (y - x) * static_cast<float>(t); };
        return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()), 1.0f);
    }
    return QColor(Qt::black);
}

QColor textColor(const QColor& background, const QColor& light, const QColor& dark)
{
    // The weights add up to 1: pure green gives 0.7152 and gets dark, pure red 0.2126 and gets
    // light.
    const double luma = 0.2126 * background.redF() + 0.7152 * background.greenF() + 0.0722 * background.blueF();
    return luma >= 0.5 ? dark : light;
}

} // namespace tablecolors
