/*
 * Builds the table of statistics rows by expanding the same counter lists twice: first into one
 * padded key constant per name, then into rows pointing to those constants. Rows follow the order
 * of the expansions inside the table, so moving one there changes the order writers meet.
 */
#include "engine/CounterTable.h"

#include <array>

namespace tempa {

namespace {

// name padded with '-' to Width characters, as a string constant.
template <size_t Width, size_t N>
constexpr std::array<char, Width + 1> PaddedKey(const char (&name)[N]) {
    static_assert(N - 1 <= Width, "a counter name is longer than its key");
    // The extra element stays 0 and ends the string: "abc" with width 5 gives "abc--".
    std::array<char, Width + 1> key{};
    for (size_t i = 0; i < Width; ++i) key[i] = i < N - 1 ? name[i] : '-';
    return key;
}

#define TEMPA_COUNTER_KEY(a, name, width) constexpr auto kKey_##name = PaddedKey<width>(#name);
TEMPA_SPACE_TIMERS(TEMPA_COUNTER_KEY, )
TEMPA_SPACE_COUNTERS(TEMPA_COUNTER_KEY, )
TEMPA_STATE_COUNTERS(TEMPA_COUNTER_KEY, )
TEMPA_STATE_TIMERS(TEMPA_COUNTER_KEY, )
TEMPA_OTHER_COUNTERS(TEMPA_COUNTER_KEY, )
TEMPA_OTHER_TIMERS(TEMPA_COUNTER_KEY, )
#undef TEMPA_COUNTER_KEY

}  // namespace

// The row keeps only a pointer, which stays valid because the keys are constants at namespace
// scope.
#define TEMPA_SPACE_ENTRY(section, name, width) \
    {section, kKey_##name.data(), CCounterEntry::kSpace, sc::name},
#define TEMPA_GLOBAL_ENTRY(section, name, width) \
    {section, kKey_##name.data(), CCounterEntry::kGlobal, gc::name},
// The sections in the order the file has them.
// clang-format off
const CCounterEntry kCounterTable[] = {
    TEMPA_SPACE_TIMERS(TEMPA_SPACE_ENTRY, "CSPTime")
    TEMPA_STATE_TIMERS(TEMPA_GLOBAL_ENTRY, "CSTTime")
    TEMPA_OTHER_TIMERS(TEMPA_GLOBAL_ENTRY, "OTHTime")
    TEMPA_SPACE_COUNTERS(TEMPA_SPACE_ENTRY, "Info")
    TEMPA_STATE_COUNTERS(TEMPA_GLOBAL_ENTRY, "CState")
    TEMPA_OTHER_COUNTERS(TEMPA_GLOBAL_ENTRY, "COther")
};
// clang-format on
#undef TEMPA_SPACE_ENTRY
#undef TEMPA_GLOBAL_ENTRY

// Counted here because the header declares the array without a bound.
const size_t kCounterTableSize = sizeof(kCounterTable) / sizeof(kCounterTable[0]);

}  // namespace tempa
