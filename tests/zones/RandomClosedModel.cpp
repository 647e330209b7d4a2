/*
 * Draws a closed timed network and its properties from a seed and writes them as the text of a
 * compiled model, then offers helpers that load such texts into a CSystem. CGenerator works in two
 * passes: Draw fills the member lists, and Write turns them into sections and keys without drawing
 * anything more. Both share one numbering, integers first and clocks right after, with processes,
 * locations and jumps counted from 1. The random numbers come from one stream, so the order of the
 * draws is part of what a seed means: an added or moved draw changes the models.
 */
#include "zones/RandomClosedModel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "engine/RandomModel.h"
#include "platform/RecordingMessageBox.h"
#include "support/TestSupport.h"

namespace tempa::test {

namespace {

using randommodel::N;

// One comparison of variable id (plus id2 when that is set) with bound. The relation codes are 1
// ==, 2 <, 3 <=, 4 >, 5 >= and 6 !=, so {3, 3, 2} says that variable 3 is at most 2.
struct SAtom {
    int id = 0;  // variable or clock id
    int relation = 0;
    int bound = 0;
    int id2 = 0;  // a second integer term (coefficient 1), 0 for none
};

// {v, 1, v, false} is v := v + 1 and {x, 0, 0, true} sets clock x to 0. Ids start at 1, which is
// why a source of 0 can mean that no variable is added.
struct SAssignItem {
    int target = 0;
    int constant = 0;
    int source = 0;  // 0: none, else target := constant + source
    bool reset = false;
};

// from and to count locations from 1. A channel of -1 marks an unsynchronised jump; otherwise
// synType is 0 to receive, 1 to send and 2 for a binary jump that does both.
struct SJump {
    int from = 1, to = 1;
    std::vector<SAtom> guard;
    std::vector<SAssignItem> items;
    int channel = -1;
    int synType = 0;
    int broadcast = 0;
};

// The active clocks sit in a std::set, so Write lists them by rising id whatever order they were
// found in.
struct SLocation {
    std::vector<SAtom> invariant;
    std::set<int> active;
};

// jumps stays sorted by from, and Write numbers the jumps by their place in this list. init counts
// from 1, while locations is indexed from 0.
struct SProcess {
    std::vector<SLocation> locations;
    std::vector<SJump> jumps;
    std::vector<int> clocks;  // ids of its own clocks
    int init = 1;
};

// The property file's relation coding (its own order of the six relations).
int FileRelation(int relation) {
    // Swaps < with > and <= with >=: 2 becomes 4, 3 becomes 5 and the other way round. Property
    // atoms go through this table; the constraints of guards and invariants are written with the
    // plain codes.
    static const int kCode[] = {0, 1, 4, 5, 2, 3, 6};
    return kCode[relation];
}

// Gives the relation that holds exactly when the given one fails, which is 7 minus the code: <=
// (3) gives > (4).
int NegatedRelation(int relation) {
    static const int kNegated[] = {0, 6, 5, 4, 3, 2, 1};
    return kNegated[relation];
}

// One generator makes one text: Draw appends to the member lists without clearing them, so Text
// runs once per object.
class CGenerator {
  public:
    CGenerator(uint64_t seed, const SClosedModelShape& shape)
        : m_rnd(seed * 0x9e3779b97f4a7c15ULL + 0x5851f42d4c957f2dULL), m_shape(shape) {}

    std::string Text() {
        Draw();
        return Write();
    }

  private:
    // Both ends can be drawn: for {2, 3} this is 2 plus a draw below 2, thus 2 or 3. It needs
    // first <= second.
    int Between(const std::pair<int, int>& range) {
        return range.first + m_rnd.Below(range.second - range.first + 1);
    }
    // Turns a clock index counted from 0 into its id. With 2 integers the ids 1 and 2 are taken,
    // so clock 0 has id 3, and ClockLimit(3) goes back to entry 3 - 2 - 1 = 0. m_ints must be
    // drawn before either is used.
    int Clock(int k) const { return m_ints + 1 + k; }
    int ClockLimit(int id) const { return m_clockLimit[static_cast<size_t>(id - m_ints - 1)]; }

