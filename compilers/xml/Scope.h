#pragma once
// The names visible at one place of an XML model: the global declarations, a
// process's parameters and local declarations above them, a quantifier's bound name
// above those. A scope holds its own names and looks further names up in its parent.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compilers/core/Network.h"
#include "compilers/xml/Syntax.h"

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
    StructType,  // fields: a struct type
    Struct,      // a struct variable (dimLow/dimSize for arrays of structs); its fields
                 // stand in the same scope as "name.field", "name[1].field"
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
    bool isConst = false;                                     // Local, LocalArray: declared const
    std::shared_ptr<const std::vector<CStructField>> fields;  // StructType, Struct
    CSourcePos pos;
};

class CScope {
  public:
    explicit CScope(const CScope* parent = nullptr) : m_parent(parent) {}

    // The innermost symbol of that name, or nullptr.
    const CSymbol* Find(std::string_view name) const;
    // Adds name to this scope; false (and no change) when this scope already has it.
    bool Add(const std::string& name, const CSymbol& symbol);
    // Calls f(rest, symbol) for every name "prefix<rest>" of the innermost scope that
    // holds root (the flattened fields of a struct variable named root).
    void ForEachUnder(std::string_view root, std::string_view prefix,
                      const std::function<void(std::string_view, const CSymbol&)>& f) const;

  private:
    const CScope* m_parent;
    std::map<std::string, CSymbol, std::less<>> m_symbols;
};

}  // namespace tempa::compiler::xml
