#pragma once
// The statistics block of the state-space file as a table: every counter and timer in
// the order it is written, with its section, its key (padding included) and where its
// value lives. Writers walk the table instead of naming each counter.

#include <cstddef>

#include "engine/SpaceCounters.h"
#include "model/GlobalCounters.h"

namespace tempa {

struct CCounterEntry {
    enum Owner { kSpace, kGlobal };
    const char* section;
    const char* key;
    Owner owner;
    int index;  // sc::Id for kSpace, gc::Id for kGlobal
};

extern const CCounterEntry kCounterTable[];
extern const size_t kCounterTableSize;

// The key names of the first two statistics entries.
inline constexpr const char* kNodeNumKey = "NodeNum-----------------";
inline constexpr const char* kGenTimeKey = "GenTime-----------------";
inline constexpr const char* kNodeNotSameKey = "node_num_notsameg-------";
inline constexpr const char* kOtherKey = "other-------------------";
inline constexpr const char* kMemoryKey = "memory------------------";

}  // namespace tempa