    // Only ==, <= and >= are drawn, which keeps the guard closed. The braces fix the order of the
    // two draws from left to right; as arguments of a plain call their order would be left to the
    // compiler, and one seed could give different files.
    SAtom ClockGuard(int id) {
        static const int kClosed[] = {1, 3, 5};
        return {id, kClosed[m_rnd.Below(3)], m_rnd.Below(ClockLimit(id) + 1)};
    }

    // The steps build on each other: the integer count fixes the clock ids, clocks need their
    // processes before invariants and guards are drawn, the extra receivers need the drawn jumps,
    // and the activity needs the finished jumps and the clocks that the properties compare.
    void Draw() {
        m_processes = Between(m_shape.processes);
        m_ints = m_rnd.Below(3);
        for (int i = 0; i < m_ints; ++i) {
            // The bound is 1 to 3 and the start value lies between 0 and that bound. Both lists
            // are indexed by id - 1.
            m_intMax.push_back(1 + m_rnd.Below(3));
            m_intInit.push_back(m_rnd.Below(m_intMax.back() + 1));
        }
        m_model.resize(static_cast<size_t>(m_processes));
        const int clocks = Between(m_shape.clocks);
        for (int k = 0; k < clocks; ++k) {
            // Each clock gets its own limit and a random owner, so a process may end up with
            // several clocks or none. Code that picks one of a process's clocks therefore checks
            // for an empty list first.
            m_clockLimit.push_back(1 + m_rnd.Below(m_shape.largestConstant));
            m_model[static_cast<size_t>(m_rnd.Below(m_processes))].clocks.push_back(Clock(k));
        }
        const int channels = 1 + m_rnd.Below(2);
        // Channels count from 1 and entry 0 stays unused. Whether a channel is broadcast is
        // settled here once, so that the jumps on it agree.
        m_broadcast.assign(static_cast<size_t>(channels) + 1, 0);
        for (int c = 1; c <= channels; ++c) m_broadcast[static_cast<size_t>(c)] = m_rnd.Below(2);
        // receivers[p][c] counts the broadcast receivers of process p on channel c. DrawJump and
        // AddBroadcastReceivers both consult it to keep to one.
        std::vector<std::vector<int>> receivers(
            static_cast<size_t>(m_processes),
            std::vector<int>(static_cast<size_t>(channels) + 1, 0));

        for (int p = 0; p < m_processes; ++p) {
            SProcess& proc = m_model[static_cast<size_t>(p)];
            proc.locations.resize(static_cast<size_t>(Between(m_shape.locations)));
            const int locations = static_cast<int>(proc.locations.size());
            proc.init = 1 + m_rnd.Below(locations);
            // In each location a clock of the process has a one in three chance of an invariant x
            // <= bound. The bound is 0 one time in eight, which lets no time pass there, and
            // otherwise 1 up to the clock's limit.
            for (SLocation& loc : proc.locations)
                for (int x : proc.clocks)
                    if (m_rnd.OneIn(3))
                        loc.invariant.push_back(
                            {x, 3, m_rnd.OneIn(8) ? 0 : 1 + m_rnd.Below(ClockLimit(x))});
            // Taking the source locations in order leaves the jump list sorted by source, which
            // the insertion in AddBroadcastReceivers relies on.
            for (int from = 1; from <= locations; ++from) {
                const int jumps = Between(m_shape.jumps);
                for (int k = 0; k < jumps; ++k)
                    proc.jumps.push_back(DrawJump(p, from, locations, channels, receivers));
            }
        }
        AddBroadcastReceivers(receivers);
        DrawProperties();
        DrawActivity();
    }

