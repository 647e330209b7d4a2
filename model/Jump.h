#pragma once
// CJump: a guarded jump between two locations of one process.

#include <string>
#include <vector>

#include "model/Assign.h"
#include "model/Conjunction.h"
#include "model/Match.h"

namespace tempa {

class CJump {
  public:
    // Index, From, To 0; guard cleared; resetFlags, resets, assigns, matches emptied;
    // Syn -1; Broadcast 0; MatchNum 0.
    void Clear();
    // Writes the jump's keys into "Jump%d" (p), j its Index.
    void Output(int p, int j, const std::string& path) const;

    int Index = 0;
    int From = 0;
    int To = 0;
    int Syn = -1;
    int SynType = 0;
    int Broadcast = 0;
    CConjunction guard;
    std::vector<int> resetFlags;  // one per active clock of the source location
    int Reset_type = 0;           // 0 none, 2 all, 1 some
    int keptClock = 0;
    std::vector<int> resets;  // ids of the reset clocks, file order
    std::vector<CAssign> assigns;
    int MatchNum = 0;
    std::vector<CMatch> matches;
};

}  // namespace tempa
