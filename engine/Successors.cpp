// Jump successors: the state reached by one jump, a synchronised pair or a broadcast, and
// the successor node handed to the lists.

#include <cstdint>
#include <string>

#include "engine/ModelLookup.h"
#include "engine/StateSpace.h"
#include "platform/RepeatLimiter.h"
#include "platform/Ticks.h"

namespace tempa {

namespace {

// Guards are tested on integer variables only; the clock bounds have already chosen
// the delay, so the guard test gets no clock map.
const ClockMap kNoClocks;

bool GuardHolds(const CJump& jump, const CState& src) {
    return jump.guard.IsSatisfy(src, kNoClocks, 1) != 0;
}

void SetLocation(CState& dst, int proc, int location) {
    if (proc >= 1 && static_cast<size_t>(proc) <= dst.locations.size())
        dst.locations[proc - 1] = location;
}

constexpr const char* kMsgOutOfRange =
    "Warning: an integer variable left its declared range; the generation goes on with the "
    "value";

// An assignment that takes an integer variable outside its declared range is told of
// (once per run, through the limiter); the value stays as assigned.
[[gnu::noinline]] void ReportOutOfRange(const CVariable& variable, int value) {
    RepeatableBox(ERepeatable::ValueOutOfRange, kMsgOutOfRange,
                  variable.Name + " = " + std::to_string(value) + ", range " +
                      std::to_string(variable.Min) + ".." + std::to_string(variable.Max));
}

void ApplyAll(const CJump& jump, CState& dst, const ClockMap& map, int period,
              const CSystem* system) {
    for (const CAssign& a : jump.assigns) {
        a.Apply(dst, map, static_cast<unsigned char>(period));
        const int t = a.Target;
        if (!system || t < 1 || static_cast<size_t>(t) > dst.values.size()) continue;
        const CVariable* variable = FindVariable(system->variables, t);
        const int v = dst.values[static_cast<size_t>(t) - 1];
        if (variable && (v < variable->Min || v > variable->Max)) ReportOutOfRange(*variable, v);
    }
}

// The common tail of every successor: find or build the clock map of dst's location
// vector (build calls buildMap(newMap), reuse calls fillValues(map)), then the
// assignments (applyAll(map)) and the renumbering of the priorities.
template <typename Build, typename Fill, typename Apply>
void FinishSuccessor(CStateSpace& space, CState& dst, Build&& buildMap, Fill&& fillValues,
                     Apply&& applyAll) {
    const int64_t h = space.GetHashIndex(dst);
    ClockMap* map = space.FindClockMap(h);
    if (!map) {
        // Built in place: the new entry is the stored copy, and entries of a std::map stay
        // where they are, so the source's map (another entry) stays valid.
        space.clockMaps.emplace(h, ClockMap{});
        // Found again so that the other successors of this jump find it remembered.
        map = space.FindClockMap(h);
        buildMap(*map);
    } else {
        fillValues(*map);
    }
    applyAll(*map);
    dst.NormPrior();
}

// The receiver jump of a match record, or nullptr when the record names no jump.
const CJump* Receiver(const CSystem& system, const CMatch& match) {
    const CLocation* location = FindLocation(system, match.process, match.location);
    if (!location || match.positions.empty()) return nullptr;
    const int q = match.positions[0];
    if (q < 0 || static_cast<size_t>(q) >= location->jumps.size()) return nullptr;
    return &location->jumps[q];
}

}  // namespace

int CStateSpace::NextStateByJump(const CState& src, CState& dst, const CJump& jump, int proc,
                                 int period, const ClockMap& clocks) {
    ++counters[sc::n8_NextStateByJump];
    CScopedTimer t(counters[sc::t8_NextStateByJump]);
    if (!GuardHolds(jump, src)) {
        t.Cancel();
        return 0;
    }
    dst = src;
    SetLocation(dst, proc, jump.To);
    FinishSuccessor(
        *this, dst,
        [&](ClockMap& m) { GetNewClockMap(dst, src, m, clocks, proc, jump.From, jump.To, period); },
        [&](const ClockMap& m) {
            GetNewClockValue(dst, src, m, clocks, proc, jump.From, jump.To, period);
        },
        [&](const ClockMap& m) { ApplyAll(jump, dst, m, period, system); });
    return 1;
}

int CStateSpace::NextStateByJump_Syn(const CState& src, CState& dst, const CJump& jump1, int proc1,
                                     const CJump& jump2, int proc2, int period,
                                     const ClockMap& clocks) {
    ++counters[sc::n8_NextStateByJump];
    if (!GuardHolds(jump1, src) || !GuardHolds(jump2, src)) return 0;
    dst = src;
    SetLocation(dst, proc1, jump1.To);
    SetLocation(dst, proc2, jump2.To);
    FinishSuccessor(
        *this, dst,
        [&](ClockMap& m) {
            GetNewClockMap_Syn(dst, src, m, clocks, proc1, jump1.From, jump1.To, proc2, jump2.From,
                               jump2.To, period);
        },
        [&](const ClockMap& m) {
            GetNewClockValue_Syn(dst, src, m, clocks, proc1, jump1.From, jump1.To, proc2,
                                 jump2.From, jump2.To, period);
        },
        [&](const ClockMap& m) {
            // jump2's right-hand sides see jump1's results.
            ApplyAll(jump1, dst, m, period, system);
            ApplyAll(jump2, dst, m, period, system);
        });
    return 1;
}

int CStateSpace::NextStateByJump_Brd(const CState& src, CState& dst, const CJump& sender, int proc,
                                     int period, const ClockMap& clocks) {
    ++counters[sc::n8_NextStateByJump];
    if (!GuardHolds(sender, src) || !system) return 0;
    dst = src;
    SetLocation(dst, proc, sender.To);
    for (const CMatch& match : sender.matches) {
        // A record that names no jump leaves the broadcast without a partner it needs.
        const CJump* receiver = Receiver(*system, match);
        if (!receiver || !GuardHolds(*receiver, src)) return 0;
        SetLocation(dst, match.process, receiver->To);
    }
    FinishSuccessor(
        *this, dst, [&](ClockMap& m) { GetNewClockMap_Brd(dst, src, m, clocks, period); },
        [&](const ClockMap& m) { GetNewClockValue_Brd(dst, src, m, clocks, period); },
        [&](const ClockMap& m) {
            ApplyAll(sender, dst, m, period, system);
            for (const CMatch& match : sender.matches)
                ApplyAll(*Receiver(*system, match), dst, m, period, system);
        });
    return 1;
}

int CStateSpace::AddSuccessor(const CState& state, int theta, const CJump& jump) {
    CNode node(state, theta, jump);
    return AddNodeW_P_List(node, waiting, passed);
}

int CStateSpace::AddSuccessor_Syn(const CState& state, int theta, const CJump& jump1,
                                  const CJump& jump2) {
    CNode node(state, theta, jump1, jump2);
    return AddNodeW_P_List(node, waiting, passed);
}

int CStateSpace::AddSuccessor_Brd(const CState& state, int theta, const CJump& sender) {
    CNode node(state, theta, sender);
    if (system) {
        for (const CMatch& match : sender.matches) {
            if (const CJump* receiver = Receiver(*system, match))
                node.resets.insert(node.resets.end(), receiver->resets.begin(),
                                   receiver->resets.end());
        }
    }
    return AddNodeW_P_List(node, waiting, passed);
}

}  // namespace tempa