    // A broadcast is taken only when every process with a receiver is ready for it: give
    // the other processes of a sender a receiver now and then, so that broadcasts with
    // several receivers happen.
    void AddBroadcastReceivers(std::vector<std::vector<int>>& receivers) {
        // The senders are read from a copy taken before any insertion, so the walk covers the
        // jumps as first drawn.
        const std::vector<SProcess> drawn = m_model;
        for (size_t p = 0; p < drawn.size(); ++p)
            for (const SJump& sender : drawn[p].jumps) {
                // Passes over unsynchronised jumps, binary channels and receivers.
                if (sender.channel < 0 || !sender.broadcast || sender.synType != 1) continue;
                const size_t c = static_cast<size_t>(sender.channel);
                for (size_t q = 0; q < m_model.size(); ++q) {
                    // The coin is thrown only for another process that has no receiver on this
                    // channel yet. A process that loses the toss may get a new chance with a later
                    // sender on the same channel.
                    if (q == p || receivers[q][c] > 0 || !m_rnd.OneIn(2)) continue;
                    SProcess& proc = m_model[q];
                    const int locations = static_cast<int>(proc.locations.size());
                    SJump j;
                    j.from = 1 + m_rnd.Below(locations);
                    j.to = 1 + m_rnd.Below(locations);
                    j.channel = sender.channel;
                    j.broadcast = 1;
                    j.synType = 0;
                    if (!proc.clocks.empty() && m_rnd.OneIn(2))
                        j.guard.push_back(ClockGuard(
                            proc.clocks[static_cast<size_t>(m_rnd.Below(proc.clocks.size()))]));
                    for (int x : proc.clocks)
                        if (m_rnd.OneIn(3)) j.items.push_back({x, 0, 0, true});
                    // Jumps are listed by source location.
                    auto at = std::find_if(proc.jumps.begin(), proc.jumps.end(),
                                           [&](const SJump& k) { return k.from > j.from; });
                    // at is the first jump with a larger source, so the new jump goes behind those
                    // with the same one: among sources 1, 1, 2, 3 a new jump from 2 lands before
                    // the 3. When no source is larger, at is the end.
                    proc.jumps.insert(at, j);
                    // Keeps a later sender on this channel from giving the process a second
                    // receiver.
                    receivers[q][c] = 1;
                }
            }
    }

    // Draws the target, clock guards, an integer action, clock resets and the channel, in this
    // order. The guard atoms form a conjunction, so two of them can contradict each other (x == 0
    // and x >= 2), and such a jump is never taken.
    SJump DrawJump(int p, int from, int locations, int channels,
                   std::vector<std::vector<int>>& receivers) {
        const SProcess& proc = m_model[static_cast<size_t>(p)];
        SJump j;
        j.from = from;
        j.to = 1 + m_rnd.Below(locations);
        if (!proc.clocks.empty()) {
            if (m_rnd.OneIn(2))
                j.guard.push_back(
                    ClockGuard(proc.clocks[static_cast<size_t>(m_rnd.Below(proc.clocks.size()))]));
            if (m_rnd.OneIn(4))
                j.guard.push_back(
                    ClockGuard(proc.clocks[static_cast<size_t>(m_rnd.Below(proc.clocks.size()))]));
        }
        if (m_ints > 0 && m_rnd.OneIn(2)) {
            const int v = 1 + m_rnd.Below(m_ints);
            const int max = m_intMax[static_cast<size_t>(v - 1)];
            // The step up is guarded by v < max and the step down by v > 0, so neither leaves
            // 0..max from inside it: with max 3 a value of 2 may go to 3, and at 3 the guard is
            // false.
            switch (m_rnd.Below(5)) {
                case 0:  // v := constant
                    j.items.push_back({v, m_rnd.Below(max + 1), 0, false});
                    break;
                case 1:  // v := v + 1 below the bound
                    j.items.push_back({v, 1, v, false});
                    j.guard.push_back({v, 2, max});
                    break;
                case 2:  // v := v - 1 above 0 (a coefficient of -1 would end the term list)
                    j.items.push_back({v, -1, v, false});
                    j.guard.push_back({v, 4, 0});
                    break;
                case 3:  // a guard alone, now and then over both integers
                    // The atom over both integers compares their sum by <, <=, > or >= (codes 2 to
                    // 5). Its bound runs up to twice the max of the variable just drawn, for
                    // example 0 to 4 with a max of 2.
                    if (m_ints == 2 && m_rnd.OneIn(2))
                        j.guard.push_back({1, 2 + m_rnd.Below(4), m_rnd.Below(2 * max + 1), 2});
                    else
                        j.guard.push_back({v, m_rnd.OneIn(2) ? 1 : 6, m_rnd.Below(max + 1)});
                    break;
                default:  // beyond the bound: stored all the same
                    j.items.push_back({v, max + 1, 0, false});
                    break;
            }
        }
        // Resets follow the integer assignment in the item list. One in six sets its clock to 1
        // instead of 0.
        for (int x : proc.clocks)
            if (m_rnd.OneIn(3)) j.items.push_back({x, m_rnd.OneIn(6) ? 1 : 0, 0, true});
        if (m_rnd.OneIn(3)) {
            const int c = 1 + m_rnd.Below(channels);
            j.channel = c;
            j.broadcast = m_broadcast[static_cast<size_t>(c)];
            // Draws a receiver (0) or a sender (1). The increment further down counts broadcast
            // receivers: the first in a process finds 0 and stays, a later one finds more than 0
            // and becomes a sender.
            j.synType = m_rnd.Below(2);
            // Now and then a binary jump that both sends and receives.
            if (!j.broadcast && m_rnd.OneIn(6)) j.synType = 2;
            // A second broadcast receiver in one process is refused by the compilers.
            if (j.synType == 0 && j.broadcast &&
                receivers[static_cast<size_t>(p)][static_cast<size_t>(c)]++ > 0)
                j.synType = 1;
        }
        return j;
    }

