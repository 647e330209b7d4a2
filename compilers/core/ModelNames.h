#pragma once
// The names a property can refer to, with the numbers the compiled model file gives
// them: processes with their locations and labels, variables and clocks with their ids
// and maxima, constants and named ranges. Built from an analysed network (the model
// compiler compiling "<base>.pro" beside its source) or read back from a compiled model
// file (the property compiler).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compilers/core/Network.h"

namespace tempa::compiler {

class CModelNames {
  public:
    struct Location {
        std::string name;
        std::vector<std::string> labels;
    };
    struct Process {
        std::string name;
        std::vector<Location> locations;  // location number n at n - 1
    };
    struct Variable {
        std::string name;
        bool clock = false;
        int max = 0;       // as written ("Max%d")
        int modelMax = 0;  // clocks: the largest constant of the model itself
        // clocks: the Max the model alone needs, one above modelMax; in a file without
        // "ModelMax%d" (written by hand) the Max as written
        int modelCeiling = 0;
    };
    struct Constant {
        std::string name;
        int64_t value = 0;
    };

    std::vector<Process> processes;   // process number p at p - 1
    std::vector<Variable> variables;  // id k at k - 1
    std::vector<Constant> constants;
    std::vector<CNetRange> ranges;

    static CModelNames FromNetwork(const CNetwork& network);
    // Reads the names from a compiled model file through the profile helpers. false when
    // the file holds no model (no "ProcessNumber" or no process).
    bool ReadObj(const std::string& path);

    // 1-based number or id, 0 when absent. Process names match ignoring blanks, so
    // "P(1, 2)" finds "P(1,2)".
    int FindProcess(std::string_view name) const;
    int FindVariable(std::string_view name) const;
    const Constant* FindConstant(std::string_view name) const;
    const CNetRange* FindRange(std::string_view name) const;
};

}  // namespace tempa::compiler
