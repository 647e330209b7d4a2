/*
 * Rewrites a network in place so that urgent and committed locations need no special treatment
 * later. Each process with marked locations first gets a clock that stops time there. If some
 * location is committed, a shared counter is added, the uses of each channel are collected, and
 * binary channels are copied where a committed side needs its own. The last pass rebuilds each
 * process's edges with counter updates, guards and channel copies. These steps build on each other
 * and must keep their order.
 */
#include "compilers/core/UrgencyEncoding.h"

#include <string>
#include <vector>

namespace tempa::compiler {

namespace {

// Returns the index of the new variable. The push may move the whole vector, so references into
// net.variables do not survive a call.
int AddVariable(CNetwork& net, std::string name, EVarKind kind, int max, int init, CSourcePos pos) {
    CNetVariable v;
    v.name = std::move(name);
    v.kind = kind;
    v.max = max;
    v.init = init;
    v.pos = pos;
    net.variables.push_back(std::move(v));
    return static_cast<int>(net.variables.size()) - 1;
}

CComparison IsZero(int var, CSourcePos pos) {
    CLinearExpr left;
    left.terms.push_back({1, var});
    return MakeComparison(left, ERel::Eq, CLinearExpr(), pos);
}

// The clock that stops time in the urgent and committed locations of process.
void AddUrgentClock(CNetwork& net, CNetProcess& process) {
    bool any = false;
    for (const CNetLocation& l : process.locations) any |= l.urgent || l.committed;
    if (!any) return;
    const int clock = AddVariable(net, process.name + "." + CUrgencyEncoding::kClockSuffix,
                                  EVarKind::Clock, 0, 0, process.pos);
    CLinearExpr z;
    z.terms.push_back({1, clock});
    for (CNetLocation& l : process.locations)
        if (l.urgent || l.committed)
            l.invariant.push_back(MakeComparison(z, ERel::Le, CLinearExpr(), l.pos));
    for (CNetEdge& e : process.edges) {
        const CNetLocation& to = process.locations[static_cast<size_t>(e.to)];
        // Edges between two marked locations, and loops on one, reset the clock as well. Edges
        // into unmarked locations need no reset, since no invariant added here bounds the clock
        // there.
        if (!to.urgent && !to.committed) continue;
        CUpdate reset;
        reset.target = clock;
        reset.pos = e.pos;
        e.updates.push_back(std::move(reset));
    }
}

// What the pairs on one binary channel need.
struct CChannelUse {
    bool committedSender = false;
    bool committedReceiver = false;
    bool plainSender = false;
    int receiverCopy = -1;  // index of c$committed-receiver, or -1
    int senderCopy = -1;    // index of c$committed-sender, or -1
};

int AddChannelCopy(CNetwork& net, int channel, const char* suffix) {
    // Copied by value before the push, which may move the channels. The copy keeps the original's
    // other attributes and differs in name alone.
    CNetChannel copy = net.channels[static_cast<size_t>(channel)];
    copy.name += suffix;
    net.channels.push_back(std::move(copy));
    return static_cast<int>(net.channels.size()) - 1;
}

}  // namespace

void CUrgencyEncoding::Apply(CNetwork& net) {
    // Done before edges are duplicated, so both copies of an edge carry the clock reset.
    for (CNetProcess& p : net.processes) AddUrgentClock(net, p);

    int committedProcesses = 0;
    int startCommitted = 0;
    for (const CNetProcess& p : net.processes) {
        bool any = false;
        for (const CNetLocation& l : p.locations) any |= l.committed;
        committedProcesses += any ? 1 : 0;
        if (p.initial >= 0 && p.initial < static_cast<int>(p.locations.size()) &&
            p.locations[static_cast<size_t>(p.initial)].committed)
            ++startCommitted;
    }
    if (committedProcesses == 0) return;
    // With three processes that have committed locations, one of them starting in one, the counter
    // has maximum 3 and starts at 1. A network with urgent marks alone has already returned and
    // gets no counter.
    const int counter =
        AddVariable(net, kCounter, EVarKind::Int, committedProcesses, startCommitted, CSourcePos());

    auto fromCommitted = [](const CNetProcess& p, const CNetEdge& e) {
        return p.locations[static_cast<size_t>(e.from)].committed;
    };
    std::vector<CChannelUse> uses(net.channels.size());
    for (const CNetProcess& p : net.processes)
        for (const CNetEdge& e : p.edges) {
            if (e.channel < 0) continue;
            CChannelUse& u = uses[static_cast<size_t>(e.channel)];
            const bool c = fromCommitted(p, e);
            if (e.dir == ESyncDir::Send) (c ? u.committedSender : u.plainSender) = true;
            if (e.dir == ESyncDir::Receive && c) u.committedReceiver = true;
        }
    // The loop appends channels, so its end is fixed beforehand; uses has entries for the original
    // channels only.
    const size_t originalChannels = net.channels.size();
    for (size_t c = 0; c < originalChannels; ++c) {
        CChannelUse& u = uses[c];
        if (net.channels[c].broadcast) continue;
        if (u.committedReceiver && u.plainSender)
            u.receiverCopy = AddChannelCopy(net, static_cast<int>(c), kCommittedReceiver);
        if (u.committedSender)
            u.senderCopy = AddChannelCopy(net, static_cast<int>(c), kCommittedSender);
    }

    for (size_t pi = 0; pi < net.processes.size(); ++pi) {
        CNetProcess& p = net.processes[pi];
        std::vector<CNetEdge> edges;
        edges.reserve(p.edges.size());
        for (CNetEdge& e : p.edges) {
            const bool from = fromCommitted(p, e);
            const bool to = p.locations[static_cast<size_t>(e.to)].committed;
            // A move between two committed locations, or between two others, leaves the count as
            // it is. Entering adds 1 and leaving subtracts 1, on every copy made of the edge
            // below.
            if (from != to) {
                CUpdate u;
                u.target = counter;
                u.value.terms.push_back({1, counter});
                u.value.constant = to ? 1 : -1;
                u.pos = e.pos;
                e.updates.push_back(std::move(u));
            }
            if (e.channel < 0) {
                if (!from) e.guard.push_back(IsZero(counter, e.pos));
                edges.push_back(std::move(e));
                continue;
            }
            const CChannelUse& u = uses[static_cast<size_t>(e.channel)];
            if (net.channels[static_cast<size_t>(e.channel)].broadcast) {
                if (e.dir == ESyncDir::Send && !from) {
                    // Whether a receiver of this broadcast leaves a committed location.
                    bool committedReceiver = false;
                    // Processes before pi already have rebuilt edges, but the test still holds for
                    // them: broadcast channels are never copied and from stays the same. The
                    // process itself is skipped because it cannot receive its own broadcast, and
                    // its edges are partly moved out by now.
                    for (size_t qi = 0; qi < net.processes.size(); ++qi) {
                        if (qi == pi) continue;
                        const CNetProcess& q = net.processes[qi];
                        for (const CNetEdge& r : q.edges)
                            committedReceiver |= r.channel == e.channel &&
                                                 r.dir == ESyncDir::Receive && fromCommitted(q, r);
                    }
                    if (!committedReceiver) e.guard.push_back(IsZero(counter, e.pos));
                }
                edges.push_back(std::move(e));
                continue;
            }
            // Binary: one copy per kind of pair the edge can take part in.
            std::vector<int> channels;
            // A committed sender always finds senderCopy set, because this very edge set
            // committedSender in the earlier pass.
            if (e.dir == ESyncDir::Send) {
                if (from) {
                    channels.push_back(u.senderCopy);
                } else {
                    channels.push_back(e.channel);
                    if (u.receiverCopy >= 0) channels.push_back(u.receiverCopy);
                }
            } else {
                if (!from) channels.push_back(e.channel);
                if (from && u.receiverCopy >= 0) channels.push_back(u.receiverCopy);
                if (u.senderCopy >= 0) channels.push_back(u.senderCopy);
                // A committed receiver without any sender keeps its channel: it never moves.
                if (channels.empty()) channels.push_back(e.channel);
            }
            // The edge is copied for all channels but the last, which takes it by move. A sender
            // outside committed locations on channel 0 with receiverCopy 4 becomes two edges: one
            // on 0 guarded by the counter being zero, and one on 4 without that guard, since its
            // partner is committed. The comparison must come before copy.channel is overwritten.
            for (size_t k = 0; k < channels.size(); ++k) {
                CNetEdge copy = k + 1 < channels.size() ? e : std::move(e);
                if (copy.dir == ESyncDir::Send && !from && channels[k] == copy.channel)
                    copy.guard.push_back(IsZero(counter, copy.pos));
                copy.channel = channels[k];
                edges.push_back(std::move(copy));
            }
        }
        p.edges = std::move(edges);
    }
}

}  // namespace tempa::compiler