    // A property asks about a target, a conjunction of atoms: type 0 whether one of one or
    // two targets is reached, type 1 whether a target is never reached (one term per
    // negated atom).
    void DrawProperties() {
        for (int i = 0; i < 3; ++i) {
            SPropertyText property;
            property.type = m_rnd.Below(2);
            std::vector<SPropertyAtom> target = DrawTarget();
            if (property.type == 0) {
                property.terms.push_back(target);
                if (m_rnd.OneIn(3)) property.terms.push_back(DrawTarget());
            } else {
                // Not (a and b) is (not a) or (not b), so a target of two atoms becomes two terms
                // of one atom each. Flipping negated does the negation and leaves the relation as
                // drawn.
                for (SPropertyAtom atom : target) {
                    atom.negated = 1 - atom.negated;
                    property.terms.push_back({atom});
                }
            }
            m_properties.push_back(property);
        }
    }

    // A location atom keeps the location number in b and leaves relation at 0. For integers and
    // clocks b is the constant they are compared with.
    struct SPropertyAtom {
        int v = 0;  // id, or minus the process number of a location atom
        int b = 0;
        int relation = 0;
        int negated = 0;
    };
    // terms is a disjunction and the atoms inside a term are a conjunction: {{a, b}, {c}} reads (a
    // and b) or c.
    struct SPropertyText {
        int type = 0;
        std::vector<std::vector<SPropertyAtom>> terms;
    };

    std::vector<SPropertyAtom> DrawTarget() {
        std::vector<SPropertyAtom> atoms;
        const int n = 1 + m_rnd.Below(3);
        for (int a = 0; a < n; ++a) atoms.push_back(DrawTargetAtom());
        return atoms;
    }

    // An atom of a target. A clock atom's states are closed (==, <=, >= after its
    // negation), so that a target is a closed set and never reaching it too.
    SPropertyAtom DrawTargetAtom() {
        SPropertyAtom atom;
        // Of the five kinds, 1 asks for an integer, 2 for a clock and the rest for a location.
        // Without integers in the model, kind 1 becomes a location too. Kind 2 picks among the
        // clocks of the whole model, so there must be at least one.
        const int kind = m_rnd.Below(5);
        const int clocks = static_cast<int>(m_clockLimit.size());
        if (kind == 1 && m_ints > 0) {
            atom.v = 1 + m_rnd.Below(m_ints);
            // The constant reaches one past the bound, which is the value that DrawJump's last
            // case stores.
            atom.b = m_rnd.Below(m_intMax[static_cast<size_t>(atom.v - 1)] + 2);
            atom.relation = 1 + m_rnd.Below(6);
            atom.negated = m_rnd.Below(2);
        } else if (kind == 2) {
            atom.v = Clock(m_rnd.Below(clocks));
            atom.b = m_rnd.Below(ClockLimit(atom.v) + 2);
            static const int kClosed[] = {1, 3, 5};
            const int effective = kClosed[m_rnd.Below(3)];
            atom.negated = m_rnd.Below(2);
            // The stored pair means the same as effective: for <= with negated set the relation
            // becomes >, and not (x > 2) is x <= 2.
            atom.relation = atom.negated ? NegatedRelation(effective) : effective;
            m_propertyClocks.insert(atom.v);
        } else {
            // Mostly a location the process does not start in.
            const int p = 1 + m_rnd.Below(m_processes);
            const SProcess& proc = m_model[static_cast<size_t>(p - 1)];
            const int locations = static_cast<int>(proc.locations.size());
            atom.v = -p;
            atom.b = 1 + m_rnd.Below(locations);
            // A hit on the start location moves on to the next one three times in four, wrapping
            // round: with 3 locations, 3 becomes 3 % 3 + 1 = 1. With a single location it stays 1.
            if (atom.b == proc.init && !m_rnd.OneIn(4)) atom.b = atom.b % locations + 1;
            atom.negated = m_rnd.OneIn(5) ? 1 : 0;
        }
        return atom;
    }

