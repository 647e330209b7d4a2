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
// with SetKnown(v, value), and guards each copy with "v == value". A value that the
// assignments of the transition have already changed is split on the values it was
// computed from (see Functions below).
//
// Functions. A call is evaluated by running the function's body with the values it
// meets: a local variable or by-value parameter holds a linear expression, every `if`,
// loop condition and array index must fold to a number, and where one does not, the
// evaluator answers Split on a variable it depends on, exactly as for a channel index.
// So each copy of a transition runs one path through each body, and what stays
// symbolic are the updates and comparisons the compiled network holds. Values are
// tracked over the variables as they stand before the transition's assignments
// (every assigned variable's value is kept as such an expression), so that a split
// always names a variable whose value the copy's guard can test, even after it was
// assigned. A function called from a guard, an invariant or a synchronisation may
// assign its own locals only.
//
// Splitting on a difference. "a <? b" (the minimum) and "a >? b" (the maximum) need to
// know whether a <= b. When a - b is not constant the evaluator answers Split with
// SplitOnDifference() true and SplitDifference() = a - b; the caller evaluates the
// transition twice, after SetDecided(d, true) with the guard "d <= 0" and after
// SetDecided(d, false) with the guard "d > 0", so two copies stand for the two cases
// whatever the variables' ranges. The difference, too, is taken over the values
// before the assignments.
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
    static constexpr int64_t kMaxRounds = 65536;     // rounds of one loop
    // Statements and folded values run for one transition, all its copies together.
    static constexpr int64_t kMaxSteps = 1000000;
    static constexpr int kMaxCallDepth = 16;  // calls running inside each other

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
    // From now on whether d <= 0 (d over the values before the assignments) is known to
    // be holds (a split copy).
    void SetDecided(const CLinearExpr& d, bool holds);
    // Starts the count of kMaxSteps for the copies of a transition (Begin in the other
    // modes starts it itself).
    void ResetSteps();

    // Makes function f, declared in scope (both must outlive its use), callable; returns
    // the index its ESymbol::Function symbol carries.
    int AddFunction(const CFunctionSyntax& f, const CScope& scope);
    // Forgets the functions from index count on (their scope ends).
    void DropFunctions(std::size_t count);
    std::size_t FunctionCount() const { return m_functions.size(); }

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
    // clock reset) or function call ("enqueue(e)": the function's writes, in order);
    // later expressions see the values the earlier ones assigned. Conditions, channels
    // and invariants may call functions too, which then may assign their locals only.
    EEval Update(const CExpr& e, std::vector<CUpdate>& out);

    int SplitVariable() const { return m_splitVar; }
    bool SplitOnDifference() const { return m_splitOnDifference; }
    const CLinearExpr& SplitDifference() const { return m_splitDifference; }
    CSourcePos SplitPos() const { return m_splitPos; }
    // The channel array that a Skip answer indexed outside its bounds.
    const std::string& SkippedArray() const { return m_skipped; }

  private:
    struct CFunctionDef {
        const CFunctionSyntax* syntax = nullptr;
        const CScope* scope = nullptr;
    };
    // Where an assignment stores: a network variable or a local slot.
    struct CPlace {
        bool slot = false;
        int index = -1;
        std::string name;
    };
    // What a running call returns and how its result is wanted.
    struct CCall {
        const CFunctionSyntax* function = nullptr;
        bool asCondition = false;
        bool negate = false;
        CLinearExpr* value = nullptr;
        CDnf* condition = nullptr;
        bool returned = false;
    };
    enum class EFlow { Normal, Return, Break, Continue };

    const CSymbol* Lookup(const CExpr& e);
    bool IsClock(int var) const;
    bool HasClock(const CLinearExpr& e) const;
    EEval NeedValue(const CLinearExpr& e, CSourcePos pos);
    // Split on var's value; on its value before the assignments when valueBefore,
    // otherwise on a variable its current value depends on.
    EEval RequestSplit(int var, CSourcePos pos, bool valueBefore = false);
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
    // baseName, when given, gets the array's name ("a", "s.f").
    EEval Element(const CExpr& e, const CSymbol*& array, int64_t& flat,
                  std::string* baseName = nullptr);
    // The symbol that a name or a struct member ("s.f", "a[2].f") stands for, and that
    // flattened name.
    EEval BaseSymbol(const CExpr& e, const CSymbol*& s, std::string& name);
    // The flattened name of the struct that e (a struct name, element or member) denotes.
    EEval StructPath(const CExpr& e, std::string& path);
    // A struct parameter: the argument's fields under the parameter's name.
    EEval BindStruct(const CParameter& p, const CExpr& arg, const CScope& caller, CScope& frame);
    EEval Store(int var, const CLinearExpr& value, CSourcePos pos, std::vector<CUpdate>& out);
    EEval Overflow(CSourcePos pos);

    // The place that target e (a name, an element, a local) denotes.
    EEval Place(const CExpr& e, CPlace& out);
    // Stores value (over the current values) into place.
    EEval StoreAt(const CPlace& place, const CLinearExpr& value, CSourcePos pos);
    // Runs assignment e; its value (the target's new value, or the old one for x++ and
    // x--) into result when given.
    EEval Assign(const CExpr& e, CLinearExpr* result);
    // e evaluated for its effect (an assignment, a call) or its value, which is dropped.
    EEval Effect(const CExpr& e);
    // expression over the current values -> over the values before the assignments.
    bool ToBefore(const CLinearExpr& current, CLinearExpr& out) const;
    // The reverse; Split on a variable whose earlier value is no longer at hand.
    EEval ToCurrent(const CLinearExpr& before, CSourcePos pos, CLinearExpr& out);
    // Calls function e; the result as a linear expression, or as a condition (negated
    // when negate) when asCondition.
    EEval Call(const CExpr& e, bool asCondition, bool negate, CLinearExpr* value, CDnf* condition);
    EEval Bind(const CParameter& p, const CExpr& arg, const CScope& caller, CScope& frame);
    EEval Exec(const CStmt& s, CCall& call, EFlow& flow);
    // A while, do-while or C for loop (steps: the for's exprs, its steps from index 1).
    EEval Loop(const CStmt& s, const CExpr* cond, const std::vector<CExpr>* steps,
               const CStmt& body, bool testFirst, CCall& call, EFlow& flow);
    EEval Rounds(const CStmt& s, const CExpr* cond, const std::vector<CExpr>* steps,
                 const CStmt& body, bool testFirst, CCall& call, EFlow& flow);
    // Declares the local variables of st into scope, each in a new slot.
    EEval DeclareLocals(const CStatement& st, CScope& scope);
    // The dimensions of a local array d into sym, their product into total.
    EEval LocalShape(const CDeclarator& d, CSymbol& sym, int64_t& total);
    // The fields of a struct type (written out or named), or nullptr.
    const std::vector<CStructField>* StructFields(const CType& type) const;
    // One local integer (or array) named name; from init, its next values when next is
    // given (a field of a struct), else the whole of it.
    EEval LocalLeaf(const CType& type, const CDeclarator& d, const std::string& name, bool isConst,
                    CScope& scope, const std::vector<CExpr>* init, std::size_t* next);
    // A local struct (or array of structs) named name, its fields flattened as for
    // global ones, their initial values the next ones of init.
    EEval LocalStruct(const std::vector<CStructField>& fields, const CDeclarator& d,
                      const std::string& name, bool isConst, CScope& scope,
                      const std::vector<CExpr>* init, std::size_t& next, int depth);
    // Whether assignment target e is a whole struct (or element of an array of them).
    bool DenotesStruct(const CExpr& e);
    // Element k of variable, local, constant or array symbol s (0 for scalars).
    EEval ReadLeaf(const CSymbol& s, int64_t k, CSourcePos pos, CLinearExpr& out);
    // toExpr = fromExpr for two structs: every field copied (into const fields too when
    // initial).
    EEval AssignStruct(const CExpr& toExpr, const CExpr& fromExpr, CSourcePos pos,
                       bool initial = false);
    // The value range of a local's type (int, int[a,b], bool, a named type).
    EEval LocalType(const CType& type, int64_t& min, int64_t& max, bool& bounded);
    // Runs the quantifier or sum e over its values: Truth or sum of its body.
    EEval Fold(const CExpr& e, CLinearExpr& out);
    // Counts one step; false after reporting when they exceed kMaxSteps.
    bool Step(CSourcePos pos);

    const CNetwork& m_network;
    CReporter& m_reporter;
    const CScope* m_scope = nullptr;
    EMode m_mode = EMode::Constant;
    std::map<int, int64_t> m_known;
    std::set<int> m_assigned;
    std::map<int, int64_t> m_knownBefore;  // split values: before the assignments
    std::map<int, CLinearExpr> m_before;   // assigned variable -> its value, over before
    std::vector<CLinearExpr> m_slots;      // locals of the running calls, over before
    std::vector<CFunctionDef> m_functions;
    std::vector<int> m_calls;               // the running calls (function indices)
    std::vector<CUpdate>* m_out = nullptr;  // where assignments to variables go
    int64_t m_steps = 0;
    int m_loops = 0;  // loops of the running body around the statement being run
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
