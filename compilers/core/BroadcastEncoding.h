#pragma once
// Compiles a broadcast that receivers may miss (`missable`) into blocking broadcasts,
// exactly for both engines, when every receiving edge's guard compares no clock and each
// process receives on the channel on one edge at most.
//
// Readiness. Every process Q with a receiving edge r on channel c gets an integer
// "<Q>.$ready-<c>" (0..1), 1 exactly while Q is in the source location of r: its initial
// value says whether Q starts there, and every edge of Q into that location from another
// sets it to 1, every edge out of it into another sets it to 0.
//
// Copies. For every set S of the processes receiving on c, the channel "c$S" (S written
// as the processes' names joined by "+", "c$" for the empty set) is a broadcast in which
// exactly S receives: each receiving edge of Q is written once on every copy whose set
// holds Q, and a sending edge of a process P once for every set S of the receivers other
// than P, guarded by "every Q in S ready with its guard true, every other receiver not
// ready or its guard false". The negation is split into disjoint conjunctions ("not
// ready", "ready and the first comparison false", "ready, the first true and the second
// false", ...), one copy of the sending edge for each choice. The original channel keeps
// no edge. A sending edge whose copies, or a channel whose sets, would exceed 4096 is an
// error naming the channel.
//
// Channels that do not qualify stay missable, for the zone graph alone. The copies are
// ordinary broadcasts, so the committed-location encoding (CUrgencyEncoding) that runs
// after this treats them exactly.

#include "compilers/core/Diagnostics.h"
#include "compilers/core/Network.h"

namespace tempa::compiler {

class CBroadcastEncoding {
  public:
    static constexpr const char* kReadySuffix = "$ready-";
    static constexpr int kMaxCopies = 4096;

    // Reads the `missable` marks of network's channels; changes the network as described
    // above (new variables at the end of `variables`, new channels at the end of
    // `channels`, edge copies in place of their original). Reports an error per channel
    // over the limit into diags; false then.
    static bool Apply(CNetwork& network, CDiagnostics& diags);
};

}  // namespace tempa::compiler
