#pragma once
// The one analysis pass between a front end and the writer: it checks that the network
// stays inside what the engine supports and fills the derived fields the writer needs.

#include "compilers/core/Diagnostics.h"
#include "compilers/core/Network.h"

namespace tempa::compiler {

struct CAnalysisOptions {
    // Per location, keep active only the clocks that some path from it may still read
    // (see Run); without it every clock of a process is active in all its locations.
    bool reduceClocks = false;
};

class CAnalysis {
  public:
    // Checks network and reports into diags (file: network.sourcePath):
    //  - every location, variable and channel index lies inside its list (otherwise
    //    nothing else is checked);
    //  - the network has processes, each with locations and an initial location;
    //    integer bounds hold their initial value;
    //  - a clock read or reset by several processes is warned of and marks the network
    //    (`sharedClocks`): it stays active in every location of each of them; the first
    //    becomes its owner; an unused clock is a warning;
    //  - a comparison over a clock compares that one clock (coefficient 1 or -1) with a
    //    constant or with an expression over integer variables (kept, the clock first,
    //    marking `clockVariableBounds`), never with "!=": two clocks and other
    //    coefficients are errors; -x rel k is turned into x rel' -k;
    //  - a guard on an urgent channel compares no clock;
    //  - a clock is reset to a non-negative constant; an integer assignment reads no
    //    clock; of several resets of one clock on one edge only the last is kept;
    //  - no process receives on one broadcast channel on more than one edge;
    //  - every constant written fits in 32 bits.
    // Comparisons without terms are folded: a true one is dropped, an edge whose guard
    // is false is left out (warning), a false invariant is an error.
    // Fills for every clock `owner` and `clockMax` (the largest constant it is compared
    // with, at least 0; the file's ceiling is Ceiling(clockMax)) and for every location
    // `activeClocks`: all clocks of its
    // process, or with reduceClocks the clocks read in the location (its invariant and
    // the guards of its edges) or in any location reachable from it. A clock can never
    // become active on a jump, because the compiled model keeps only resets of clocks
    // active in the source location; so the reduction drops a clock only where no path
    // reads it again. Returns true when no error was reported.
    static bool Run(CNetwork& network, const CAnalysisOptions& options, CDiagnostics& diags);

    // The Max written for a clock whose largest constant is largest: one above it, so
    // that a clock held at its Max stands for "larger than every constant it meets" (at
    // a Max equal to the constant, x <= k would hold for ever once x reaches k).
    // Saturates at the largest int.
    static int Ceiling(int largest);

    // The comparison as source text over the network's names ("x1 - 2*y <= 3").
    static std::string ComparisonText(const CNetwork& network, const CComparison& c);
};

}  // namespace tempa::compiler
