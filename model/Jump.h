#pragma once
// CJump: a guarded jump between two locations of one process.

#include <string>
#include <vector>

#include "model/Assign.h"
#include "model/Conjunction.h"
#include "model/Match.h"

namespace tempa {

// The values of CJump::Reset_type: which of the source location's active clocks the jump
// resets.
enum EResetType : int {
    kResetNone = 0,  // none
    kResetSome = 1,  // some: keptClock is one that it keeps
    kResetAll = 2,   // every one
};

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
    int Reset_type = kResetNone;  // an EResetType value as the file holds it
    int keptClock = 0;
    std::vector<int> resets;  // ids of the reset clocks, file order
    std::vector<CAssign> assigns;
    int MatchNum = 0;
    std::vector<CMatch> matches;
};

}  // namespace tempa
