#pragma once

// One-way conversion between two units: (value + offsetPreMultiply) * multiplier
// + offsetPostMultiply; precisionAdjust is added to the decimal places shown in
// the target unit.
struct ConversionValue
{
    double offsetPreMultiply = 0.0;
    double offsetPostMultiply = 0.0;
    double multiplier = 1.0;
    int precisionAdjust = 0;

    [[nodiscard]] double apply(double value) const
    {
        return (value + offsetPreMultiply) * multiplier + offsetPostMultiply;
    }
};
