#pragma once
// Builds the network from the syntax tree of an XML model: declares the global
// variables, constants, bounded types and channels, resolves the system's
// instantiations into processes, and compiles every template once per process.
//
// Names. A process made by "P1 = T(1);" is named "P1"; a template listed in the system
// line without parameters is named after the template; "system T;" for a template
// whose parameters all have bounded types makes one process per combination of
// values, named "T(1)", "T(2)" (with several parameters "T(1,2)", the last parameter
// running fastest). A partial instantiation "Q(const id_t j) = T(1, j);" (or "Q =
// T(1);" for a T with further parameters, which are then Q's) listed as "system Q;"
// makes one process per combination of values of Q's parameters, named "Q(0)", "Q(1)",
// each binding T's arguments with those values. Variables and clocks local to a process are named
// "<process>.<name>", channel array elements "c[1]", "c[0][2]". A location without a
// name is named "_" followed by its id ("_id5").
//
// Urgent and committed locations are marked on the network's locations; the model
// compilation encodes them (compilers/core/UrgencyEncoding.h).
//
// Splitting. A transition whose channel index, clock bound, non-linear arithmetic or
// clock reset value needs the value of a bounded integer variable is written once per
// value of that variable (see Evaluator.h), each copy guarded by "v == value"; a
// copy whose guard folds to false is left out, and so is a copy whose channel index
// then lies outside its array (with a warning). A minimum or maximum over variables
// ("a <? b") splits the transition into two copies, guarded by "a - b <= 0" and
// "a - b > 0".

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "compilers/core/Network.h"
#include "compilers/xml/Evaluator.h"
#include "compilers/xml/Reporter.h"
#include "compilers/xml/Scope.h"
#include "compilers/xml/Syntax.h"

namespace tempa::compiler::xml {

class CElaborator {
  public:
    static constexpr int64_t kMaxCopies = 4096;        // copies of one transition
    static constexpr int64_t kMaxProcesses = 4096;     // processes of one "system T;"
    static constexpr std::size_t kMaxEntries = 65534;  // variables, channels
    static constexpr int kMaxStructDepth = 32;         // structs inside structs

    // Fills network (which starts empty; both must outlive the elaborator).
    CElaborator(CNetwork& network, CReporter& reporter);

    // Builds the network of model; false when an error was reported (the network is
    // then incomplete).
    bool Run(const CModelSyntax& model);

  private:
    struct CResolvedType {
        EBaseType base = EBaseType::Int;
        int64_t min = 0;
        int64_t max = 0;
        bool bounded = false;
        bool isConst = false;
        bool broadcast = false;
        bool urgent = false;
        std::shared_ptr<const std::vector<CStructField>> fields;  // Struct
    };
    // A process to build: a template and the symbols its parameters stand for.
    struct CPlan {
        std::string name;
        int templ = -1;
        std::vector<CSymbol> args;
        CSourcePos pos;
    };
    // One choice a copy of a transition stands for: var == value, or (var -1) whether
    // difference <= 0 (value 1) or > 0 (value 0).
    struct CSplit {
        int var = 0;
        int64_t value = 0;
        CSourcePos pos;
        CLinearExpr difference;
    };

