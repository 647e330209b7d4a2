#pragma once
// CAtomProperty: an atomic proposition over a variable, a clock or a process's location.

#include <string>

#include "model/State.h"

namespace tempa {

class CAtomProperty {
  public:
    // Typ becomes 0.
    void Clear() { Typ = 0; }
    // 1 true, 0 false. A Typ outside 1..3 shows "Error:CAtomProperty::isSatisfy().输入出错"
    // and gives 0. A location atom naming a process outside the state, and a variable
    // atom naming a variable the state does not hold, are false, negated or not. A clock
    // atom whose clock has no slot in clocks (inside the state's arrays) is true.
    int isSatisfy(const CState& state, const ClockMap& clocks) const;
    // Writes one atom's keys into "Property%d" (i).
    void Output(int a, int d, int i, const std::string& path) const;

    int Typ = 0;  // 1 variable, 2 clock, 3 location
    int Not = 0;  // 1 negated
    int Var = 0;
    int Prs = 0;
    int Loc = 0;
    int Num = 0;
    int Rel = 0;
};

}  // namespace tempa
