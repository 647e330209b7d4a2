#pragma once
// The names visible at one place of an XML model: the global declarations, a
// process's parameters and local declarations above them, a quantifier's bound name
// above those. A scope holds its own names and looks further names up in its parent.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "compilers/core/Network.h"

namespace tempa::compiler::xml {

enum class ESymbol {
    Constant,    // value
    Type,        // a bounded integer type min..max
    IntVar,      // index: the variable
    Clock,       // index: the clock's variable
    Channel,     // index: the first channel; dimLow/dimSize for arrays
    IntArray,    // index: the first element's variable (row-major); dimLow/dimSize
    ConstArray,  // values: the elements (row-major); dimLow/dimSize
    Template,    // index: the template
    Function,    // index: the function (CEvaluator::AddFunction)
    Local,       // index: the slot of a function's local variable or by-value parameter
    LocalArray,  // index: the first element's slot (row-major); dimLow/dimSize
    Invalid,     // declared with an error already reported: uses report nothing more
};

struct CSymbol {
    ESymbol kind = ESymbol::Invalid;
    int64_t value = 0;
    int64_t min = 0;  // Type
    int64_t max = 0;
    bool bounded = false;    // Type: declared with a range (or bool)
    bool parameter = false;  // Constant: a by-value template parameter
    int index = -1;
    std::vector<int64_t> dimLow;  // Channel arrays: the index range of every dimension
    std::vector<int64_t> dimSize;
    std::vector<int64_t> values;  // ConstArray
    bool broadcast = false;
    bool isConst = false;  // Local, LocalArray: declared const
    CSourcePos pos;
};

class CScope {
  public:
    explicit CScope(const CScope* parent = nullptr) : m_parent(parent) {}

    // The innermost symbol of that name, or nullptr.
    const CSymbol* Find(std::string_view name) const;
    // Adds name to this scope; false (and no change) when this scope already has it.
    bool Add(const std::string& name, const CSymbol& symbol);

  private:
    const CScope* m_parent;
    std::map<std::string, CSymbol, std::less<>> m_symbols;
};

}  // namespace tempa::compiler::xml
