#pragma once
// Compiles urgent and committed locations into the plain network, exactly for the
// delay-line and the zone-graph engines alike.
//
// No delay. A process with urgent or committed locations gets one clock of its own,
// "<process>.$urgent", reset on every edge into such a location and bounded by "<= 0"
// in its invariant, so time cannot pass while the process stays there. Clocks start at
// 0, so an urgent or committed initial location needs nothing more.
//
// Committed locations. One integer "$committed" (0..number of processes with committed
// locations, initially the number of processes that start in one) counts the processes
// in committed locations: an edge from a location that is not committed into one adds 1,
// an edge out of one into another kind of location subtracts 1. While the counter is
// not 0 only moves that involve a process in a committed location are allowed:
//  * an unsynchronised edge from a location that is not committed is guarded by
//    "$committed == 0";
//  * a binary pair is allowed when either side is committed. Every binary channel c is
//    used by up to three channels, one for each kind of pair: c itself for a sender and
//    a receiver that are both not committed (the sender guarded by "$committed == 0"),
//    "c$committed-receiver" for a sender that is not committed with a receiver that is,
//    "c$committed-sender" for a committed sender with any receiver. A sending edge that
//    is not committed is therefore written twice (on c, guarded, and on
//    c$committed-receiver), a receiving edge twice (on c or c$committed-receiver, and
//    on c$committed-sender); a channel copy that no pair can use is left out;
//  * a broadcast is allowed when the sender or a receiver is committed. The compiled
//    broadcast needs every process that receives on its channel to take part, each
//    with its one receiving edge, so whether a receiver is committed is known from the
//    edges alone: a sender that is not committed is guarded by "$committed == 0" unless
//    some receiving edge on its channel in another process leaves a committed location.
//    A broadcast receivers may miss (`missable`) cannot promise that such a receiver
//    joins; the analysis refuses it when it is received in a committed location and sent
//    outside one.
// The counter changes are appended to each edge's updates; in a pair or a broadcast
// they add up in any order, and the counter stays within its range in between because
// a process enters a committed location only from outside one.

#include "compilers/core/Network.h"

namespace tempa::compiler {

class CUrgencyEncoding {
  public:
    static constexpr const char* kClockSuffix = "$urgent";
    static constexpr const char* kCounter = "$committed";
    static constexpr const char* kCommittedReceiver = "$committed-receiver";
    static constexpr const char* kCommittedSender = "$committed-sender";

    // Reads the `urgent` and `committed` marks of network's locations; changes the
    // network as described above (new variables at the end of `variables`, new channels
    // at the end of `channels`, edge copies beside their original in `edges`). A network
    // without marks stays as it is.
    static void Apply(CNetwork& network);
};

}  // namespace tempa::compiler
