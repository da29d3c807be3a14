// Counts heap allocations by interposing the C allocator (glibc's __libc_*
// entry points do the work), for benchmarks that report allocations per call.
#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace {
// Shared by all threads. Relaxed ordering is enough because the count orders no other memory, and
// constant initialisation makes it usable for allocations made before main.
std::atomic<std::uint64_t> g_allocations{0};
}

std::uint64_t bench::allocationCount()
{
    return g_allocations.load(std::memory_order_relaxed);
}

#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)

bool bench::allocationCountingAvailable()
{
    return false;
}

#else

bool bench::allocationCountingAvailable()
{
    return true;
}

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

// This definition takes the place of glibc's malloc for the process; forwarding to the __libc_
// entry keeps it from calling itself.
void* malloc(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

// Counts one per call, even when the block grows in place.
void* realloc(void* p, std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    // Counted once, inside memalign; adding to the counter here as well would count it twice.
    return memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    void* p = memalign(alignment, size);
    // The error is the return value, and out keeps its old content.
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

void free(void* p)
{
    __libc_free(p);
}
} // extern "C"

#endif
