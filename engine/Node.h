#pragma once
// CNode: a search node, a state plus the delay range it stands for (theta), the clocks
// reset by the jump(s) that produced it, and a link to another stored node on the same
// delay line.

#include <string>
#include <vector>

#include "model/Jump.h"
#include "model/SmallVector.h"
#include "model/State.h"
#include "model/System.h"

namespace tempa {

class CProfileStreamWriter;

class CNode {
  public:
    // Empty state (its construction counts ns0_State), theta 0, no resets, next_at -1.
    // Counts nd0_Node; not timed.
    CNode();
    // Empty state, theta 0, no resets, next_at -1; counts nothing (a decoded copy of a
    // stored or queued node).
    explicit CNode(SNoCount) : state(kNoCount) {}
    // Copies the state, sets theta, next_at -1, resets = jump's resets.
    // Counts nd0_Node (and ns0_State for the member state), times td0_Node.
    CNode(const CState& state, int theta, const CJump& jump);
    // As above; resets = jump1's resets followed by jump2's.
    CNode(const CState& state, int theta, const CJump& jump1, const CJump& jump2);
    // Copies count nothing.
    CNode(const CNode&) = default;
    CNode(CNode&&) noexcept = default;
    CNode& operator=(const CNode&) = default;
    CNode& operator=(CNode&&) noexcept = default;

    // Clears state, theta 0, resets emptied; next_at kept.
    void Clear();
    // Equal when state, theta, next_at and resets all are. Not counted.
    bool operator==(const CNode& other) const = default;
    // Writes section "Node%d" (n): location, values, clocks (of clocks, ascending id),
    // theta, clk_reset%d, next_at (when not -1) and the closing empty key. clocks may be
    // null (no clock map): the clock entries are left out.
    void Output(int n, const std::string& path, const ClockMap* clocks,
                const CSystem& system) const;
    // The same section, written into a file that out streams (it starts the section).
    void Output(int n, CProfileStreamWriter& out, const ClockMap* clocks,
                const CSystem& system) const;

    CState state;
    int theta = 0;
    int next_at = -1;
    ClockIds resets;
};

}  // namespace tempa
