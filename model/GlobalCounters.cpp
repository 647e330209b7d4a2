/*
 * Defines the shared counter array, zero at start, and its reset.
 */
#include "model/GlobalCounters.h"

namespace tempa {

uint32_t g_counters[gc::kCount] = {};

void ResetGlobalCounters() {
    for (uint32_t& c : g_counters) c = 0;
}

}  // namespace tempa
