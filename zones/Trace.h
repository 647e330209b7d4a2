#pragma once
// A witness trace of the zone graph: a concrete run from the initial state, each step a
// delay followed by the jumps taken together (one jump, a binary pair, or a broadcast
// sender with its receivers), with the whole concrete state after it. Delays and clock
// values are exact rationals.

#include <cstdint>
#include <string>
#include <vector>

namespace tempa::zones {

// num / den in lowest terms with den > 0.
struct SRational {
    int64_t num = 0;
    int64_t den = 1;

    friend bool operator==(const SRational&, const SRational&) = default;
};

// Builds num / den in lowest terms; den must not be 0.
SRational MakeRational(int64_t num, int64_t den);
// "3", "-1/2", "7/3": exact, no rounding.
std::string FormatRational(const SRational& value);

// One jump of a step: process (0-based position in CSystem::processes), the location it
// leaves and the jump's position in that location's jumps.
struct STraceJump {
    int process = 0;
    int location = 0;
    int jump = 0;

    friend bool operator==(const STraceJump&, const STraceJump&) = default;
};

struct STraceStep {
    // Time spent in the previous state before the jumps (0 for the first step).
    SRational delay;
    // The jumps taken together after the delay; empty in the first step (the initial
    // state) and in a last step that only lets time pass.
    std::vector<STraceJump> jumps;
    // The state after the step: every process's location (0-based), the integer
    // variables in variable-id order, every clock's value in clock-id order (clocks that
    // are active nowhere keep running; their values are reported all the same).
    std::vector<int> locations;
    std::vector<int> values;
    std::vector<SRational> clocks;
};

struct STrace {
    int property = 0;  // 1-based number of the property the trace shows
    std::vector<STraceStep> steps;
    // A lasso (liveness counterexamples and E[] witnesses): the steps from loopStart on
    // go once round the loop, which starts in the state after step loopStart - 1 and ends
    // in a state of the same location vector and values. -1: no loop.
    int loopStart = -1;
};

}  // namespace tempa::zones
