/*
 * Picks a round step for one plot axis and lays out its ticks in pixels. generateTicks derives the
 * pixel scale, asks findStep for the step and first tick, and places the rest by multiplying from
 * that tick. A range that cannot be divided gives step 0 and so empty lists.
 */
#include "view/plotxyview/AxisTicks.h"

#include <array>
#include <cmath>

namespace axisticks {

namespace {

constexpr int kMaxDivisions = 100;
constexpr std::array<double, 12> kMultipliers{1, 2, 2.5, 5, 10, 20, 25, 50, 100, 200, 500, 1000};

} // namespace

StepResult findStep(double minimum, double maximum, double pixelsPerUnit, int majorDivisions)
{
    const double range = maximum - minimum;
    const double n = majorDivisions;
    // The range is tested on its own because two finite ends can overflow: -1e308 .. 1e308 gives
    // infinity.
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !std::isfinite(range) || !std::isfinite(pixelsPerUnit)
        || range <= 0.0 || pixelsPerUnit <= 0.0 || majorDivisions > kMaxDivisions || majorDivisions < 1)
        return {};

    // Goes down from the range's own power of ten until at least n decades fit. For 13 .. 43 in 10
    // divisions, decade becomes 1; 30 / 2 = 15 and 30 / 2.5 = 12 are too many, 30 / 5 = 6 fits, so
    // the step is 5.
    double e = std::floor(std::log10(range));
    while (n > range / std::pow(10.0, e))
        e -= 1.0;
    const double decade = std::pow(10.0, e);
    if (!(decade > 0.0) || !std::isfinite(decade))
        return {};

    double factor = 0.0;
    if (range / decade <= n) {
        factor = 1.0;
    } else {
        for (std::size_t i = 1; i + 1 < kMultipliers.size(); ++i) {
            if (range / (kMultipliers[i] * decade) <= n) {
                factor = kMultipliers[i];
                break;
            }
        }
    }
    if (factor == 0.0)
        return {};

    StepResult result;
    result.step = factor * decade;
    result.stepPixels = result.step * pixelsPerUnit;
    // base is a multiple of ten decades, which 1, 2, 2.5, 5 and 10 divide evenly, so steps counted
    // from it stay round: for 13 and step 5, base is 10 and the first tick 15.
    const double scale = std::pow(10.0, -(e + 1.0));
    const double base = std::floor(minimum * scale) / scale;
    result.firstTickValue = base + std::ceil((minimum - base) / result.step) * result.step;
    result.firstTickOffset = (result.firstTickValue - minimum) * pixelsPerUnit;
    if (!std::isfinite(result.firstTickValue) || !std::isfinite(result.firstTickOffset))
        return {};
    return result;
}

void generateTicks(TickLists& ticks, double pixelOffset, double pixelLength, double minimum, double maximum,
                   int majorDivisions, int minorDivisions, bool reversed)
{
    ticks.majorTickPixelPositions.clear();
    ticks.minorTickPixelPositions.clear();
    ticks.majorTickValues.clear();
    const double range = maximum - minimum;
    if (range == 0.0 || !std::isfinite(range))
        return;
    const StepResult step = findStep(minimum, maximum, pixelLength / range, majorDivisions);
    if (step.step <= 0.0)
        return;

    const auto place = [&](double q) { return reversed ? pixelOffset + pixelLength - q : pixelOffset + q; };
    const double minorPixels = minorDivisions > 0 ? step.stepPixels / minorDivisions : 0.0;
    // Minor ticks ahead of the first major one, counted from one step earlier. With the first tick
    // at 20 pixels, a step of 50 and 5 minors, q runs -30, -20, -10, 0, 10 and only 10 is kept.
    for (int i = 0; i < minorDivisions; ++i) {
        const double q = minorPixels * i + step.firstTickOffset - step.stepPixels;
        if (q > 0.0)
            ticks.minorTickPixelPositions.push_back(place(q));
    }
    // A tick within a billionth of a step of the maximum counts as at it.
    const double end = maximum - step.step * 1e-9;
    for (int k = 0; k <= majorDivisions; ++k) {
        const double value = step.firstTickValue + k * step.step;
        if (!(value < end))
            break;
        const double d = step.firstTickOffset + k * step.stepPixels;
        ticks.majorTickPixelPositions.push_back(place(d));
        ticks.majorTickValues.push_back(value);
        for (int i = 0; i < minorDivisions; ++i)
            ticks.minorTickPixelPositions.push_back(place(minorPixels * i + d));
    }
}

TickLists generateTicks(double pixelOffset, double pixelLength, double minimum, double maximum, int majorDivisions,
                        int minorDivisions, bool reversed)
{
    TickLists ticks;
    generateTicks(ticks, pixelOffset, pixelLength, minimum, maximum, majorDivisions, minorDivisions, reversed);
    return ticks;
}

} // namespace axisticks
