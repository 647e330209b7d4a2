// Timing computations: the earliest and latest delay at which a jump (a pair, a
// broadcast) may be taken from a state, the invariant bound of a state, and the theta of
// a successor node. Lengths are counted in delay steps of the given state.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "engine/ModelLookup.h"
#include "engine/StateSpace.h"
#include "platform/MessageBox.h"
#include "platform/RepeatLimiter.h"
#include "platform/Ticks.h"

namespace tempa {

namespace {

constexpr const char* kMsgLowSource = "Error: GetLowLength().2 活动时钟没有添加。\n";
constexpr const char* kMsgLowTarget =
    "Error:3.GetLowLength().错误：非重置时钟，变成new状态下的活动时钟。\n";
constexpr const char* kMsgMaxSource = "Error: GetMaxLengthConstraint_L().2 活动时钟没有添加。\n";
constexpr const char* kMsgDelayViolated =
    "ERROR.GetDelayLength(),生成新状态的程序出错。生成新状态不符合不变量约束。\n";
constexpr const char* kMsgThetaNoMap = "Error:1.GetTheta().活动时钟没有添加。\n";
constexpr const char* kMsgThetaNoSlot = "Error:2.GetTheta().活动时钟没有添加。\n";

constexpr int kNoBound = -1;
constexpr int kViolated = -2;
// Lengths are computed in 64 bits; a longer one is taken as this many steps (no delay
// goes that far), so that every real length counts as a bound.
constexpr int64_t kLongest = std::numeric_limits<int>::max() - 1;

int32_t Wrap(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

int Clamped(int64_t length) {
    return static_cast<int>(std::clamp<int64_t>(length, std::numeric_limits<int>::min(), kLongest));
}

// Steps after which the clock in slot s still has value at most b.
int UpperLength(const CState& x, int s, int b, int period) {
    return Clamped((static_cast<int64_t>(b) - x.clockValues[s]) * period + x.priorities[s]);
}

// The smallest of a series of lengths; kNoBound when the series is empty.
struct SSmallest {
    int best = static_cast<int>(kLongest);
    bool found = false;
    void Add(int length) {
        if (length <= best) {
            best = length;
            found = true;
        }
    }
    // Adds an upper length; false (adding nothing) when it is negative: the bound is passed.
    bool AddUpper(int length) {
        if (length < 0) return false;
        Add(length);
        return true;
    }
    int Result() const { return found ? best : kNoBound; }
};

// Steps after which the clock in slot s first has value b.
int LowerLength(const CState& x, int s, int b, int period) {
    return Clamped((static_cast<int64_t>(b) - x.clockValues[s] - 1) * period + x.priorities[s] + 1);
}

// Calls f(bound) for every term of list on clock c, with bound the term's VarMin (lower)
// or VarMax (upper); stops and returns false as soon as f does.
template <typename F>
bool ForTerms(const std::vector<CConstraint>& list, int c, bool lower, F&& f) {
    for (const CConstraint& con : list) {
        const auto& bounds = lower ? con.VarMin : con.VarMax;
        const size_t n = std::min(con.VarId.size(), bounds.size());
        for (size_t k = 0; k < n; ++k)
            if (con.VarId[k] == c && !f(bounds[k])) return false;
    }
    return true;
}

bool IsReset(const CJump& jump, int c) {
    return std::find(jump.resets.begin(), jump.resets.end(), c) != jump.resets.end();
}

// The smaller of two latest delays, -1 counting as no bound.
int MinBound(int a, int b) {
    if (a == kNoBound) return b;
    if (b == kNoBound) return a;
    return std::min(a, b);
}

// The receiver jump of a match record, or nullptr when the record names no jump.
const CJump* Receiver(const CSystem& system, const CMatch& match) {
    const CLocation* location = FindLocation(system, match.process, match.location);
    if (!location || match.positions.empty()) return nullptr;
    const int j = match.positions[0];
    if (j < 0 || static_cast<size_t>(j) >= location->jumps.size()) return nullptr;
    return &location->jumps[j];
}

// A Reset_type other than none and all counts as some clocks reset.
int ResetKind(const CJump& jump) {
    return jump.Reset_type == kResetNone || jump.Reset_type == kResetAll ? jump.Reset_type
                                                                         : kResetSome;
}

// The first active clock of the first process, in process order and not skipped, whose
// current location in state has active clocks.
template <typename Skip>
std::optional<int> FirstOtherClock(const CSystem& system, const CState& state, Skip&& skip) {
    const int n = ProcessCount(system);
    for (int i = 1; i <= n; ++i) {
        if (skip(i)) continue;
        const CLocation* location = CurrentLocation(system, state, i);
        if (location && !location->activeClocks.empty()) return location->activeClocks[0];
    }
    return std::nullopt;
}

// The value the reference clock has in first, measured as last was built: first holds it
// at its Max, last does not. With source, a clock that no jump resets (reset(clock) is
// false) and that the earliest delay takes above its Max counts with that unheld value
// u = value + low / period (+ 1 when its priority is below low % period), the value
// NextByDelay gives it before the ceiling.
template <typename Reset>
int64_t FirstValue(const CSystem* system, const CState& first, int s, int clock,
                   const SThetaSource* source, Reset&& reset) {
    const int64_t capped = first.clockValues[s];
    if (!source || !system || source->period <= 0 || reset(clock)) return capped;
    const CState& d = source->delayState;
    const int t = FindSlot(source->clocks, clock, d);
    const CVariable* variable = FindVariable(system->variables, clock);
    if (t < 0 || !variable) return capped;
    const int64_t u = static_cast<int64_t>(d.clockValues[t]) + source->low / source->period +
                      (d.priorities[t] < source->low % source->period ? 1 : 0);
    return u > variable->Max ? u : capped;
}

// Theta from the reference clock: the held-clock delay steps from first to last, plus 1.
template <typename Reset>
int ThetaFromClock(CStateSpace& space, const CState& first, const CState& last, int clock,
                   const SThetaSource* source, Reset&& reset) {
    const int p = first.GetPeriod();
    const ClockMap* map = space.FindClockMap(space.GetHashIndex(first));
    if (!map) {
        RepeatableBox(ERepeatable::ThetaNoMap, kMsgThetaNoMap);
        return kViolated;
    }
    const int s = FindSlot(*map, clock, first);
    // last shares first's location vector; a shorter last is treated as a missing slot.
    if (s < 0 || FindSlot(*map, clock, last) < 0) {
        RepeatableBox(ERepeatable::ThetaNoSlot, kMsgThetaNoSlot);
        return kViolated;
    }
    const int64_t from = FirstValue(space.system, first, s, clock, source, reset);
    return Wrap((static_cast<int64_t>(last.clockValues[s]) - from) * (p - 1) - last.priorities[s] +
                first.priorities[s] + 1);
}

// GetMaxLengthInLoc for a location with an upper invariant. Kept out of line so that the
// frequent exit for a location without one stays cheap.
[[gnu::noinline]] int InvariantLength(const CState& state, const CLocation& location, int period,
                                      const ClockMap& clocks) {
    SSmallest smallest;
    for (int c : location.activeClocks) {
        const int s = FindSlot(clocks, c, state);
        if (s < 0) return kNoBound;
        const bool ok = ForTerms(location.invariant.upper, c, false, [&](int bound) {
            return smallest.AddUpper(UpperLength(state, s, bound, period));
        });
        if (!ok) return kViolated;
    }
    return smallest.Result();
}

}  // namespace

int CStateSpace::GetLowLength(const CState& state, const CJump& jump, int proc, int period,
                              const ClockMap& clocks) {
    ++counters[sc::n15_GetLowLength];
    CScopedTimer t(counters[sc::t15_GetLowLength]);
    if (!system) return 0;
    // A From or To outside the process gives no location: no clocks and no invariant.
    const CLocation* source = FindLocation(*system, proc, jump.From);
    const CLocation* target = FindLocation(*system, proc, jump.To);
    const bool targetEmpty = !target || target->invariant.lower.empty();
    if (jump.guard.lower.empty() && targetEmpty) return 0;

    int best = 0;
    auto take = [&](int s) {
        return [&, s](int bound) {
            const int l = LowerLength(state, s, bound, period);
            if (l >= 1 && l > best) best = l;
            return true;
        };
    };
    if (source) {
        for (int c : source->activeClocks) {
            const int s = FindSlot(clocks, c, state);
            if (s < 0) {
                RepeatableBox(ERepeatable::LowSource, kMsgLowSource);
                return -1;
            }
            ForTerms(jump.guard.lower, c, true, take(s));
        }
    }
    if (target) {
        for (int c : target->activeClocks) {
            if (IsReset(jump, c)) continue;
            const int s = FindSlot(clocks, c, state);
            if (s < 0) {
                RepeatableBox(ERepeatable::LowTarget, kMsgLowTarget);
                return -1;
            }
            ForTerms(target->invariant.lower, c, true, take(s));
        }
    }
    return best;
}

int CStateSpace::GetLowLength_Syn(const CState& state, const CJump& jump1, int proc1,
                                  const CJump& jump2, int proc2, int period,
                                  const ClockMap& clocks) {
    const int a = GetLowLength(state, jump1, proc1, period, clocks);
    const int b = GetLowLength(state, jump2, proc2, period, clocks);
    if (a == -1 || b == -1) return 0;
    return std::max(a, b);
}

int CStateSpace::GetLowLength_Brd(const CState& state, const CJump& sender, int proc, int period,
                                  const ClockMap& clocks) {
    int a = GetLowLength(state, sender, proc, period, clocks);
    if (a == -1) return 0;
    if (!system) return a;
    for (const CMatch& match : sender.matches) {
        const CJump* receiver = Receiver(*system, match);
        if (!receiver) continue;
        const int x = GetLowLength(state, *receiver, match.process, period, clocks);
        if (x == -1) return 0;
        a = std::max(a, x);
    }
    return a;
}

int CStateSpace::GetMaxLengthConstraint_L(const CState& state, const CJump& jump, int proc,
                                          int period, const ClockMap& clocks) {
    ++counters[sc::n17_GetMaxLengthCons_L];
    CScopedTimer t(counters[sc::t17_GetMaxLengthCnt_L]);
    if (!system) return kNoBound;
    const CLocation* source = FindLocation(*system, proc, jump.From);
    const CLocation* target = FindLocation(*system, proc, jump.To);
    const bool targetEmpty = !target || target->invariant.upper.empty();
    if (jump.guard.upper.empty() && targetEmpty) return kNoBound;

    SSmallest smallest;
    auto take = [&](int s) {
        return
            [&, s](int bound) { return smallest.AddUpper(UpperLength(state, s, bound, period)); };
    };
    if (source) {
        for (int c : source->activeClocks) {
            const int s = FindSlot(clocks, c, state);
            if (s < 0) {
                RepeatableBox(ERepeatable::MaxSource, kMsgMaxSource);
                return kNoBound;
            }
            if (!ForTerms(jump.guard.upper, c, false, take(s))) return kViolated;
        }
    }
    if (target) {
        for (int c : target->activeClocks) {
            if (IsReset(jump, c)) continue;
            const int s = FindSlot(clocks, c, state);
            if (s < 0) return kNoBound;
            if (!ForTerms(target->invariant.upper, c, false, take(s))) return kViolated;
        }
    }
    return smallest.Result();
}

int CStateSpace::GetMaxLengthInLoc(const CState& state, const CLocation& location, int period,
                                   const ClockMap& clocks) {
    ++counters[sc::n23_GetMaxLengthInLoc];
    CScopedTimer t(counters[sc::t23_GetMaxLengthInLoc]);
    // Most locations have no upper invariant: that exit stays a short path.
    if (location.invariant.upper.empty()) return kNoBound;
    return InvariantLength(state, location, period, clocks);
}

int CStateSpace::GetDelayLength(const CState& state, int period, const ClockMap& clocks) {
    ++counters[sc::n18_GetDelayLength];
    CScopedTimer t(counters[sc::t18_GetDelayLength]);
    if (!system) return kNoBound;
    SSmallest smallest;
    // A state without an entry for a process, or one naming no location, has no
    // invariant to respect there. The process table is read once per call.
    const size_t n = std::min(static_cast<size_t>(ProcessCount(*system)), state.locations.size());
    const int* current = state.locations.data();
    for (size_t i = 0; i < n; ++i) {
        const auto& locations = system->processes[i].locations;
        const int loc = current[i];
        if (loc < 1 || static_cast<size_t>(loc) > locations.size()) continue;
        const int r = GetMaxLengthInLoc(state, locations[loc - 1], period, clocks);
        if (r == kNoBound) continue;
        if (r == kViolated) {
            RepeatableBox(ERepeatable::DelayViolated, kMsgDelayViolated,
                          "invariant of process " + std::to_string(i + 1) + " at location " +
                              std::to_string(loc));
            return kViolated;
        }
        smallest.Add(r);
    }
    return smallest.Result();
}

int CStateSpace::GetMaxLength(const CState& state, const CJump& jump, int proc, int period,
                              const ClockMap& clocks) {
    ++counters[sc::n16_GetMaxLength];
    CScopedTimer t(counters[sc::t16_GetMaxLength]);
    const int a = GetMaxLengthConstraint_L(state, jump, proc, period, clocks);
    if (a == kViolated) return kViolated;
    const int c = GetDelayLength(state, period, clocks);
    if (c == kViolated) return kViolated;
    return MinBound(a, c);
}

int CStateSpace::GetMaxLength_Syn(const CState& state, const CJump& jump1, int proc1,
                                  const CJump& jump2, int proc2, int period,
                                  const ClockMap& clocks) {
    const int a = GetMaxLengthConstraint_L(state, jump1, proc1, period, clocks);
    const int b = GetMaxLengthConstraint_L(state, jump2, proc2, period, clocks);
    const int c = GetDelayLength(state, period, clocks);
    if (a == kViolated || b == kViolated || c == kViolated) return kViolated;
    return MinBound(MinBound(a, b), c);
}

int CStateSpace::GetMaxLength_Brd(const CState& state, const CJump& sender, int proc, int period,
                                  const ClockMap& clocks) {
    ++counters[sc::n16_GetMaxLength];
    int m = GetMaxLength(state, sender, proc, period, clocks);
    if (m == kViolated) return kViolated;
    if (sender.MatchNum < 1 || !system) return m;
    for (const CMatch& match : sender.matches) {
        const CJump* receiver = Receiver(*system, match);
        if (!receiver) continue;
        const int x = GetMaxLengthConstraint_L(state, *receiver, match.process, period, clocks);
        if (x == kViolated) return kViolated;
        m = MinBound(m, x);
    }
    return m;
}

int CStateSpace::GetTheta(const CState& first, const CState& last, int maxLen, const CJump& jump,
                          int proc, const SThetaSource* source) {
    ++counters[sc::n9_GetTheta];
    CScopedTimer t(counters[sc::t9_GetTheta]);
    if (!system) return 1;
    int clock = 0;
    switch (ResetKind(jump)) {
        case 0:
            ++counters[sc::n9_GetTheta11];
            return 1;
        case 2: {
            const auto other = FirstOtherClock(*system, first, [&](int i) { return i == proc; });
            if (!other) {
                ++counters[sc::n9_GetTheta44];
                return 1;
            }
            if (maxLen == -1) {
                ++counters[sc::n9_GetTheta33b];
                return -1;
            }
            ++counters[sc::n9_GetTheta33a];
            clock = *other;
            break;
        }
        default:
            if (maxLen == -1) {
                ++counters[sc::n9_GetTheta22b];
                return -1;
            }
            ++counters[sc::n9_GetTheta22a];
            clock = jump.keptClock;
            break;
    }
    return ThetaFromClock(*this, first, last, clock, source,
                          [&](int c) { return IsReset(jump, c); });
}

int CStateSpace::GetTheta_Syn(const CState& first, const CState& last, int maxLen,
                              const CJump& jump1, int proc1, const CJump& jump2, int proc2,
                              const SThetaSource* source) {
    ++counters[sc::n9_GetTheta];
    CScopedTimer t(counters[sc::t9_GetTheta]);
    if (!system) return 1;
    const int t1 = ResetKind(jump1);
    const int t2 = ResetKind(jump2);
    if (t1 == 0 && t2 == 0) {
        ++counters[sc::n9_GetTheta11];
        return 1;
    }
    int clock = 0;
    if (t1 == 1 || t2 == 1) {
        if (maxLen == -1) {
            ++counters[sc::n9_GetTheta22b];
            return -1;
        }
        ++counters[sc::n9_GetTheta22a];
        clock = t1 == 1 ? jump1.keptClock : jump2.keptClock;
    } else {
        // At least one side resets all its clocks: the reference is a clock of a process
        // whose jump does not.
        const auto other = FirstOtherClock(*system, first, [&](int i) {
            return (i == proc1 && t1 == 2) || (i == proc2 && t2 == 2);
        });
        if (!other) {
            ++counters[sc::n9_GetTheta44];
            return 1;
        }
        if (maxLen == -1) {
            ++counters[sc::n9_GetTheta33b];
            return -1;
        }
        ++counters[sc::n9_GetTheta33a];
        clock = *other;
    }
    return ThetaFromClock(*this, first, last, clock, source,
                          [&](int c) { return IsReset(jump1, c) || IsReset(jump2, c); });
}

int CStateSpace::GetTheta_Brd(const CState& first, const CState& last, int maxLen,
                              const CJump& sender, int proc, const SThetaSource* source) {
    ++counters[sc::n9_GetTheta];
    CScopedTimer t(counters[sc::t9_GetTheta]);
    if (!system) {
        t.Cancel();
        return 1;
    }
    const int kind = ResetKind(sender);
    std::optional<int> clock;
    if (kind == 1) {
        if (maxLen == -1) {
            ++counters[sc::n9_GetTheta22b];
            return -1;
        }
        ++counters[sc::n9_GetTheta22a];
        clock = sender.keptClock;
    } else {
        if (kind == 0 && sender.MatchNum < 1) {
            t.Cancel();
            return 1;
        }
        // The first receiver that keeps a clock gives the reference; otherwise a receiver
        // that resets all (or a sender that does) asks for another process's clock.
        bool search = kind == 2;
        for (const CMatch& match : sender.matches) {
            const CJump* receiver = Receiver(*system, match);
            if (!receiver) continue;
            const int rk = ResetKind(*receiver);
            if (rk == 1) {
                clock = receiver->keptClock;
                break;
            }
            if (rk == 2) search = true;
        }
        if (!clock) {
            if (!search) {
                t.Cancel();
                return 1;
            }
            clock = FirstOtherClock(*system, first, [&](int i) {
                if (i == proc) return true;
                for (const CMatch& match : sender.matches)
                    if (match.process == i) return true;
                return false;
            });
            if (!clock) {
                t.Cancel();
                return 1;
            }
            if (maxLen == -1) {
                t.Cancel();
                return -1;
            }
        }
    }
    return ThetaFromClock(*this, first, last, *clock, source, [&](int c) {
        if (IsReset(sender, c)) return true;
        for (const CMatch& match : sender.matches) {
            const CJump* receiver = Receiver(*system, match);
            if (receiver && IsReset(*receiver, c)) return true;
        }
        return false;
    });
}

}  // namespace tempa
