#pragma once
// Turns the expressions of an XML model into the network's terms: constants folded
// (64-bit, C semantics for "/" and "%"), integer expressions into linear expressions,
// guards and invariants into disjunctions of conjunctions of comparisons, channel
// expressions into channel indices, assignment labels into updates.
//
// Splitting. Inside a transition (mode Edge) an expression may need the value of an
// integer variable that it cannot keep symbolic: a channel index "c[v]", a clock
// compared with an expression over v, a product of two variables, "v % 3", "v ? a :
// b". The evaluator then answers Split and names the variable (SplitVariable); the
// caller evaluates the transition again once for every value v may take, each time
// with SetKnown(v, value), and guards each copy with "v == value". A variable that the
// assignments of the transition have already changed to a non-constant value cannot
// be split on; that is an error.
//
// Every error is reported (through the reporter) at the position of the construct;
// an operation that answers Error has reported it, except for names whose declaration
// already failed (Invalid symbols), which stay silent.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "compilers/core/Network.h"
#include "compilers/xml/XmlReporter.h"
#include "compilers/xml/XmlScope.h"
#include "compilers/xml/XmlSyntax.h"

namespace tempa::compiler {

enum class EXmlEval {
    Ok,
    Error,  // reported
    Split,  // needs the value of SplitVariable()
    Skip,   // this copy of the transition indexes a channel array outside its bounds
};

enum class EXmlMode {
    Constant,   // declarations, array sizes, arguments: everything must fold
    Invariant,  // variables allowed where linear; no splitting
    Edge,       // guards, synchronisations and assignments of one transition copy
};

// A disjunction of conjunctions: no entry is false, an empty conjunction is true.
using CXmlDnf = std::vector<std::vector<CComparison>>;

class CXmlEvaluator {
  public:
    static constexpr std::size_t kMaxDisjuncts = 64;
    static constexpr int64_t kMaxQuantified = 1024;  // values of a quantified name

    // Reads the variables of network (for clock tests and names); both must outlive
    // the evaluator.
    CXmlEvaluator(const CNetwork& network, CXmlReporter& reporter);

    // Starts an evaluation in scope (which must outlive it) and mode: forgets all
    // known values and assignments.
    void Begin(const CXmlScope& scope, EXmlMode mode);
    // From now on integer variable var has value (a split copy).
    void SetKnown(int var, int64_t value);

    // e folded to a number.
    EXmlEval Constant(const CXmlExpr& e, int64_t& out);
    // e as a linear expression over the integer variables and clocks.
    EXmlEval Linear(const CXmlExpr& e, CLinearExpr& out);
    // e as a condition; out is replaced. Clock comparisons with "!=" become "<" or ">"
    // in mode Edge.
    EXmlEval Condition(const CXmlExpr& e, CXmlDnf& out);
    // The channel that e (a name, or a channel array with indices) denotes.
    EXmlEval Channel(const CXmlExpr& e, int& channel);
    // Appends the updates of one assignment expression ("v = e", "v += e", "v++", a
    // clock reset); later expressions see the values the earlier ones assigned.
    EXmlEval Update(const CXmlExpr& e, std::vector<CUpdate>& out);

    int SplitVariable() const { return m_splitVar; }
    CSourcePos SplitPos() const { return m_splitPos; }
    // The channel array that a Skip answer indexed outside its bounds.
    const std::string& SkippedArray() const { return m_skipped; }

  private:
    const CXmlSymbol* Lookup(const CXmlExpr& e);
    bool IsClock(int var) const;
    bool HasClock(const CLinearExpr& e) const;
    EXmlEval NeedValue(const CLinearExpr& e, CSourcePos pos);
    EXmlEval RequestSplit(int var, CSourcePos pos);
    EXmlEval Arith(EXmlOp op, const CLinearExpr& a, const CLinearExpr& b, CSourcePos pos,
                   CLinearExpr& out);
    EXmlEval Truth(const CXmlExpr& e, bool& out);
    EXmlEval Cond(const CXmlExpr& e, bool negate, CXmlDnf& out);
    EXmlEval Compare(const CXmlExpr& e, bool negate, CXmlDnf& out);
    EXmlEval Combine(CXmlDnf& into, CXmlDnf&& other, bool conjunction, CSourcePos pos);
    EXmlEval Quantified(const CXmlExpr& e, int64_t& lo, int64_t& hi);
    EXmlEval Target(const CXmlExpr& e, int& var);
    EXmlEval Store(int var, const CLinearExpr& value, CSourcePos pos, std::vector<CUpdate>& out);
    EXmlEval Overflow(CSourcePos pos);

    const CNetwork& m_network;
    CXmlReporter& m_reporter;
    const CXmlScope* m_scope = nullptr;
    EXmlMode m_mode = EXmlMode::Constant;
    std::map<int, int64_t> m_known;
    std::set<int> m_assigned;
    bool m_usedKnown = false;
    int m_splitVar = -1;
    CSourcePos m_splitPos;
    std::string m_skipped;
};

}  // namespace tempa::compiler
