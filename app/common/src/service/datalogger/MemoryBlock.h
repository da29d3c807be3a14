#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>

// Memory whose fresh pages are zero. Blocks of a huge page or more are mapped
// apart in whole huge pages, so that writing them faults in few pages and
// walking them needs few page-table entries. Throws std::bad_alloc when the
// memory cannot be had.
class MemoryBlock
{
public:
    MemoryBlock() = default;
    explicit MemoryBlock(std::size_t bytes);
    MemoryBlock(MemoryBlock&& other) noexcept
        : m_address(std::exchange(other.m_address, nullptr)), m_bytes(std::exchange(other.m_bytes, 0)),
          m_mapped(other.m_mapped)
    {}
    MemoryBlock& operator=(MemoryBlock&& other) noexcept
    {
        std::swap(m_address, other.m_address);
        std::swap(m_bytes, other.m_bytes);
        std::swap(m_mapped, other.m_mapped);
        return *this;
    }
    MemoryBlock(const MemoryBlock&) = delete;
    MemoryBlock& operator=(const MemoryBlock&) = delete;
    ~MemoryBlock();

    [[nodiscard]] void* data() const { return m_address; }
    [[nodiscard]] std::size_t bytes() const { return m_bytes; }
    // Whether the `count` bytes at `at` lie inside the block.
    [[nodiscard]] bool holds(const void* at, std::size_t count) const
    {
        const auto offset = reinterpret_cast<std::uintptr_t>(at) - reinterpret_cast<std::uintptr_t>(m_address);
        return m_address != nullptr && offset <= m_bytes && count <= m_bytes - offset;
    }

private:
    void* m_address = nullptr;
    std::size_t m_bytes = 0;
    bool m_mapped = false;
};

// A block kept from one use to the next, so that the next use writes into
// memory already faulted in: a use takes it (an empty block when there is
// none) and keeps a block for the next; another use at the same time makes
// its own.
class SpareMemory
{
public:
    [[nodiscard]] MemoryBlock take()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_block, MemoryBlock());
    }
    void keep(MemoryBlock block)
    {
        const std::lock_guard lock(m_mutex);
        m_block = std::move(block);
    }

private:
    std::mutex m_mutex;
    MemoryBlock m_block;
};
