#include "service/datalogger/MemoryBlock.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t HugePage = std::size_t(2) << 20;

} // namespace

MemoryBlock::MemoryBlock(std::size_t bytes)
{
    if (bytes < HugePage) {
        m_address = std::calloc(bytes > 0 ? bytes : 1, 1);
        if (m_address == nullptr)
            throw std::bad_alloc();
        m_bytes = bytes;
        return;
    }
    // Mapped one huge page larger, then trimmed to whole huge pages.
    const std::size_t length = (bytes + HugePage - 1) / HugePage * HugePage;
    void* raw = mmap(nullptr, length + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    auto* base = static_cast<char*>(raw);
    auto* start = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(base) + HugePage - 1) & ~(HugePage - 1));
    if (start > base)
        munmap(base, std::size_t(start - base));
    if (const std::size_t tail = std::size_t(base + length + HugePage - (start + length)); tail > 0)
        munmap(start + length, tail);
    // A hint: without it the pages come one by one. Untouched pages of a
    // block larger than its use stay unused.
    madvise(start, length, MADV_HUGEPAGE);
    m_address = start;
    m_bytes = length;
    m_mapped = true;
}

MemoryBlock::~MemoryBlock()
{
    if (m_address == nullptr)
        return;
    if (m_mapped)
        munmap(m_address, m_bytes);
    else
        std::free(m_address);
}
