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
// Splitting on a difference. "a <? b" (the minimum) and "a >? b" (the maximum) need to
// know whether a <= b. When a - b is not constant the evaluator answers Split with
// SplitOnDifference() true and SplitDifference() = a - b; the caller evaluates the
// transition twice, after SetDecided(d, true) with the guard "d <= 0" and after
// SetDecided(d, false) with the guard "d > 0", so two copies stand for the two cases
// whatever the variables' ranges.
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
#include "compilers/xml/Reporter.h"
#include "compilers/xml/Scope.h"
#include "compilers/xml/Syntax.h"

namespace tempa::compiler::xml {

enum class EEval {
    Ok,
    Error,  // reported
    Split,  // needs the value of SplitVariable()
    Skip,   // this copy of the transition indexes a channel array outside its bounds
};

enum class EMode {
    Constant,   // declarations, array sizes, arguments: everything must fold
    Invariant,  // variables allowed where linear; no splitting
    Edge,       // guards, synchronisations and assignments of one transition copy
};

// A disjunction of conjunctions: no entry is false, an empty conjunction is true.
using CDnf = std::vector<std::vector<CComparison>>;

class CEvaluator {
  public:
    static constexpr std::size_t kMaxDisjuncts = 64;
    static constexpr int64_t kMaxQuantified = 1024;  // values of a quantified name

    // Reads the variables of network (for clock tests and names); both must outlive
    // the evaluator.
    CEvaluator(const CNetwork& network, CReporter& reporter);

    // Starts an evaluation in scope (which must outlive it) and mode: forgets all
    // known values and assignments.
    void Begin(const CScope& scope, EMode mode);
    // From now on integer variable var has value (a split copy).
    void SetKnown(int var, int64_t value);
    // Until the next Begin, a guard comparing a clock with an expression over variables
    // is kept as that comparison instead of asking for a split.
    void KeepClockBounds() { m_keepClockBounds = true; }
    // From now on whether d <= 0 is known to be holds (a split copy).
    void SetDecided(const CLinearExpr& d, bool holds);

    // e folded to a number.
    EEval Constant(const CExpr& e, int64_t& out);
    // e as a linear expression over the integer variables and clocks.
    EEval Linear(const CExpr& e, CLinearExpr& out);
    // e as a condition; out is replaced. Clock comparisons with "!=" become "<" or ">"
    // in mode Edge.
    EEval Condition(const CExpr& e, CDnf& out);
    // The channel that e (a name, or a channel array with indices) denotes.
    EEval Channel(const CExpr& e, int& channel);
    // Appends the updates of one assignment expression ("v = e", "v += e", "v++", a
    // clock reset); later expressions see the values the earlier ones assigned.
    EEval Update(const CExpr& e, std::vector<CUpdate>& out);

    int SplitVariable() const { return m_splitVar; }
    bool SplitOnDifference() const { return m_splitOnDifference; }
    const CLinearExpr& SplitDifference() const { return m_splitDifference; }
    CSourcePos SplitPos() const { return m_splitPos; }
    // The channel array that a Skip answer indexed outside its bounds.
    const std::string& SkippedArray() const { return m_skipped; }

  private:
    const CSymbol* Lookup(const CExpr& e);
    bool IsClock(int var) const;
    bool HasClock(const CLinearExpr& e) const;
    EEval NeedValue(const CLinearExpr& e, CSourcePos pos);
    EEval RequestSplit(int var, CSourcePos pos);
    // Whether d <= 0: folded, decided by a split, or a split requested at pos.
    EEval Decide(const CLinearExpr& d, CSourcePos pos, bool& holds);
    EEval Arith(EOp op, const CLinearExpr& a, const CLinearExpr& b, CSourcePos pos,
                CLinearExpr& out);
    EEval Truth(const CExpr& e, bool& out);
    EEval Cond(const CExpr& e, bool negate, CDnf& out);
    EEval Compare(const CExpr& e, bool negate, CDnf& out);
    EEval Combine(CDnf& into, CDnf&& other, bool conjunction, CSourcePos pos);
    EEval Quantified(const CExpr& e, int64_t& lo, int64_t& hi);
    EEval Target(const CExpr& e, int& var);
    // The array that e (a name with indices) indexes and the row-major position of the
    // element: Ok, Split (an index needs a variable's value), Skip (an index made of
    // split values lies outside the array), Error.
    EEval Element(const CExpr& e, const CSymbol*& array, int64_t& flat);
    EEval Store(int var, const CLinearExpr& value, CSourcePos pos, std::vector<CUpdate>& out);
    EEval Overflow(CSourcePos pos);

    const CNetwork& m_network;
    CReporter& m_reporter;
    const CScope* m_scope = nullptr;
    EMode m_mode = EMode::Constant;
    std::map<int, int64_t> m_known;
    std::set<int> m_assigned;
    bool m_usedKnown = false;
    bool m_keepClockBounds = false;
    int m_splitVar = -1;
    bool m_splitOnDifference = false;
    CLinearExpr m_splitDifference;
    std::vector<std::pair<CLinearExpr, bool>> m_decided;
    CSourcePos m_splitPos;
    std::string m_skipped;
};

}  // namespace tempa::compiler::xml