    // Which clocks each location keeps active.
    void DrawActivity() {
        // Drawn once for the whole model, so its processes are either all reduced or all left with
        // their full clock lists.
        const bool reduced = m_rnd.OneIn(3);
        for (SProcess& proc : m_model) {
            const size_t n = proc.locations.size();
            // read[l] holds the clocks compared in location l itself, by its invariant or by the
            // guards of jumps leaving it. Guards can hold integer atoms as well, and the id test
            // leaves those out.
            std::vector<std::set<int>> read(n);
            for (size_t l = 0; l < n; ++l)
                for (const SAtom& a : proc.locations[l].invariant) read[l].insert(a.id);
            for (const SJump& j : proc.jumps)
                for (const SAtom& a : j.guard)
                    if (a.id > m_ints) read[static_cast<size_t>(j.from - 1)].insert(a.id);
            for (size_t l = 0; l < n; ++l) {
                std::set<int>& active = proc.locations[l].active;
                if (!reduced) {
                    active.insert(proc.clocks.begin(), proc.clocks.end());
                    continue;
                }
                // Read here or in a location reachable from here.
                std::vector<bool> seen(n, false);
                // A depth-first search along the jumps, starting with l itself. Assignments play
                // no part: a clock counts as read later even if a jump on the way resets it. seen
                // is set when a location is pushed, so each is handled once and cycles end.
                std::vector<size_t> todo{l};
                seen[l] = true;
                while (!todo.empty()) {
                    const size_t k = todo.back();
                    todo.pop_back();
                    active.insert(read[k].begin(), read[k].end());
                    for (const SJump& j : proc.jumps)
                        if (static_cast<size_t>(j.from - 1) == k &&
                            !seen[static_cast<size_t>(j.to - 1)]) {
                            seen[static_cast<size_t>(j.to - 1)] = true;
                            todo.push_back(static_cast<size_t>(j.to - 1));
                        }
                }
                for (int x : proc.clocks)
                    if (m_propertyClocks.count(x)) active.insert(x);
            }
        }
    }

