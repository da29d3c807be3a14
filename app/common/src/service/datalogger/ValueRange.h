#pragma once

// Smallest and largest value of a channel.
struct ValueRange
{
    double min = 0.0;
    double max = 0.0;

    friend bool operator==(const ValueRange&, const ValueRange&) = default;
};
