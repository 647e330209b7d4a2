#pragma once
// CState: one global state of the network (where every process is, every integer value,
// and for every active clock its integer part and the rank of its fractional part), with
// the delay operations on it. It lives with the model because the model's evaluation and
// the properties read states; the engine computes with them.

#include <cstdint>
#include <map>
#include <vector>

#include "model/SmallVector.h"
#include "model/Variable.h"

namespace tempa {

// Clock id (1-based position in the variable table) -> slot in a state's clock arrays.
using ClockMap = std::map<int, int>;

// A state's arrays keep the usual model sizes inline (eight processes, eight clocks, two
// integer variables) so that copying a state allocates nothing; larger models spill onto
// the heap.
using LocationVector = CSmallVector<int, 8>;
using ValueVector = CSmallVector<int, 2>;
using ClockValueVector = CSmallVector<int, 8>;
using PriorityVector = CSmallVector<unsigned char, 8>;
// Clock ids: the clocks reset on the way to a node, the clocks a delay holds. One or two
// in the usual jump, inline.
using ClockIds = CSmallVector<int, 2>;

// Selects the constructors that count nothing: copies made outside the algorithm (a node
// decoded from a packed store, a scratch node of the lists) are no states it builds.
struct SNoCount {
    explicit SNoCount() = default;
};
inline constexpr SNoCount kNoCount{};

class CState {
  public:
    // Four empty vectors; counts one ns0_State.
    CState();
    // Four empty vectors; counts nothing.
    explicit CState(SNoCount) {}
    // Copies count nothing.
    CState(const CState&) = default;
    CState(CState&&) noexcept = default;
    CState& operator=(const CState&) = default;
    CState& operator=(CState&&) noexcept = default;

    // Empties the four vectors (capacity may stay).
    void Clear();
    // Equal when all four arrays are, entry by entry. Not counted.
    bool operator==(const CState& other) const = default;

    // this = from delayed by steps, no ceiling. ns1_NByDelay, ts1_NextByDelay.
    void NextByDelay(const CState& from, int steps, int period, const ClockMap& clocks);
    // this = from delayed by steps, each clock capped at its Max.
    void NextByDelay(const CState& from, int steps, int period, const ClockMap& clocks,
                     const std::vector<CVariable>& variables);
    // this delayed in place by steps, with ceiling.
    void NextByDelay(int steps, int period, const ClockMap& clocks,
                     const std::vector<CVariable>& variables);
    // this = from delayed by steps with the held clocks standing still, with ceiling.
    // ns2_NByDelay_AA, ts2_NextByDelay_AA. A zero divisor (period 1 with a held clock
    // present) moves no clock.
    void NextByDelay_AA(const CState& from, int steps, const ClockIds& held, int period,
                        const ClockMap& clocks, const std::vector<CVariable>& variables);
    void NextByDelay_AA(int steps, const ClockIds& held, int period, const ClockMap& clocks,
                        const std::vector<CVariable>& variables);
    // Largest priority + 1; 0 without clocks. ns3_GetPeriod, ts3_GetPeriod.
    int GetPeriod() const;
    // Renumbers the priorities densely, keeping their order. ns4_NormPrior, ts4_NormPrior.
    void NormPrior();
    // Largest step count after which every clock is still at most its Max (however long,
    // up to INT_MAX - 1); -1 if none.
    // Shows "ERROR.计算MaxLength越界。函数CState::GetDelayLengthInState()\n" for a clock
    // already beyond its Max. Not counted.
    int GetDelayLengthInState(const std::vector<CVariable>& variables, int period,
                              const ClockMap& clocks) const;
    // The same over the clocks not held, with multiplier GetPeriod() - 1.
    // ns5_GetDelayLen_AA, ts5_GetDelayLen_AA (and GetPeriod's own counters).
    int GetDelayLen_AA(const std::vector<CVariable>& variables, const ClockIds& held,
                       const ClockMap& clocks) const;
    // 1 if clockValues and priorities equal other's over this state's slots, else 0;
    // 0 when other has fewer entries. ns6_IsSameClock, ts6_IsSameClock.
    int IsSameClock(const CState& other) const;

    LocationVector locations;      // per process: current location number (1-based)
    ValueVector values;            // per integer variable, in id order
    ClockValueVector clockValues;  // per slot: integer part of the clock
    PriorityVector priorities;     // per slot: rank of the fractional part
};

}  // namespace tempa