    // Guards and invariants are referred to by number, and the numbers are given out while
    // locations and jumps are written. Their own sections can therefore only follow after the last
    // process.
    std::string Write() {
        CObjText obj;
        obj.Section("General");
        obj.Key("ProcessNumber", m_processes);
        obj.Section("Variable");
        // A clock's Max: its largest constant, raised above every property constant as the
        // property compiler does.
        std::vector<int> clockMax(m_clockLimit.size(), 0);
        // Raises a clock's Max to bound. Integer ids are ignored, since integers keep the Max that
        // was drawn for them.
        auto note = [&](int id, int bound) {
            if (id > m_ints) {
                int& m = clockMax[static_cast<size_t>(id - m_ints - 1)];
                m = std::max(m, bound);
            }
        };
        for (const SProcess& proc : m_model) {
            for (const SLocation& loc : proc.locations)
                for (const SAtom& a : loc.invariant) note(a.id, a.bound);
            for (const SJump& j : proc.jumps)
                for (const SAtom& a : j.guard) note(a.id, a.bound);
        }
        // A property constant must stay below Max: with guards up to 3, a constant of 3 makes it
        // 4, while 2 leaves it at 3. Location atoms have a negative v and drop out together with
        // the integers.
        for (const SPropertyText& property : m_properties)
            for (const auto& term : property.terms)
                for (const SPropertyAtom& a : term)
                    if (a.v > m_ints && a.b >= clockMax[static_cast<size_t>(a.v - m_ints - 1)])
                        clockMax[static_cast<size_t>(a.v - m_ints - 1)] = a.b + 1;
        // Runs on from the integers to the clocks and so gives the same ids that Clock() computes.
        int id = 0;
        for (int i = 0; i < m_ints; ++i) {
            ++id;
            obj.Key(N("Name%d", id), N("v%d", i + 1));
            obj.Key(N("InitValue%d", id), m_intInit[static_cast<size_t>(i)]);
            obj.Key(N("Max%d", id), m_intMax[static_cast<size_t>(i)]);
            obj.Key(N("Min%d", id), 0);
            obj.Key(N("Type%d", id), 0);
        }
        for (size_t c = 0; c < m_clockLimit.size(); ++c) {
            ++id;
            obj.Key(N("Name%d", id), N("x%d", static_cast<int>(c) + 1));
            obj.Key(N("InitValue%d", id), 0);
            obj.Key(N("Max%d", id), clockMax[c]);
            obj.Key(N("Min%d", id), 0);
            obj.Key(N("Type%d", id), 1);
        }
        std::vector<std::vector<SAtom>> constraints;
        // Stores a conjunction and returns its number, counted from 1. An empty one gives 0 and
        // gets neither key nor section. The cast makes both returns int, as the deduced return
        // type of a lambda requires.
        auto constraint = [&](const std::vector<SAtom>& atoms) {
            if (atoms.empty()) return 0;
            constraints.push_back(atoms);
            return static_cast<int>(constraints.size());
        };
        for (int p = 1; p <= m_processes; ++p) {
            const SProcess& proc = m_model[static_cast<size_t>(p - 1)];
            obj.Section(N("Process%d", p));
            obj.Key("ProcessName", N("P%d", p));
            obj.Key("InitLocation", proc.init);
            obj.Section(N("Location%d", p));
            for (size_t l = 1; l <= proc.locations.size(); ++l) {
                const SLocation& loc = proc.locations[l - 1];
                const int li = static_cast<int>(l);
                obj.Key(N("Name%d", li), N("l%d", li));
                int k = 0;
                for (int x : loc.active) obj.Key(N("ActiveClock%d-%d", li, ++k), x);
                if (const int n = constraint(loc.invariant)) obj.Key(N("Invariable%d", li), n);
            }
            obj.Section(N("Jump%d", p));
            for (size_t k = 1; k <= proc.jumps.size(); ++k) {
                const SJump& j = proc.jumps[k - 1];
                const int ji = static_cast<int>(k);
                obj.Key(N("From%d", ji), j.from);
                obj.Key(N("To%d", ji), j.to);
                if (const int n = constraint(j.guard)) obj.Key(N("Guard%d", ji), n);
                // Written for unsynchronised jumps too, with -1; the two keys after it are left
                // out for them.
                obj.Key(N("Syn%d", ji), j.channel);
                if (j.channel > 0) {
                    obj.Key(N("SynType%d", ji), j.synType);
                    obj.Key(N("Broadcast%d", ji), j.broadcast);
                }
                int item = 0;
                for (const SAssignItem& a : j.items) {
                    ++item;
                    obj.Key(N("Assign%d-%d", ji, item), a.target);
                    // A reset is written as an ordinary constant assignment plus this key, which
                    // repeats the target.
                    if (a.reset) obj.Key(N("Reset%d-%d", ji, item), a.target);
                    obj.Key(N("C%d-%d", ji, item), a.constant);
                    if (a.source) {
                        obj.Key(N("K%d-%d-%d", ji, item, 1), 1);
                        obj.Key(N("V%d-%d-%d", ji, item, 1), a.source);
                    }
                }
            }
        }
        // Section n holds the conjunction that constraint() numbered n. An atom is written as a
        // sum with coefficient 1 for each of its one or two variables.
        for (size_t n = 1; n <= constraints.size(); ++n) {
            obj.Section(N("Constraint%d", static_cast<int>(n)));
            const std::vector<SAtom>& atoms = constraints[n - 1];
            for (size_t k = 1; k <= atoms.size(); ++k) {
                const int ki = static_cast<int>(k);
                obj.Key(N("R1-%d", ki), atoms[k - 1].relation);
                obj.Key(N("B1-%d", ki), atoms[k - 1].bound);
                obj.Key(N("K1-%d-1", ki), 1);
                obj.Key(N("V1-%d-1", ki), atoms[k - 1].id);
                if (atoms[k - 1].id2) {
                    obj.Key(N("K1-%d-2", ki), 1);
                    obj.Key(N("V1-%d-2", ki), atoms[k - 1].id2);
                }
            }
        }
        obj.Section("Property");
        obj.Key("PropertyNum", static_cast<int>(m_properties.size()));
        for (size_t i = 1; i <= m_properties.size(); ++i) {
            const SPropertyText& property = m_properties[i - 1];
            const int pi = static_cast<int>(i);
            obj.Section(N("Property%d", pi));
            obj.Key(N("Type%d", pi), property.type);
            for (size_t t = 1; t <= property.terms.size(); ++t) {
                const int ti = static_cast<int>(t);
                for (size_t c = 1; c <= property.terms[t - 1].size(); ++c) {
                    const SPropertyAtom& a = property.terms[t - 1][c - 1];
                    const int ci = static_cast<int>(c);
                    obj.Key(N("K%d-%d-%d", pi, ti, ci), 1);
                    obj.Key(N("N%d-%d-%d", pi, ti, ci), a.negated);
                    obj.Key(N("V%d-%d-%d", pi, ti, ci), a.v);
                    obj.Key(N("B%d-%d-%d", pi, ti, ci), a.b);
                    // Only positive ids get a relation key: a location atom is complete with its
                    // process in v and its location in b.
                    if (a.v > 0) obj.Key(N("R%d-%d-%d", pi, ti, ci), FileRelation(a.relation));
                }
            }
        }
        return obj.Text();
    }

