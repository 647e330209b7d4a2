/*
 * Replaces each qualifying missable broadcast with a family of blocking ones, one for each set of
 * receivers that can take part. For one channel, Qualifies collects the receiving edges, readiness
 * variables and their updates are added, sending edges are split by receiver set, and receiving
 * edges are then spread over the channels that the senders used. This order matters: edge copies
 * must inherit the readiness updates, and the receivers need the finished table of used sets.
 * NotEnabled supplies the conditions that keep the copies of a sending edge apart. Variables,
 * channels and processes are linked by index, as the vectors grow during the work.
 */
#include "compilers/core/BroadcastEncoding.h"

#include <string>
#include <utility>
#include <vector>

namespace tempa::compiler {

namespace {

using CGuard = std::vector<CComparison>;

CComparison ReadyIs(int var, int value, CSourcePos pos) {
    CLinearExpr left, right;
    left.terms.push_back({1, var});
    right.constant = value;
    return MakeComparison(left, ERel::Eq, right, pos);
}

CUpdate SetReady(int var, int value, CSourcePos pos) {
    CUpdate u;
    u.target = var;
    u.value.constant = value;
    u.pos = pos;
    return u;
}

// One receiving process of a channel: its edge and its readiness variable.
struct SReceiver {
    int process = 0;
    int edge = 0;        // index into the process's edges before any copy is made
    int ready = -1;      // variable index
    CGuard guard;        // the edge's guard without constant-true comparisons
    bool never = false;  // a constant comparison of the guard is false
};

// Whether channel c can be encoded: some edge sends on it, every receiving guard is
// clock-free and no process receives on it twice.
bool Qualifies(const CNetwork& net, int c, std::vector<SReceiver>& receivers) {
    // The list is reused from channel to channel, so it starts empty. After a false return it can
    // hold a partial collection.
    receivers.clear();
    bool sent = false;
    for (size_t p = 0; p < net.processes.size(); ++p) {
        const CNetProcess& proc = net.processes[p];
        bool receives = false;
        for (size_t e = 0; e < proc.edges.size(); ++e) {
            const CNetEdge& edge = proc.edges[e];
            if (edge.channel != c) continue;
            if (edge.dir == ESyncDir::Send) sent = true;
            if (edge.dir != ESyncDir::Receive) continue;
            // One readiness variable and one bit of a set stand for one receiving edge, so a
            // second edge in the same process rules the channel out.
            if (receives) return false;
            receives = true;
            SReceiver r;
            r.process = static_cast<int>(p);
            r.edge = static_cast<int>(e);
            for (const CComparison& cmp : edge.guard) {
                for (const CTerm& t : cmp.terms)
                    if (net.variables[static_cast<size_t>(t.var)].kind == EVarKind::Clock)
                        return false;
                // A comparison without terms has the same value in every state: a true one is
                // dropped, a false one marks the receiver as unable to take part.
                if (cmp.terms.empty()) {
                    r.never = r.never || !ConstantHolds(cmp);
                    continue;
                }
                r.guard.push_back(cmp);
            }
            receivers.push_back(std::move(r));
        }
    }
    // An empty receiver list is accepted as long as there is a sender, whose edges then move to
    // the copy for the empty set.
    return sent;
}

// The disjoint conjunctions whose union is "r not ready or its guard false".
std::vector<CGuard> NotEnabled(const SReceiver& r, CSourcePos pos) {
    std::vector<CGuard> out{{ReadyIs(r.ready, 0, pos)}};
    // Such a receiver is not enabled whatever its readiness, so the two alternatives together
    // cover every state.
    if (r.never) {
        out.push_back({ReadyIs(r.ready, 1, pos)});
        return out;
    }
    // The prefix assumes true what the earlier alternatives denied, which makes the alternatives
    // exclude one another. A guard of n comparisons gives n + 1 of them: for x < 3 and y == 1
    // these are ready 0; ready 1 with x < 3 false; ready 1 with x < 3 true and y == 1 false. An
    // empty guard leaves only ready 0.
    CGuard prefix{ReadyIs(r.ready, 1, pos)};
    for (const CComparison& c : r.guard) {
        CGuard alt = prefix;
        CComparison negated = c;
        negated.rel = Negated(c.rel);
        alt.push_back(negated);
        out.push_back(std::move(alt));
        prefix.push_back(c);
    }
    return out;
}

// Bit k of set stands for receivers[k]. For channel go with receivers A, B and C, set 5 (binary
// 101) gives go$A+C.
std::string SetName(const CNetwork& net, const std::string& channel,
                    const std::vector<SReceiver>& receivers, unsigned set) {
    std::string name = channel + "$";
    bool first = true;
    for (size_t k = 0; k < receivers.size(); ++k) {
        if (!(set & (1u << k))) continue;
        if (!first) name += "+";
        name += net.processes[static_cast<size_t>(receivers[k].process)].name;
        first = false;
    }
    return name;
}

}  // namespace

bool CBroadcastEncoding::Apply(CNetwork& net, CDiagnostics& diags) {
    bool ok = true;
    std::vector<SReceiver> receivers;
    // Copies are appended to the same vector below; the count taken here keeps the loop to the
    // channels that came in.
    const size_t original = net.channels.size();
    for (size_t ci = 0; ci < original; ++ci) {
        const int c = static_cast<int>(ci);
        if (!net.channels[ci].broadcast || !net.channels[ci].missable) continue;
        if (!Qualifies(net, c, receivers)) continue;
        // Taken by value, since appending copies can reallocate the channel vector and would leave
        // a reference dangling.
        const std::string channelName = net.channels[ci].name;
        const CSourcePos channelPos = net.channels[ci].pos;
        // 2^receivers sets; more than the limit is an error.
        if (receivers.size() >= 13) {
            // Twelve receivers give 4096 sets, exactly the limit; thirteen give 8192. The loop
            // goes on so that later channels over this limit are reported too.
            diags.Error(net.sourcePath, channelPos, EMessage::BroadcastCopiesTooMany,
                        {channelName, std::to_string(kMaxCopies)});
            ok = false;
            continue;
        }
        // Readiness variables and their updates.
        for (SReceiver& r : receivers) {
            CNetProcess& proc = net.processes[static_cast<size_t>(r.process)];
            // The stored edge index is valid only until the edge lists are rebuilt below.
            const int source = proc.edges[static_cast<size_t>(r.edge)].from;
            CNetVariable v;
            v.name = proc.name + "." + kReadySuffix + channelName;
            v.max = 1;
            // The updates record only later moves, so the start value has to agree with the
            // initial location.
            v.init = proc.initial == source ? 1 : 0;
            v.owner = r.process;
            v.pos = proc.pos;
            net.variables.push_back(std::move(v));
            r.ready = static_cast<int>(net.variables.size()) - 1;
            for (CNetEdge& e : proc.edges) {
                // A self-loop leaves the process where it is, and an edge that does not touch the
                // source cannot change readiness. The updates are appended before any edge is
                // split, so each copy carries them.
                if (e.from == e.to || (e.from != source && e.to != source)) continue;
                e.updates.push_back(SetReady(r.ready, e.to == source ? 1 : 0, e.pos));
            }
        }
        const unsigned all = (1u << receivers.size()) - 1;
        // Channel index for each set, -1 until a sender uses the set. Three receivers give all = 7
        // and eight entries; no receivers give all = 0 and one entry.
        std::vector<int> copyOf(static_cast<size_t>(all) + 1, -1);
        // Creates the channel for a set on first use, so a set that no sender can reach gets none.
        auto copy = [&](unsigned set) {
            if (copyOf[set] < 0) {
                CNetChannel ch = net.channels[ci];
                ch.name = SetName(net, channelName, receivers, set);
                ch.missable = false;
                net.channels.push_back(std::move(ch));
                copyOf[set] = static_cast<int>(net.channels.size()) - 1;
            }
            return copyOf[set];
        };
        // Senders first: they decide which sets are used.
        for (size_t p = 0; p < net.processes.size() && ok; ++p) {
            // The sending process does not receive its own broadcast, so its bit is left out: if
            // it is receivers[1] of three, others is 5.
            unsigned others = 0;
            for (size_t k = 0; k < receivers.size(); ++k)
                if (receivers[k].process != static_cast<int>(p)) others |= 1u << k;
            CNetProcess& proc = net.processes[p];
            std::vector<CNetEdge> edges;
            for (CNetEdge& e : proc.edges) {
                if (e.channel != c || e.dir != ESyncDir::Send) {
                    edges.push_back(std::move(e));
                    continue;
                }
                size_t written = 0;
                // Visits the subsets of others downwards, for others = 5 the sets 5, 4, 1 and 0.
                // The loop has to end by the test for 0 at the bottom, because 0 - 1 wraps round
                // and the mask would start again at others.
                for (unsigned set = others;; set = (set - 1) & others) {
                    // The guard: the sender's own, the members enabled, the others not.
                    std::vector<CGuard> guards{e.guard};
                    bool possible = true;
                    for (size_t k = 0; k < receivers.size() && possible; ++k) {
                        if (!(others & (1u << k))) continue;
                        const SReceiver& r = receivers[k];
                        if (set & (1u << k)) {
                            if (r.never) possible = false;
                            for (CGuard& g : guards) {
                                g.push_back(ReadyIs(r.ready, 1, e.pos));
                                g.insert(g.end(), r.guard.begin(), r.guard.end());
                            }
                            continue;
                        }
                        // Each guard so far is paired with each alternative, so the counts
                        // multiply: two receivers outside the set, with one and two comparisons,
                        // turn one guard into 2 * 3 = 6.
                        std::vector<CGuard> next;
                        for (const CGuard& g : guards)
                            for (const CGuard& alt : NotEnabled(r, e.pos)) {
                                next.push_back(g);
                                next.back().insert(next.back().end(), alt.begin(), alt.end());
                            }
                        guards = std::move(next);
                        // Stops before further receivers multiply the list again. As possible is
                        // still true at this point, the check below reports the excess.
                        if (written + guards.size() > static_cast<size_t>(kMaxCopies)) break;
                    }
                    written += possible ? guards.size() : 0;
                    if (written > static_cast<size_t>(kMaxCopies)) {
                        diags.Error(net.sourcePath, e.pos, EMessage::BroadcastCopiesTooMany,
                                    {channelName, std::to_string(kMaxCopies)});
                        ok = false;
                        break;
                    }
                    if (possible) {
                        const int target = copy(set);
                        for (CGuard& g : guards) {
                            CNetEdge out = e;
                            out.guard = std::move(g);
                            out.channel = target;
                            out.splitCopy = true;
                            edges.push_back(std::move(out));
                        }
                    }
                    if (set == 0) break;
                }
            }
            proc.edges = std::move(edges);
        }
        // Once false, ok stays false, so no receiving edge is rewritten after the first error. The
        // network can then be partly changed when Apply returns false.
        if (!ok) continue;
        // Receivers: one edge on every copy whose set holds them.
        for (size_t k = 0; k < receivers.size(); ++k) {
            CNetProcess& proc = net.processes[static_cast<size_t>(receivers[k].process)];
            std::vector<CNetEdge> edges;
            for (size_t e = 0; e < proc.edges.size(); ++e) {
                // The process's one receiving edge on c (sending copies may stand before it).
                if (proc.edges[e].channel != c || proc.edges[e].dir != ESyncDir::Receive) {
                    edges.push_back(std::move(proc.edges[e]));
                    continue;
                }
                bool any = false;
                for (unsigned set = 0; set <= all; ++set) {
                    if (!(set & (1u << k)) || copyOf[set] < 0) continue;
                    // Copied rather than moved, since the same edge is needed again for the next
                    // set that holds this receiver.
                    CNetEdge out = proc.edges[e];
                    out.channel = copyOf[set];
                    edges.push_back(std::move(out));
                    any = true;
                }
                // No sender can take it along: it keeps the channel, where it never moves.
                if (!any) edges.push_back(std::move(proc.edges[e]));
            }
            proc.edges = std::move(edges);
        }
        net.channels[ci].missable = false;
    }
    return ok;
}

}  // namespace tempa::compiler
