#pragma once
// Replays the traces of the zone engine's queries on exact rationals: the run with the
// trace replayer (a copy of the model whose only property is the formula the run's last
// state must satisfy), and for a lasso also that every state of the loop satisfies it and
// that the loop ends in the location vector and values it started from.

#include <gtest/gtest.h>

#include <vector>

#include "model/System.h"
#include "zones/Trace.h"
#include "zones/ZoneQuery.h"

namespace tempa::test {

// holds: the terms every state of the loop and the last state must satisfy, as a type-0
// property (deadlock atoms left out); with deadlock atoms the last state must also satisfy
// some term as a whole, deadlocked (no jump enabled after any allowed delay) or not as
// its atom says.
::testing::AssertionResult QueryTraceReplays(const CSystem& system,
                                             const std::vector<zones::SQueryTerm>& holds,
                                             const zones::STrace& trace);

}  // namespace tempa::test