    CRandom m_rnd;
    SClosedModelShape m_shape;
    int m_processes = 0;
    int m_ints = 0;
    std::vector<int> m_intMax, m_intInit;
    std::vector<int> m_clockLimit;  // per clock: the constants it is compared with are 0..limit
    std::vector<int> m_broadcast;   // per channel
    std::vector<SProcess> m_model;
    std::vector<SPropertyText> m_properties;
    std::set<int> m_propertyClocks;
};

}  // namespace

// The model is drawn and written right here; the generator is a temporary, and only the text is
// kept.
CRandomClosedModel::CRandomClosedModel(uint64_t seed, const SClosedModelShape& shape)
    : m_text(CGenerator(seed, shape).Text()) {}

void ReadCompiledModel(const std::string& path, CSystem& system,
                       std::vector<std::string>* messages) {
    // Must be built before ImportSystem, so that the boxes of both reads are recorded.
    CRecordingMessageBox boxes;
    system.ImportSystem(path);
    system.ReadProperties(path);
    // Replaces the caller's list instead of adding to it.
    if (messages) *messages = boxes.infos;
}

std::string ReadObjText(const std::string& folder, const std::string& name, const std::string& text,
                        CSystem& system, std::vector<std::string>* messages) {
    const std::string path = folder + "/" + name + ".obj";
    WriteFile(path, text);
    ReadCompiledModel(path, system, messages);
    return path;
}

std::string CompileTchecker(const std::string& folder, const std::string& name,
                            const std::string& model, const std::string& properties,
                            CSystem& system) {
    // The model and its properties share a base name. The command line names only the .txt, and
    // the .obj is then read from the same folder under that name.
    const std::string source = folder + "/" + name + ".txt";
    WriteFile(source, model);
    WriteFile(folder + "/" + name + ".pro", properties);
    const std::string log = folder + "/" + name + ".log";
    // The single quotes keep a path with spaces in one piece for the shell. 2>&1 stands after the
    // redirection, so both output streams end up in the log, which is returned on failure.
    const std::string command =
        "'" + std::string(TEMPA_BIN_DIR) + "/modc.tab.exe' '" + source + "' >'" + log + "' 2>&1";
    if (std::system(command.c_str()) != 0)
        return "modc.tab.exe failed on " + name + ":\n" + ReadFile(log);
    // Reached only after exit status 0. The reader's messages are not handed on here, so an empty
    // result speaks for the compiler run alone.
    ReadCompiledModel(folder + "/" + name + ".obj", system);
    return "";
}

}  // namespace tempa::test
