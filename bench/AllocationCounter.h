#pragma once

#include <cstdint>

namespace bench {
// Heap allocations (malloc, calloc, realloc and the aligned forms, which
// operator new and Qt's containers use) made by this process so far.
[[nodiscard]] std::uint64_t allocationCount();
// False in sanitizer builds, whose runtime owns the allocator.
[[nodiscard]] bool allocationCountingAvailable();
} // namespace bench
