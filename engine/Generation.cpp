// The generation loop: the initial node, the breadth-first loop over the waiting list,
// the expansion of a node into its delay states and the jump successors of those states.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/ModelLookup.h"
#include "engine/StateSpace.h"
#include "platform/MessageBox.h"
#include "platform/RepeatLimiter.h"
#include "platform/Ticks.h"

namespace tempa {

namespace {

constexpr const char* kMsgInitState = "Error when InitState\n";
constexpr const char* kMsgNoClockMap = "error:此node没有加入活动时钟。Generate().\n";
constexpr const char* kMsgThetaInvalid = "error: when theta==-2,出错.ExpandW_Node()a.\n";
constexpr const char* kMsgUnboundedNoReset =
    "error: 这条路径不出现。when theta==无穷,重置时钟为空是不可能的.ExpandW_Node()b.\n";
constexpr const char* kMsgLatestJump = "Note:模型输入不符合要求。GetNewPW_list()";
constexpr const char* kMsgLatestSyn = "Note:模型输入不符合要求。NextStateByJump_Syn()";
constexpr const char* kMsgLatestBrd = "Note:模型输入不符合要求。NextStateByJump_Brd()";
constexpr const char* kMsgTooManyClocks =
    "Error.Generate(). The model has %d clocks; at most 64 are supported.";
constexpr const char* kMsgTooManyVectors =
    "Error.Generate(). The model has more than 2^62 location vectors.";
constexpr const char* kMsgStopped =
    "Generation stopped after %d nodes; the verdicts cover only these nodes.";
constexpr const char* kMsgRepeats =
    "Note: generation repeats itself after %d nodes and ends there; the nodes found are all "
    "it would find.";

constexpr int kMaxClocks = 64;
// The longest delay tried; lengths are taken as at most this (Timing.cpp).
constexpr int kNoDelay = std::numeric_limits<int>::max() - 1;
constexpr uint32_t kProgressIntervalMs = 100;

const std::vector<CVariable> kNoVariables;

// text with its one "%d" replaced by n.
std::string WithNumber(const char* text, int n) {
    std::string s(text);
    const size_t at = s.find("%d");
    if (at != std::string::npos) s.replace(at, 2, std::to_string(n));
    return s;
}

bool IsEmpty(const CState& s) {
    return s.locations.empty() && s.values.empty() && s.clockValues.empty() && s.priorities.empty();
}

// The jump at position q of location loc of process proc, or nullptr outside the lists.
const CJump* JumpAt(const CSystem& system, int proc, int loc, int q) {
    const CLocation* location = FindLocation(system, proc, loc);
    if (!location || q < 0 || static_cast<size_t>(q) >= location->jumps.size()) return nullptr;
    return &location->jumps[q];
}

// True when process proc (1-based) is in location loc in the location vector V.
bool IsAt(const LocationVector& V, int proc, int loc) {
    return proc >= 1 && static_cast<size_t>(proc) <= V.size() && V[proc - 1] == loc;
}

// The counters one successor step bumps; kNone marks a counter the form leaves alone.
constexpr sc::Id kNone = sc::kCount;
struct SStepCounters {
    sc::Id err = kNone;         // the latest delay is an error
    sc::Id found22 = kNone;     // unbounded: found, theta 1 without GetTheta
    sc::Id found22aa = kNone;   // unbounded: found, theta from GetTheta
    sc::Id none22bb = kNone;    // unbounded: no successor at either try
    sc::Id beyond33 = kNone;    // bounded: earliest beyond latest, the step ends
    sc::Id found44 = kNone;     // bounded: found at the earliest delay
    sc::Id try44aa = kNone;     // bounded: each try at the earliest delay
    sc::Id latest44bb = kNone;  // bounded: found at the latest delay too
    sc::Id none55 = kNone;      // bounded: no successor at the earliest delay
};
constexpr SStepCounters kJumpCounters = {.err = sc::n5_GetNewW_P_List_err,
                                         .found22 = sc::n5_GetNewW_P_List22,
                                         .found22aa = sc::n5_GetNewW_P_List22aa,
                                         .none22bb = sc::n5_GetNewW_P_List22bb,
                                         .beyond33 = sc::n5_GetNewW_P_List33,
                                         .found44 = sc::n5_GetNewW_P_List44,
                                         .try44aa = sc::n5_GetNewW_P_List44aa,
                                         .latest44bb = sc::n5_GetNewW_P_List44bb,
                                         .none55 = sc::n5_GetNewW_P_List55};
constexpr SStepCounters kSynCounters = {.err = sc::n5_GetNewW_P_List_err,
                                        .found22 = sc::n5_GetNewW_P_List22};
constexpr SStepCounters kBrdCounters = {.err = sc::n5_GetNewW_P_List_err};

// The three successor forms, as the one step below needs them: the latest and earliest
// delay, the successor state, theta, and the successor node.
struct SJumpForm {
    CStateSpace& s;
    int proc;
    const CJump& J;
    static constexpr const SStepCounters& counters = kJumpCounters;
    static constexpr const char* latestMessage = kMsgLatestJump;
    static constexpr ERepeatable latestId = ERepeatable::LatestJump;
    int MaxLength(const CState& x, int p, const ClockMap& c) {
        return s.GetMaxLength(x, J, proc, p, c);
    }
    int LowLength(const CState& x, int p, const ClockMap& c) {
        return s.GetLowLength(x, J, proc, p, c);
    }
    int Next(const CState& x, CState& y, int p, const ClockMap& c) {
        return s.NextStateByJump(x, y, J, proc, p, c);
    }
    int Theta(const CState& a, const CState& b, int maxLen, const SThetaSource* from) {
        return s.GetTheta(a, b, maxLen, J, proc, from);
    }
    void Add(const CState& x, int theta) { s.AddSuccessor(x, theta, J); }
    // Unbounded latest delay: theta 1 without GetTheta when no clock can be reset.
    bool ThetaOneUnbounded() const { return J.resetFlags.empty(); }
};

struct SSynForm {
    CStateSpace& s;
    int proc1;
    const CJump& J1;
    int proc2;
    const CJump& J2;
    static constexpr const SStepCounters& counters = kSynCounters;
    static constexpr const char* latestMessage = kMsgLatestSyn;
    static constexpr ERepeatable latestId = ERepeatable::LatestSyn;
    int MaxLength(const CState& x, int p, const ClockMap& c) {
        return s.GetMaxLength_Syn(x, J1, proc1, J2, proc2, p, c);
    }
    int LowLength(const CState& x, int p, const ClockMap& c) {
        return s.GetLowLength_Syn(x, J1, proc1, J2, proc2, p, c);
    }
    int Next(const CState& x, CState& y, int p, const ClockMap& c) {
        return s.NextStateByJump_Syn(x, y, J1, proc1, J2, proc2, p, c);
    }
    int Theta(const CState& a, const CState& b, int maxLen, const SThetaSource* from) {
        return s.GetTheta_Syn(a, b, maxLen, J1, proc1, J2, proc2, from);
    }
    void Add(const CState& x, int theta) { s.AddSuccessor_Syn(x, theta, J1, J2); }
    bool ThetaOneUnbounded() const { return J1.resetFlags.empty() && J2.resetFlags.empty(); }
};

struct SBrdForm {
    CStateSpace& s;
    int proc;
    const CJump& J;
    static constexpr const SStepCounters& counters = kBrdCounters;
    static constexpr const char* latestMessage = kMsgLatestBrd;
    static constexpr ERepeatable latestId = ERepeatable::LatestBrd;
    int MaxLength(const CState& x, int p, const ClockMap& c) {
        return s.GetMaxLength_Brd(x, J, proc, p, c);
    }
    int LowLength(const CState& x, int p, const ClockMap& c) {
        return s.GetLowLength_Brd(x, J, proc, p, c);
    }
    int Next(const CState& x, CState& y, int p, const ClockMap& c) {
        return s.NextStateByJump_Brd(x, y, J, proc, p, c);
    }
    int Theta(const CState& a, const CState& b, int maxLen, const SThetaSource* from) {
        return s.GetTheta_Brd(a, b, maxLen, J, proc, from);
    }
    void Add(const CState& x, int theta) { s.AddSuccessor_Brd(x, theta, J); }
    bool ThetaOneUnbounded() const { return false; }
};

void Count(CStateSpace& s, sc::Id id) {
    if (id != kNone) ++s.counters[id];
}

// The successors of the delay states by one form: at the earliest delay of every delay
// state, with theta covering the window up to the latest delay.
template <typename Form>
void SuccessorStep(CStateSpace& s, Form form, const std::vector<CState>& states, int p,
                   const ClockMap& clocks) {
    // A, B and C are constructed (and counted) on every call, also when p is 0.
    CState A;  // successor at the earliest delay
    CState B;  // a delay state delayed to the latest delay
    CState C;  // successor at the latest delay
    if (states.empty()) return;
    const SStepCounters& n = Form::counters;
    const std::vector<CVariable>& variables = s.system ? s.system->variables : kNoVariables;

    if (p == 0) {
        if (form.Next(states[0], A, 0, clocks) == 1) form.Add(A, 1);
        return;
    }
    int maxLen = form.MaxLength(states[0], p, clocks);
    if (maxLen == -2) {
        Count(s, n.err);
        return;
    }
    if (maxLen == -1) {
        for (const CState& x : states) {
            const int low = form.LowLength(x, p, clocks);
            // -1 is GetLowLength's error (after its message): no try from this state. The
            // pair and broadcast lengths already turn it into 0.
            if (low == -1 || low > kNoDelay) continue;
            bool found = false;
            for (int k = low; k <= low + (low < kNoDelay ? 1 : 0); ++k) {
                s.work.NextByDelay(x, k, p, clocks, variables);
                if (form.Next(s.work, A, p, clocks) != 1) continue;
                int theta = 1;
                if (form.ThetaOneUnbounded()) {
                    Count(s, n.found22);
                } else {
                    theta = form.Theta(A, A, -1, nullptr);
                    Count(s, n.found22aa);
                }
                form.Add(A, theta);
                found = true;
                break;
            }
            if (!found) Count(s, n.none22bb);
        }
        return;
    }
    for (size_t i = 0; i < states.size(); ++i) {
        const CState& x = states[i];
        if (i > 0) maxLen = form.MaxLength(x, p, clocks);
        const int low = form.LowLength(x, p, clocks);
        if (low == -1) continue;
        // A recomputed latest delay of -1 or -2 lies below every earliest delay here.
        if (low > maxLen) {
            Count(s, n.beyond33);
            return;
        }
        Count(s, n.try44aa);
        s.work.NextByDelay(x, low, p, clocks, variables);
        if (form.Next(s.work, A, p, clocks) != 1) {
            Count(s, n.none55);
            continue;
        }
        Count(s, n.found44);
        int theta = 1;
        if (low != maxLen) {
            int m = maxLen;
            for (;;) {
                B.NextByDelay(x, m, p, clocks);
                if (form.Next(B, C, p, clocks) == 1) {
                    Count(s, n.latest44bb);
                    break;
                }
                if (m < maxLen) {
                    RepeatableBox(Form::latestId, Form::latestMessage);
                    break;
                }
                m = maxLen - 1;
                if (m <= low) break;
            }
            // A C that no try has built has no clocks to measure the window by. A was
            // built from x with the ceiling, C without it: theta measures A's reference
            // clock from its value before the ceiling.
            const SThetaSource from{x, low, p, clocks};
            if (m != low && !IsEmpty(C)) theta = form.Theta(A, C, maxLen, &from);
        }
        form.Add(A, theta);
    }
}

}  // namespace

int CStateSpace::Generate() {
    CNode node;
    const uint32_t start = TickCount();
    m_stopped = false;
    // Nothing of an earlier, failed or stopped generation may be expanded in this one.
    waiting.clear();
    delayStates.clear();
    ClearSpace();
    // The walk index follows the store of this generation only.
    struct SWalkScope {
        CWalkIndex& index;
        ~SWalkScope() { index.SetActive(false); }
    } walkScope{m_walk};
    m_walk.SetActive(m_walkIndex);
    // FindClockMap may remember its last entry while this generation adds to clockMaps.
    struct SClockMemoScope {
        CStateSpace& space;
        ~SClockMemoScope() {
            space.m_clockMemo = false;
            space.m_lastClockMap = nullptr;
        }
    } memoScope{*this};
    m_lastClockMap = nullptr;
    m_clockMemo = true;
    // Messages that can come once per state are shown once per generation; the summary
    // of their repeats closes it, however it ends.
    const CRepeatScope repeatRun;
    CRepeatLimiter& limiter = RepeatLimiter();
    int expanding = -1;
    limiter.SetContext([&] {
        SRepeatContext c;
        c.node = expanding;
        for (size_t i = 0; i < node.state.locations.size(); ++i)
            c.where += (i ? " " : "") + std::to_string(i + 1) + "." +
                       std::to_string(node.state.locations[i]);
        return c;
    });
    // The time a box waits for the user is no generation time.
    const uint32_t waitedBefore = BoxWaitMs();
    struct SRepeatScope {
        CRepeatLimiter& limiter;
        CStateSpace& space;
        uint32_t start;
        uint32_t waitedBefore;
        ~SRepeatScope() {
            limiter.SetContext(nullptr);
            limiter.ShowSummary();
            space.m_runTime = static_cast<int>(TickCount() - start - (BoxWaitMs() - waitedBefore));
        }
    } repeatScope{limiter, *this, start, waitedBefore};

    if (system) {
        // The model was read after binding; the reader has already reported why it is
        // invalid.
        if (system->invalid) return 0;
        if (system->ClockNumber > kMaxClocks) {
            InformationBox(WithNumber(kMsgTooManyClocks, system->ClockNumber));
            return 0;
        }
        ComputeWeights();
        if (m_weightsOverflow) {
            InformationBox(kMsgTooManyVectors);
            return 0;
        }
    }

    if (!InitState(node)) {
        InformationBox(kMsgInitState);
        return 0;
    }
    passed.push_back(node);
    waiting.push_back(node);
    m_repeat.Begin(m_repeatDetection);

    m_genStart = start;
    m_lastReport = start;
    m_expandStopped = false;
    while (!waiting.empty()) {
        bool stop = m_nodeLimit > 0 && passed.size() >= static_cast<size_t>(m_nodeLimit);
        if (!stop) stop = ProgressSaysStop();
        if (stop) {
            m_repeat.End();
            m_stopped = true;
            InformationBox(WithNumber(kMsgStopped, static_cast<int>(passed.size())));
            return 0;
        }
        if (m_repeat.RepeatsForever(passed, waiting, passedIndex, clockMaps.size())) {
            InformationBox(WithNumber(kMsgRepeats, static_cast<int>(passed.size())));
            // What is still waiting would only store and queue the same nodes again.
            waiting.clear();
            break;
        }

        // The front node stays queued when its clock map is missing.
        waiting.Front(node);
        const int64_t h = GetHashIndex(node.state);
        const auto map = clockMaps.find(h);
        if (map == clockMaps.end()) {
            m_repeat.End();
            InformationBox(kMsgNoClockMap);
            return 0;
        }
        waiting.pop_front();
        m_repeat.TookFront();
        ++expanding;
        const int p = node.state.GetPeriod();
        ExpandW_Node(node, p, map->second);
        if (m_expandStopped) {
            // The node's successors are not generated: the run ends with what it stored.
            for (CState& s : delayStates) s.Clear();
            delayStates.clear();
            m_repeat.End();
            m_stopped = true;
            InformationBox(WithNumber(kMsgStopped, static_cast<int>(passed.size())));
            return 0;
        }
        if (!delayStates.empty()) GetNewW_P_List(delayStates, p, map->second);
    }
    m_repeat.End();
    GenTime = static_cast<int>(TickCount() - start - (BoxWaitMs() - waitedBefore));
    return 1;
}

int CStateSpace::InitState(CNode& node) {
    ClockMap C;
    MaskMap M;
    if (!BuildInitialState(node.state, C)) return 0;
    const int64_t h = GetHashIndex(node.state);
    const uint64_t mask = GetResetMask(node);
    M.emplace(mask, 0);
    passedIndex[h] = std::move(M);
    clockMaps[h] = std::move(C);
    m_walk.Add(h, mask, 0, node, clockMaps[h], system->variables, system->VarNumber);
    node.resets.clear();
    node.next_at = -1;
    node.theta = 1;
    return 1;
}

int CStateSpace::BuildInitialState(CState& state, ClockMap& clocks) {
    if (!system) return 0;
    state.Clear();
    for (const CVariable& v : system->variables)
        if (v.Type == 0) state.values.push_back(v.InitValue);
    const int n = ProcessCount(*system);
    for (int i = 1; i <= n; ++i) {
        const int loc = system->processes[i - 1].InitLocation;
        const CLocation* location = FindLocation(*system, i, loc);
        if (!location) return 0;
        state.locations.push_back(loc);
        for (int c : location->activeClocks) {
            const CVariable* clock = FindVariable(system->variables, c);
            // A clock active in two initial locations would need two slots.
            if (!clock || clocks.count(c)) return 0;
            state.clockValues.push_back(clock->InitValue);
            state.priorities.push_back(0);
            clocks.emplace(c, static_cast<int>(state.clockValues.size()) - 1);
        }
    }
    return 1;
}

void CStateSpace::ExpandW_Node(const CNode& node, int p, const ClockMap& clocks) {
    ++counters[sc::n3_ExpandW_Node];
    CScopedTimer t(counters[sc::t3_ExpandW_Node]);
    const std::vector<CVariable>& variables = system ? system->variables : kNoVariables;
    work = node.state;
    delayStates.push_back(work);
    if (p == 0) {
        t.Cancel();
        return;
    }
    if (node.theta == -2) {
        RepeatableBox(ERepeatable::ThetaInvalid, kMsgThetaInvalid);
        return;
    }
    int last;
    if (node.theta == -1) {
        if (node.resets.empty()) {
            RepeatableBox(ERepeatable::UnboundedNoReset, kMsgUnboundedNoReset);
            return;
        }
        last = work.GetDelayLen_AA(variables, node.resets, clocks);
    } else {
        if (node.resets.empty() || node.theta <= 1) return;
        last = node.theta - 1;
    }
    for (int k = 1; k <= last; ++k) {
        work.NextByDelay_AA(node.state, k, node.resets, p, clocks, variables);
        delayStates.push_back(work);
        // A delay line may hold hundreds of millions of states (constants of 10^8): the
        // memory bound and Cancel must reach inside it.
        if ((k & 0xFFFF) == 0 && ProgressSaysStop()) {
            m_expandStopped = true;
            return;
        }
    }
}

bool CStateSpace::ProgressSaysStop() {
    if (!m_progress) return false;
    const uint32_t now = TickCount();
    if (now - m_lastReport < kProgressIntervalMs) return false;
    m_lastReport = now;
    SGenerationProgress progress;
    progress.stored = static_cast<int>(passed.size());
    progress.waiting = static_cast<int>(waiting.size());
    progress.elapsedMs = now - m_genStart;
    return !m_progress(progress);
}

void CStateSpace::GetNewW_P_List(std::vector<CState>& states, int p, const ClockMap& clocks) {
    ++counters[sc::n5_GetNewW_P_List];
    CScopedTimer t(counters[sc::t5_GetNewW_P_List]);
    if (states.empty()) {
        t.Cancel();
        return;
    }
    if (system) {
        const LocationVector& V = states[0].locations;
        for (int k = 1; static_cast<size_t>(k) <= V.size(); ++k) {
            const CLocation* location = FindLocation(*system, k, V[k - 1]);
            if (!location) continue;
            for (const CJump& J : location->jumps) {
                if (J.Syn == -1) {
                    GetNewW_P_List_Jump(states, k, J, p, clocks);
                } else if (J.SynType == 0) {
                    // A receiving jump is taken only as a sender's partner.
                } else if (J.Broadcast == 1) {
                    bool ready = true;
                    for (const CMatch& m : J.matches)
                        ready = ready && IsAt(V, m.process, m.location);
                    if (ready) GetNewW_P_List_Brd(states, k, J, p, clocks);
                } else {
                    for (const CMatch& m : J.matches) {
                        if (!IsAt(V, m.process, m.location) || m.count <= 0) continue;
                        const size_t count =
                            std::min(static_cast<size_t>(m.count), m.positions.size());
                        for (size_t q = 0; q < count; ++q) {
                            const CJump* partner =
                                JumpAt(*system, m.process, m.location, m.positions[q]);
                            if (partner)
                                GetNewW_P_List_Syn(states, k, J, m.process, *partner, p, clocks);
                        }
                    }
                }
            }
        }
    }
    for (CState& s : delayStates) s.Clear();
    delayStates.clear();
}

void CStateSpace::GetNewW_P_List_Jump(const std::vector<CState>& states, int proc, const CJump& J,
                                      int p, const ClockMap& clocks) {
    SuccessorStep(*this, SJumpForm{*this, proc, J}, states, p, clocks);
}

void CStateSpace::GetNewW_P_List_Syn(const std::vector<CState>& states, int proc1,
                                     const CJump& jump1, int proc2, const CJump& jump2, int p,
                                     const ClockMap& clocks) {
    SuccessorStep(*this, SSynForm{*this, proc1, jump1, proc2, jump2}, states, p, clocks);
}

void CStateSpace::GetNewW_P_List_Brd(const std::vector<CState>& states, int proc,
                                     const CJump& sender, int p, const ClockMap& clocks) {
    SuccessorStep(*this, SBrdForm{*this, proc, sender}, states, p, clocks);
}

}  // namespace tempa
