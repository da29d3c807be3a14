#pragma once

#include <vector>

// Rounded tick steps of one plot axis and the pixel positions of its ticks.
namespace axisticks {

struct StepResult
{
    // Smallest multiple of the step grid at or above the range minimum.
    double firstTickValue = 0.0;
    // Pixels from the range minimum to the first tick.
    double firstTickOffset = 0.0;
    // 0 when the range cannot be divided.
    double step = 0.0;
    double stepPixels = 0.0;
};

struct TickLists
{
    std::vector<double> majorTickPixelPositions;
    std::vector<double> minorTickPixelPositions;
    std::vector<double> majorTickValues;
};

// A step of 1, 2, 2.5 or 5 times a power of ten that divides minimum ..
// maximum into at most majorDivisions steps; step 0 when the range is empty,
// not finite, or the divisions are not in 1 .. 100.
[[nodiscard]] StepResult findStep(double minimum, double maximum, double pixelsPerUnit, int majorDivisions);

// Major and minor ticks over pixelLength pixels from pixelOffset. Ticks stop
// short of the maximum. Reversed axes count pixels from the far end (values
// growing upwards). Each tick is computed from the first one, so values do not
// drift and a step too small for the values cannot stall the loop.
[[nodiscard]] TickLists generateTicks(double pixelOffset, double pixelLength, double minimum, double maximum,
                                      int majorDivisions, int minorDivisions, bool reversed);

// Fills ticks in place, reusing the capacity of its lists.
void generateTicks(TickLists& ticks, double pixelOffset, double pixelLength, double minimum, double maximum,
                   int majorDivisions, int minorDivisions, bool reversed);

} // namespace axisticks
