#pragma once
// CEntryWalk: the walk entry by entry: every stored node of the bucket is a candidate and
// none is passed over.

#include <span>

#include "engine/DelayLineWalk.h"

namespace tempa {

class CEntryWalk : public CDelayLineWalk {
  public:
    // Starts a walk over entries (node numbers, oldest first); they must stay in place
    // until it ends.
    CEntryWalk& Begin(std::span<const int> entries) {
        m_entries = entries;
        m_left = entries.size();
        return *this;
    }
    // Returns the entries newest first; passed stays empty.
    int32_t Next(SPassed& passed) override {
        passed = {};
        return m_left > 0 ? m_entries[--m_left] : -1;
    }

  private:
    std::span<const int> m_entries;
    size_t m_left = 0;
};

}  // namespace tempa