    bool ResolveType(const CType& type, const CScope& scope, CResolvedType& out);
    void Declare(const std::vector<CStatement>& statements, CScope& scope, int owner,
                 const std::string& prefix, bool global);
    void DeclareVariables(const CStatement& st, CScope& scope, int owner, const std::string& prefix,
                          bool global);
    // The dimensions of array d into s (dimLow, dimSize) and their product into total;
    // false (reported) for an empty dimension or more than room elements.
    bool ArrayShape(const CDeclarator& d, const CScope& scope, std::size_t room, EWord what,
                    CSymbol& s, int64_t& total);
    // An integer or boolean array (constant or variable), its elements initialised from
    // the declarator's list or to the type's default.
    void DeclareIntArray(const CResolvedType& type, const CDeclarator& d, CScope& scope, int owner,
                         const std::string& prefix);
    // A struct variable or array of structs: a Struct symbol and its fields flattened.
    void DeclareStruct(const CResolvedType& type, const CDeclarator& d, CScope& scope, int owner,
                       const std::string& prefix);
    // The number of values an initialiser gives field f (its elements, the leaves of a
    // struct); false after reporting.
    bool Leaves(const CStructField& f, const CScope& scope, int depth, int64_t& out);
    void DeclareChannels(const CResolvedType& type, const CDeclarator& d, CScope& scope,
                         const std::string& prefix);
    void DeclareTypedef(const CStatement& st, CScope& scope, bool global);
    // Makes function f callable in scope (the functions it calls, the globals and, for
    // a template's function, the process's names are looked up from there).
    void DeclareFunction(const CFunctionSyntax& f, CScope& scope);
    void AddSymbol(CScope& scope, const std::string& name, const CSymbol& symbol);
    void AddInvalid(CScope& scope, const std::string& name);
    // plain: an int declared without a range, whose range Narrow may have found.
    int AddVariable(const std::string& name, EVarKind kind, int64_t min, int64_t max, int64_t init,
                    int owner, CSourcePos pos, bool plain = false);
    // Finds the ranges of the plain ints that the model only sets to constants
    // (m_narrowed), from a first elaboration of model.
    void Narrow(const CModelSyntax& model);
    // In that first elaboration: transition tr failed; what it may assign stays open.
    void Unknown(const CTransitionSyntax& tr, const CScope& scope);

    void System(const CModelSyntax& model);
    // An instantiation whose parameters are left open: params (all by value and bounded)
    // take every combination of values, and args are T's arguments over them.
    struct CPartial {
        int templ = -1;
        std::vector<CParameter> params;
        std::vector<CExpr> args;
    };

    // The arguments args (names found in scope) bound to the parameters of t into out.
    bool Bind(const CTemplateSyntax& t, const std::vector<CExpr>& args, CSourcePos pos,
              const CScope& scope, std::vector<CSymbol>& out);
    // One process of template templ per combination of values of params (bounded value
    // parameters), named name(v1,v2). Without args the values are the arguments (params
    // are templ's own); with args these are bound in a scope where params hold the
    // values, stopping at the first combination whose binding reports an error.
    void Expand(const std::string& name, const std::vector<CParameter>& params, int templ,
                const std::vector<CExpr>* args, CSourcePos pos);
    void AddProcess(CPlan plan);

    void BuildProcess(const CPlan& plan);
    void BuildTransition(const CTransitionSyntax& tr, const CScope& scope, int from, int to,
                         CNetProcess& process);
    EEval SplitTransition(const CTransitionSyntax& tr, const CScope& scope, int from, int to,
                          std::vector<CSplit>& splits, int64_t copies, std::vector<CNetEdge>& out,
                          std::string& skipped);
    EEval TransitionOnce(const CTransitionSyntax& tr, const CScope& scope, int from, int to,
                         const std::vector<CSplit>& splits, std::vector<CNetEdge>& out);
    // Whether channel (a name, or a channel array with indices) names a broadcast channel.
    static bool IsBroadcast(const CExpr& channel, const CScope& scope);

    CNetwork& m_net;
    CReporter& m_reporter;
    CEvaluator m_eval;
    CScope m_global;
    CScope m_systemScope;
    const CModelSyntax* m_model = nullptr;
    std::vector<std::set<std::string>> m_assignedNames;  // per template
    std::map<std::string, CPlan> m_instances;
    std::map<std::string, CPartial> m_partials;
    std::vector<CPlan> m_plans;
    std::set<std::string> m_processNames;
    std::set<std::string> m_failed;  // instantiations whose arguments had errors
    bool m_probe = false;            // the first elaboration of Narrow
    int m_structDepth = 0;           // structs being declared inside each other
    std::vector<int> m_plain;        // variables declared as int without a range
    std::set<int> m_unknown;         // variables that failed transitions may assign
    bool m_unknownAll = false;       // a failed transition calls a function
    std::map<std::string, std::pair<int64_t, int64_t>> m_narrowed;  // by variable name
};

}  // namespace tempa::compiler::xml
