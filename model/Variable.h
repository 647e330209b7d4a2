#pragma once
// One entry of the variable table: an integer variable (Type 0) or a clock (Type 1).

#include <string>

namespace tempa {

class CVariable {
  public:
    // Writes "Name%d", "InitValue%d", "Type%d", "Max%d", "Min%d" (i) into "Variable".
    void Output(int i, const std::string& path) const;

    std::string Name;
    int Max = 0;        // largest value; for a clock its maximal constant
    int Min = 0;        // smallest value
    int InitValue = 0;  // initial value
    int Type = 0;       // 0 integer variable, 1 clock, other: counted in neither number
};

}  // namespace tempa
