#pragma once

#include <QtGlobal>

#include <utility>
#include <vector>

#include "KorvanId.h"

// \brief Remembers, by position in a live value batch, the id there and the
// slot its owner found for it. A sender repeats its channel layout frame after
// frame, so a walk that asks at every position in order finds most slots
// without a hash lookup; any other id at a position is looked up and
// replaces what the position held.
//
// The owner clears the cache whenever a slot may stop meaning its id.
class BatchLayoutCache
{
public:
    // lookup(id) returns the slot of an id the position does not know.
    template <typename Lookup>
    int slot(qsizetype position, KorvanId id, Lookup&& lookup)
    {
        const auto p = size_t(position);
        if (p < m_entries.size()) {
            auto& entry = m_entries[p];
            if (entry.first == id)
                return entry.second;
            entry = {id, lookup(id)};
            return entry.second;
        }
        const int found = lookup(id);
        if (p == m_entries.size())
            m_entries.emplace_back(id, found);
        return found;
    }

    void clear() { m_entries.clear(); }

private:
    std::vector<std::pair<KorvanId, int>> m_entries;
};
