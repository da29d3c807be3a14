#pragma once

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>

#include <algorithm>

namespace simd {

// Folds four-lane minimum and maximum vectors into lo and hi.
inline void foldMinMax(__m128 vlo, __m128 vhi, float& lo, float& hi)
{
    alignas(16) float lanes[8];
    _mm_store_ps(lanes, vlo);
    _mm_store_ps(lanes + 4, vhi);
    for (int j = 0; j < 4; ++j) {
        lo = std::min(lo, lanes[j]);
        hi = std::max(hi, lanes[4 + j]);
    }
}

} // namespace simd
#endif
