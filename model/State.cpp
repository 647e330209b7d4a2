#include "model/State.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "model/GlobalCounters.h"
#include "platform/MessageBox.h"
#include "platform/RepeatLimiter.h"
#include "platform/Ticks.h"

namespace tempa {

namespace {

constexpr const char* kMaxLengthOutOfRange =
    "ERROR.计算MaxLength越界。函数CState::GetDelayLengthInState()\n";
// Lengths are computed in 64 bits and a longer one is taken as this many steps, which
// leaves room for the + 1 of a count of delay states.
constexpr int64_t kLongest = std::numeric_limits<int>::max() - 1;

// A slot of clocks that lies inside the state's arrays, else -1 (a broken map must not
// make a delay read or write outside the arrays).
int SlotIn(const CState& state, int slot) {
    if (slot < 0) return -1;
    const size_t s = static_cast<size_t>(slot);
    return s < state.clockValues.size() && s < state.priorities.size() ? slot : -1;
}

// The Max of clock id, or nullptr when the variable table has no such entry.
const int* MaxOf(const std::vector<CVariable>* variables, int id) {
    if (!variables || id < 1 || static_cast<size_t>(id) > variables->size()) return nullptr;
    return &(*variables)[id - 1].Max;
}

// Moves the clocks of state by steps in a state of period d (d > 0): each clock gains
// steps / d, one more when its priority is below steps % d, and its class rotates.
// With variables each clock is capped at its Max; slots whose flag is cleared stand still.
// Values wrap in 32 bits.
void Advance(CState& state, int steps, int64_t d, const ClockMap& clocks,
             const std::vector<CVariable>* variables, const std::vector<char>* moving) {
    const int64_t q = static_cast<int64_t>(steps) / d;
    const int64_t r = static_cast<int64_t>(steps) % d;
    // Loop invariants read once: the slot limit and the variable table.
    const size_t slots = std::min(state.clockValues.size(), state.priorities.size());
    const CVariable* table = variables ? variables->data() : nullptr;
    const size_t known = variables ? variables->size() : 0;
    int* values = state.clockValues.data();
    unsigned char* priorities = state.priorities.data();
    for (const auto& [id, mapped] : clocks) {
        if (mapped < 0 || static_cast<size_t>(mapped) >= slots) continue;
        if (moving && !(*moving)[mapped]) continue;
        const int64_t p = priorities[mapped];
        int64_t value = static_cast<int64_t>(values[mapped]) + q + (p < r ? 1 : 0);
        if (id >= 1 && static_cast<size_t>(id) <= known && value >= table[id - 1].Max)
            value = table[id - 1].Max;
        values[mapped] = static_cast<int32_t>(static_cast<uint32_t>(value));
        // (p - r + d) mod d without a division for the usual 0 <= r < d, 0 <= p < d.
        int64_t rotated = p - r;
        if (rotated < 0) rotated += d;
        if (rotated < 0 || rotated >= d) rotated = (rotated % d + d) % d;
        priorities[mapped] = static_cast<unsigned char>(rotated);
    }
}

// One flag per clock slot, cleared for the held clocks that clocks contains. Returns
// whether a held clock was found.
bool MarkHeld(const CState& state, const ClockIds& held, const ClockMap& clocks,
              std::vector<char>& moving) {
    moving.assign(state.clockValues.size(), 1);
    bool found = false;
    for (int id : held) {
        const auto it = clocks.find(id);
        if (it == clocks.end()) continue;
        found = true;
        if (it->second >= 0 && static_cast<size_t>(it->second) < moving.size())
            moving[it->second] = 0;
    }
    return found;
}

// The delay that AA forms compute with: period - 1 when a held clock is active, else
// period. A zero divisor (period 1 with a held clock) moves nothing.
void AdvanceHeld(CState& state, int steps, const ClockIds& held, int period, const ClockMap& clocks,
                 const std::vector<CVariable>& variables) {
    if (steps == 0 || period == 0) return;
    static thread_local std::vector<char> moving;
    const bool anyHeld = MarkHeld(state, held, clocks, moving);
    const int64_t d = anyHeld ? int64_t{period} - 1 : period;
    if (d == 0) return;
    Advance(state, steps, d, clocks, &variables, &moving);
}

// The smallest (Max - value) * multiplier + priority over the moving clocks, -1 if there
// is none; a negative length is reported and skipped. Every length counts, however long
// (at most kLongest).
int SmallestLength(const CState& state, const std::vector<CVariable>& variables, int multiplier,
                   const ClockMap& clocks, const std::vector<char>* moving) {
    int64_t best = kLongest;
    bool found = false;
    for (const auto& [id, mapped] : clocks) {
        const int slot = SlotIn(state, mapped);
        const int* max = MaxOf(&variables, id);
        // A clock without a slot or a variable entry has no length to contribute.
        if (slot < 0 || !max) continue;
        if (moving && !(*moving)[slot]) continue;
        const int64_t len =
            std::min((static_cast<int64_t>(*max) - state.clockValues[slot]) * multiplier +
                         state.priorities[slot],
                     kLongest);
        if (len < 0) {
            RepeatableBox(ERepeatable::MaxLengthOutOfRange, kMaxLengthOutOfRange);
        } else if (len <= best) {
            best = len;
            found = true;
        }
    }
    return found ? static_cast<int>(best) : -1;
}

// Set bits of x. Without a hardware popcount in the target, std::popcount is a library
// call, which costs more than these few operations.
inline unsigned BitCount(uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
    return static_cast<unsigned>((x * 0x0101010101010101ULL) >> 56);
}

}  // namespace

CState::CState() {
    Bump(gc::ns0_State);
}

void CState::Clear() {
    locations.clear();
    values.clear();
    clockValues.clear();
    priorities.clear();
}

void CState::NextByDelay(const CState& from, int steps, int period, const ClockMap& clocks) {
    CScopedTimer t(Timer(gc::ts1_NextByDelay));
    Bump(gc::ns1_NByDelay);
    if (this != &from) *this = from;
    if (steps == 0 || period == 0) return;
    Advance(*this, steps, period, clocks, nullptr, nullptr);
}

void CState::NextByDelay(const CState& from, int steps, int period, const ClockMap& clocks,
                         const std::vector<CVariable>& variables) {
    CScopedTimer t(Timer(gc::ts1_NextByDelay));
    Bump(gc::ns1_NByDelay);
    if (this != &from) *this = from;
    if (steps == 0 || period == 0) return;
    Advance(*this, steps, period, clocks, &variables, nullptr);
}

void CState::NextByDelay(int steps, int period, const ClockMap& clocks,
                         const std::vector<CVariable>& variables) {
    CScopedTimer t(Timer(gc::ts1_NextByDelay));
    Bump(gc::ns1_NByDelay);
    if (steps == 0 || period == 0) return;
    Advance(*this, steps, period, clocks, &variables, nullptr);
}

void CState::NextByDelay_AA(const CState& from, int steps, const ClockIds& held, int period,
                            const ClockMap& clocks, const std::vector<CVariable>& variables) {
    CScopedTimer t(Timer(gc::ts2_NextByDelay_AA));
    Bump(gc::ns2_NByDelay_AA);
    if (this != &from) *this = from;
    AdvanceHeld(*this, steps, held, period, clocks, variables);
}

void CState::NextByDelay_AA(int steps, const ClockIds& held, int period, const ClockMap& clocks,
                            const std::vector<CVariable>& variables) {
    CScopedTimer t(Timer(gc::ts2_NextByDelay_AA));
    Bump(gc::ns2_NByDelay_AA);
    AdvanceHeld(*this, steps, held, period, clocks, variables);
}

int CState::GetPeriod() const {
    Bump(gc::ns3_GetPeriod);
    CScopedTimer t(Timer(gc::ts3_GetPeriod));
    if (priorities.empty()) return 0;
    unsigned char largest = 0;
    for (unsigned char p : priorities)
        if (p > largest) largest = p;
    return largest + 1;
}

void CState::NormPrior() {
    Bump(gc::ns4_NormPrior);
    CScopedTimer t(Timer(gc::ts4_NormPrior));
    if (priorities.empty()) {
        t.Cancel();
        return;
    }
    // A priority is a byte, so the distinct values form a 256-bit set, and the new
    // priority of a value is the number of smaller values in it.
    std::array<uint64_t, 4> present{};
    for (unsigned char p : priorities) present[p >> 6] |= uint64_t{1} << (p & 63);
    if ((present[1] | present[2] | present[3]) == 0) {
        // The usual case: every priority below 64, one word holds the set. Values that
        // are already 0..k-1 keep their numbers.
        if ((present[0] & (present[0] + 1)) == 0) return;
        for (unsigned char& p : priorities)
            p = static_cast<unsigned char>(BitCount(present[0] & ((uint64_t{1} << p) - 1)));
        return;
    }
    std::array<unsigned, 4> below{};
    for (size_t w = 1; w < present.size(); ++w) below[w] = below[w - 1] + BitCount(present[w - 1]);
    for (unsigned char& p : priorities) {
        const uint64_t smaller = present[p >> 6] & ((uint64_t{1} << (p & 63)) - 1);
        p = static_cast<unsigned char>(below[p >> 6] + BitCount(smaller));
    }
}

int CState::GetDelayLengthInState(const std::vector<CVariable>& variables, int period,
                                  const ClockMap& clocks) const {
    return SmallestLength(*this, variables, period, clocks, nullptr);
}

int CState::GetDelayLen_AA(const std::vector<CVariable>& variables, const ClockIds& held,
                           const ClockMap& clocks) const {
    static thread_local std::vector<char> moving;
    MarkHeld(*this, held, clocks, moving);
    Bump(gc::ns5_GetDelayLen_AA);
    CScopedTimer t(Timer(gc::ts5_GetDelayLen_AA));
    const int p = GetPeriod();
    return SmallestLength(*this, variables, p - 1, clocks, &moving);
}

int CState::IsSameClock(const CState& other) const {
    Bump(gc::ns6_IsSameClock);
    CScopedTimer t(Timer(gc::ts6_IsSameClock));
    if (other.clockValues.size() < clockValues.size()) return 0;
    if (other.priorities.size() < priorities.size()) return 0;
    for (size_t i = 0; i < clockValues.size(); ++i)
        if (clockValues[i] != other.clockValues[i]) return 0;
    for (size_t i = 0; i < priorities.size(); ++i)
        if (priorities[i] != other.priorities[i]) return 0;
    return 1;
}

}  // namespace tempa
