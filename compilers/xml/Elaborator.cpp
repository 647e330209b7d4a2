/*
 * Turns the parsed model into a flat network of variables, clocks, channels and processes. Run
 * first narrows plain integer ranges by a silent trial elaboration, then declares the globals,
 * lets the system section bind templates to arguments as plans, and last builds one process per
 * plan. Declarations enter scopes as symbols whose indices point into the network's tables, and
 * arrays and structs are flattened into consecutive entries. A transition is evaluated repeatedly:
 * whenever the evaluator needs a variable's value or the sign of a difference, the transition is
 * split into copies whose guards state the assumed case. Errors go to the reporter while
 * elaboration continues, and names that failed to declare are kept as placeholders.
 */
#include "compilers/xml/Elaborator.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace tempa::compiler::xml {

namespace {

// Range of an int declared without bounds. Such a variable is also marked as plain in AddVariable,
// which may replace this range by a narrower one.
constexpr int64_t kPlainIntMin = -32768;
constexpr int64_t kPlainIntMax = 32767;

// Range bounds are computed in 64 bits but stored as int in the network, so they are tested before
// the casts.
bool Fits32(int64_t v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// Collects plain names that are assigned to, at any depth of the expression. A target such as a[i]
// is not a name and adds nothing itself, though its index is still searched.
void AssignedIn(const CExpr& e, std::set<std::string>& names) {
    if (IsAssignmentOp(e.op) && e.args[0].op == EOp::Name) names.insert(e.args[0].name);
    for (const CExpr& a : e.args) AssignedIn(a, names);
}

void AssignedIn(const CStmt& s, std::set<std::string>& names) {
    for (const CExpr& e : s.exprs) AssignedIn(e, names);
    for (const CStmt& k : s.kids) AssignedIn(k, names);
}

// The names a template's assignment labels and functions assign to.
std::set<std::string> AssignedNames(const CTemplateSyntax& t) {
    std::set<std::string> names;
    for (const auto& tr : t.transitions) {
        for (const auto& u : tr.updates) {
            if (IsAssignmentOp(u.op) && u.args[0].op == EOp::Name) names.insert(u.args[0].name);
        }
    }
    for (const CStatement& st : t.declarations) {
        if (st.kind == EStatement::Function) AssignedIn(st.function->body, names);
    }
    return names;
}

// Builds "1 * var == value", the guard that ties an edge copy to the value it was evaluated with.
CComparison Equality(int var, int64_t value, CSourcePos pos) {
    CComparison c;
    c.terms.push_back({1, var});
    c.rel = ERel::Eq;
    c.bound = value;
    c.pos = pos;
    return c;
}

// "a - b <= 0" for the difference a - b that a split decides.
std::string DifferenceText(const CNetwork& net, const CLinearExpr& d) {
    std::string out;
    for (const CTerm& t : d.terms) {
        const int64_t mag = t.coef < 0 ? -t.coef : t.coef;
        // The first term gets a bare minus or nothing, later ones a spaced sign. Terms 1*a and
        // -2*b with constant 3 give "a - 2*b + 3 <= 0".
        out += out.empty() ? (t.coef < 0 ? "-" : "") : (t.coef < 0 ? " - " : " + ");
        if (mag != 1) out += std::to_string(mag) + "*";
        out += net.variables[static_cast<std::size_t>(t.var)].name;
    }
    if (d.constant != 0)
        out += (d.constant < 0 ? " - " : " + ") +
               std::to_string(d.constant < 0 ? -d.constant : d.constant);
    return out + " <= 0";
}

// The separators shape the suffix: {1, 0} becomes "[1][0]" for an array element and "(1,0)" for a
// process. An empty list still yields the opening and closing text, so callers that want no suffix
// test for it themselves.
std::string Join(const std::vector<int64_t>& values, const char* open, const char* sep,
                 const char* close) {
    std::string s = open;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) s += sep;
        s += std::to_string(values[i]);
    }
    return s + close;
}

}  // namespace

// The system scope is nested in the global one: system lines see the globals, while templates,
// whose scopes hang on the global scope directly, do not see names declared in the system section.
CElaborator::CElaborator(CNetwork& network, CReporter& reporter)
    : m_net(network), m_reporter(reporter), m_eval(network, reporter), m_systemScope(&m_global) {}

// The order matters. Narrow has to come first because AddVariable consults its result, and
// templates must be known before the system section names them. A probe skips Narrow, which would
// otherwise start probes without end. The model is kept by pointer, so it must live until Run
// returns.
bool CElaborator::Run(const CModelSyntax& model) {
    m_model = &model;
    if (!m_probe) Narrow(model);
    Declare(model.declarations, m_global, -1, "", true);
    for (std::size_t i = 0; i < model.templates.size(); ++i) {
        const CTemplateSyntax& t = model.templates[i];
        CSymbol s;
        s.kind = ESymbol::Template;
        s.index = static_cast<int>(i);
        s.pos = t.pos;
        if (!m_global.Add(t.name, s)) m_reporter.Error(t.pos, EMessage::TemplateTwice, {t.name});
        // Pushed even when the name was refused, so that this list stays parallel to the model's
        // templates and can be indexed by a plan's template number.
        m_assignedNames.push_back(AssignedNames(t));
    }
    System(model);
    // Plans are built after the whole system section, so variables declared there and the globals
    // take the low indices, before those of the processes.
    for (const CPlan& plan : m_plans) BuildProcess(plan);
    return !m_reporter.HasErrors();
}

// ---- declarations ----------------------------------------------------------------

bool CElaborator::ResolveType(const CType& type, const CScope& scope, CResolvedType& out) {
    // Reduces a written type to base, bounds and flags, following a type name through the scope.
    // On failure it returns false, and the caller has to make the declared name invalid or give
    // up.
    out = CResolvedType();
    out.isConst = type.isConst;
    out.broadcast = type.isBroadcast;
    out.urgent = type.isUrgent;
    // A meta variable is kept in the state like any other: the reachable locations and
    // values are the same, only states that differ in it alone are told apart.
    if (type.isHybrid) {
        m_reporter.Unsupported(type.pos, EConstruct::HybridClocks);
        return false;
    }
    switch (type.base) {
        case EBaseType::Int:
            out.base = EBaseType::Int;
            if (type.range.size() == 2) {
                // Bounds may be constant expressions: with N = 4, int[0,N-1] gives 0 to 3. A bound
                // that depends on a variable fails here.
                m_eval.Begin(scope, EMode::Constant);
                if (m_eval.Constant(type.range[0], out.min) != EEval::Ok ||
                    m_eval.Constant(type.range[1], out.max) != EEval::Ok)
                    return false;
                if (!Fits32(out.min) || !Fits32(out.max)) {
                    m_reporter.Error(type.pos, EMessage::Overflow);
                    return false;
                }
                if (out.max < out.min) {
                    m_reporter.Error(type.pos, EMessage::EmptyRange,
                                     {std::to_string(out.min), std::to_string(out.max)});
                    return false;
                }
                // Marks the range as written by the user. An unbounded integer is a candidate for
                // narrowing, and an unbounded constant escapes the range check.
                out.bounded = true;
            } else {
                out.min = kPlainIntMin;
                out.max = kPlainIntMax;
            }
            return true;
        // A bool is an integer from 0 to 1 from here on, so it can be split, selected over and
        // enumerated like a bounded int.
        case EBaseType::Bool:
            out.base = EBaseType::Int;
            out.min = 0;
            out.max = 1;
            out.bounded = true;
            return true;
        case EBaseType::Clock:
        case EBaseType::Chan:
            out.base = type.base;
            return true;
        case EBaseType::Struct:
            out.base = type.base;
            out.fields = type.fields;
            return true;
        case EBaseType::Named: {
            const CSymbol* s = scope.Find(type.name);
            if (!s) {
                m_reporter.Error(type.pos, EMessage::Undeclared, {type.name});
                return false;
            }
            // The declaration of this name has already been reported, so its uses fail without a
            // further message.
            if (s->kind == ESymbol::Invalid) return false;
            if (s->kind == ESymbol::StructType) {
                out.base = EBaseType::Struct;
                out.fields = s->fields;
                return true;
            }
            if (s->kind != ESymbol::Type) {
                m_reporter.Error(type.pos, EMessage::NotType, {type.name});
                return false;
            }
            // A named integer type stands for its range alone. Whether the variable is constant
            // comes from the place where the name is used.
            out.base = EBaseType::Int;
            out.min = s->min;
            out.max = s->max;
            out.bounded = s->bounded;
            return true;
        }
        default:
            m_reporter.Error(type.pos, EMessage::NotType,
                             {type.base == EBaseType::Void ? Word(EWord::Void) : type.name});
            return false;
    }
}

void CElaborator::AddSymbol(CScope& scope, const std::string& name, const CSymbol& symbol) {
    if (!scope.Add(name, symbol)) m_reporter.Error(symbol.pos, EMessage::Redeclared, {name});
}

// Enters the name with a default symbol after its declaration failed, so that later uses find it
// instead of each being reported as undeclared. A duplicate is ignored here because an error has
// already been given.
void CElaborator::AddInvalid(CScope& scope, const std::string& name) {
    scope.Add(name, CSymbol());
}

// Appends one entry and returns its index, or -1 after reporting a full table; callers then turn
// the symbol invalid. The bounds and the start value must fit an int, which the checks in
// ResolveType and the initialiser tests ensure for integers.
int CElaborator::AddVariable(const std::string& name, EVarKind kind, int64_t min, int64_t max,
                             int64_t init, int owner, CSourcePos pos, bool plain) {
    if (m_net.variables.size() >= kMaxEntries) {
        m_reporter.Error(pos, EMessage::TooMany,
                         {std::to_string(kMaxEntries), Word(EWord::VariablesAndClocks)});
        return -1;
    }
    CNetVariable v;
    v.name = name;
    v.kind = kind;
    v.min = static_cast<int>(min);
    v.max = static_cast<int>(max);
    v.init = static_cast<int>(init);
    // Clocks get no owner, even when a template declares them.
    v.owner = kind == EVarKind::Int ? owner : -1;
    v.pos = pos;
    if (plain) {
        m_plain.push_back(static_cast<int>(m_net.variables.size()));
        // Looked up by the full network name, such as "P.x", because the probe run recorded it so.
        // If x starts at 0 and is otherwise set to 3, its range here becomes 0 to 3 instead of the
        // 16-bit one.
        auto narrowed = m_narrowed.find(name);
        if (narrowed != m_narrowed.end()) {
            v.min = static_cast<int>(narrowed->second.first);
            v.max = static_cast<int>(narrowed->second.second);
        }
    }
    m_net.variables.push_back(std::move(v));
    return static_cast<int>(m_net.variables.size()) - 1;
}

// Handles declarations in source order, so a later one can use the constants and types of an
// earlier one. Instantiations and system lines are passed over here; System deals with them.
void CElaborator::Declare(const std::vector<CStatement>& statements, CScope& scope, int owner,
                          const std::string& prefix, bool global) {
    for (const CStatement& st : statements) {
        if (st.kind == EStatement::Variables)
            DeclareVariables(st, scope, owner, prefix, global);
        else if (st.kind == EStatement::Typedef)
            DeclareTypedef(st, scope, global);
        else if (st.kind == EStatement::Function)
            DeclareFunction(*st.function, scope);
    }
}

// The evaluator gets the scope along with the function, so the scope has to outlive its use. For a
// process's local scope, BuildProcess drops the functions before the scope ends.
void CElaborator::DeclareFunction(const CFunctionSyntax& f, CScope& scope) {
    CSymbol s;
    s.kind = ESymbol::Function;
    s.index = m_eval.AddFunction(f, scope);
    s.pos = f.pos;
    AddSymbol(scope, f.name, s);
}

// A struct keeps its field list and an integer its range, while clocks, channels and arrays are
// refused. Each refusal leaves the name invalid.
void CElaborator::DeclareTypedef(const CStatement& st, CScope& scope, bool global) {
    const CDeclarator& d = st.names.front();
    CResolvedType t;
    if (!ResolveType(st.type, scope, t)) return AddInvalid(scope, d.name);
    if (t.base == EBaseType::Struct && d.dims.empty()) {
        CSymbol s;
        s.kind = ESymbol::StructType;
        s.fields = t.fields;
        s.pos = d.pos;
        return AddSymbol(scope, d.name, s);
    }
    if (t.base != EBaseType::Int) {
        m_reporter.Error(st.type.pos, EMessage::NotInteger, {d.name});
        return AddInvalid(scope, d.name);
    }
    if (!d.dims.empty()) {
        m_reporter.Unsupported(d.pos, EConstruct::IntegerArrays, d.name);
        return AddInvalid(scope, d.name);
    }
    CSymbol s;
    s.kind = ESymbol::Type;
    s.min = t.min;
    s.max = t.max;
    s.bounded = t.bounded;
    s.pos = d.pos;
    AddSymbol(scope, d.name, s);
    // The network lists global ranges alone; a template's own types would repeat for each of its
    // processes.
    if (global) {
        CNetRange r;
        r.name = d.name;
        r.min = static_cast<int>(t.min);
        r.max = static_cast<int>(t.max);
        r.pos = d.pos;
        m_net.ranges.push_back(std::move(r));
    }
}

// Resolves the type once for the statement, then sends each name down the path for its kind.
// DeclareStruct calls this again for the fields, so nested structs and arrays inside structs take
// the same paths as ordinary declarations.
void CElaborator::DeclareVariables(const CStatement& st, CScope& scope, int owner,
                                   const std::string& prefix, bool global) {
    CResolvedType t;
    if (!ResolveType(st.type, scope, t)) {
        for (const auto& d : st.names) AddInvalid(scope, d.name);
        return;
    }
    for (const CDeclarator& d : st.names) {
        if (t.base == EBaseType::Chan) {
            DeclareChannels(t, d, scope, prefix);
            continue;
        }
        if (t.base == EBaseType::Struct) {
            DeclareStruct(t, d, scope, owner, prefix);
            continue;
        }
        if (!d.dims.empty()) {
            if (t.base == EBaseType::Clock) {
                m_reporter.Unsupported(d.pos, EConstruct::ClockArrays, d.name);
                AddInvalid(scope, d.name);
            } else {
                DeclareIntArray(t, d, scope, owner, prefix);
            }
            continue;
        }
        CSymbol s;
        s.pos = d.pos;
        // A clock has no range or start value in the table, hence the zeros. It is entered as a
        // single entry and a full table makes it invalid.
        if (t.base == EBaseType::Clock) {
            s.kind = ESymbol::Clock;
            s.index = AddVariable(prefix + d.name, EVarKind::Clock, 0, 0, 0, owner, d.pos);
            if (s.index < 0) s.kind = ESymbol::Invalid;
            AddSymbol(scope, d.name, s);
            continue;
        }
        // A brace list on a single variable is refused even when it holds one value, since the
        // expected shape is a plain expression.
        if (d.initIsList) {
            m_reporter.Error(d.init.empty() ? d.pos : d.init.front().pos,
                             EMessage::ArrayInitialiserSize,
                             {d.name, "1", std::to_string(d.init.size())});
            AddInvalid(scope, d.name);
            continue;
        }
        int64_t value = 0;
        if (!d.init.empty()) {
            m_eval.Begin(scope, EMode::Constant);
            if (m_eval.Constant(d.init.front(), value) != EEval::Ok) {
                AddInvalid(scope, d.name);
                continue;
            }
        } else if (t.isConst) {
            m_reporter.Error(d.pos, EMessage::NotConstant);
            AddInvalid(scope, d.name);
            continue;
        } else if (value < t.min || value > t.max) {
            value = t.min;  // 0 is outside the range: start at its lower end
        }
        // A constant without written bounds may exceed the 16-bit default, so "const int N =
        // 100000" is accepted, while "int n = 100000" is reported. Constants occupy no state and
        // need no such limit.
        const bool checkRange = !t.isConst || t.bounded;
        if (checkRange && (value < t.min || value > t.max)) {
            m_reporter.Error(
                d.init.empty() ? d.pos : d.init.front().pos, EMessage::InitOutOfRange,
                {std::to_string(value), d.name, std::to_string(t.min), std::to_string(t.max)});
            AddInvalid(scope, d.name);
            continue;
        }
        // A constant lives in its symbol alone and takes no variable entry. Those of the global
        // level are listed in the network as well.
        if (t.isConst) {
            s.kind = ESymbol::Constant;
            s.value = value;
            AddSymbol(scope, d.name, s);
            if (global) {
                CNetConstant c;
                c.name = d.name;
                c.value = value;
                c.pos = d.pos;
                m_net.constants.push_back(std::move(c));
            }
            continue;
        }
        s.kind = ESymbol::IntVar;
        s.index = AddVariable(prefix + d.name, EVarKind::Int, t.min, t.max, value, owner, d.pos,
                              !t.bounded);
        if (s.index < 0) s.kind = ESymbol::Invalid;
        AddSymbol(scope, d.name, s);
    }
}

// Computes the lower index and size of each dimension and the number of elements. Without
// dimensions the total is 1 and the room is not looked at, so callers that add single entries must
// test for a full table themselves.
bool CElaborator::ArrayShape(const CDeclarator& d, const CScope& scope, std::size_t room,
                             EWord what, CSymbol& s, int64_t& total) {
    total = 1;
    for (const CExpr& dim : d.dims) {
        int64_t low = 0;
        int64_t size = 0;
        const CSymbol* named = dim.op == EOp::Name ? scope.Find(dim.name) : nullptr;
        // A type name as a dimension indexes by that type's range: with "typedef int[1,4] id", the
        // array a[id] has low 1 and size 4, so its elements are a[1] to a[4].
        if (named && named->kind == ESymbol::Type) {
            low = named->min;
            size = named->max - named->min + 1;
        } else {
            m_eval.Begin(scope, EMode::Constant);
            if (m_eval.Constant(dim, size) != EEval::Ok) return false;
            if (size < 1) {
                // Shown as the index range that results: size 0 is reported as 0 to -1.
                m_reporter.Error(dim.pos, EMessage::EmptyRange, {"0", std::to_string(size - 1)});
                return false;
            }
        }
        // Checked before multiplying, so that the product cannot overflow.
        if (size > static_cast<int64_t>(room) / total) {
            // With room for 100 entries and 30 elements so far, 100 / 30 is 3, so a further
            // dimension of 4 ends here instead of reaching 120.
            m_reporter.Error(d.pos, EMessage::TooMany, {std::to_string(kMaxEntries), Word(what)});
            return false;
        }
        total *= size;
        s.dimLow.push_back(low);
        s.dimSize.push_back(size);
    }
    return true;
}

// Lays the elements out in row order, the last dimension fastest, and reads the flattened
// initialiser in that same order. A constant array keeps its values in the symbol and adds no
// variables.
void CElaborator::DeclareIntArray(const CResolvedType& t, const CDeclarator& d, CScope& scope,
                                  int owner, const std::string& prefix) {
    CSymbol s;
    s.pos = d.pos;
    int64_t total = 1;
    // The subtraction cannot wrap, because AddVariable refuses to grow the table beyond
    // kMaxEntries.
    const std::size_t room = t.isConst ? kMaxEntries : kMaxEntries - m_net.variables.size();
    if (!ArrayShape(d, scope, room, EWord::VariablesAndClocks, s, total))
        return AddInvalid(scope, d.name);
    // Elements without an initialiser start at 0, or at the lower bound when 0 is outside the
    // range: int[2,5] starts at 2.
    const int64_t fallback = 0 >= t.min && 0 <= t.max ? 0 : t.min;
    std::vector<int64_t> values(static_cast<std::size_t>(total), fallback);
    if (!d.init.empty()) {
        // The list must match the element count exactly. For a 2 by 3 array that means six values,
        // with nested braces already flattened.
        if (!d.initIsList || static_cast<int64_t>(d.init.size()) != total) {
            m_reporter.Error(d.init.front().pos, EMessage::ArrayInitialiserSize,
                             {d.name, std::to_string(total), std::to_string(d.init.size())});
            return AddInvalid(scope, d.name);
        }
        for (std::size_t i = 0; i < d.init.size(); ++i) {
            m_eval.Begin(scope, EMode::Constant);
            if (m_eval.Constant(d.init[i], values[i]) != EEval::Ok)
                return AddInvalid(scope, d.name);
            if ((!t.isConst || t.bounded) && (values[i] < t.min || values[i] > t.max)) {
                m_reporter.Error(d.init[i].pos, EMessage::InitOutOfRange,
                                 {std::to_string(values[i]), d.name, std::to_string(t.min),
                                  std::to_string(t.max)});
                return AddInvalid(scope, d.name);
            }
        }
    } else if (t.isConst) {
        m_reporter.Error(d.pos, EMessage::NotConstant);
        return AddInvalid(scope, d.name);
    }
    if (t.isConst) {
        s.kind = ESymbol::ConstArray;
        s.values = std::move(values);
        AddSymbol(scope, d.name, s);
        return;
    }
    s.kind = ESymbol::IntArray;
    std::vector<int64_t> at(s.dimLow);
    for (int64_t n = 0; n < total; ++n) {
        const int v =
            AddVariable(prefix + d.name + Join(at, "[", "][", "]"), EVarKind::Int, t.min, t.max,
                        values[static_cast<std::size_t>(n)], owner, d.pos, !t.bounded);
        if (v < 0) return AddInvalid(scope, d.name);
        // The symbol remembers the first element. The others follow without gaps, since nothing
        // else adds variables during this loop, and Unknown relies on that when it counts upward
        // from this index.
        if (n == 0) s.index = v;
        // The next index tuple, the last dimension running fastest.
        for (std::size_t k = at.size(); k-- > 0;) {
            // Works like an odometer: for a 2 by 3 array, [0][2] overflows in the last place,
            // which returns to 0, and the carry gives [1][0]. After the last tuple everything
            // wraps to the start, but the outer loop has ended by then.
            if (++at[k] < s.dimLow[k] + s.dimSize[k]) break;
            at[k] = s.dimLow[k];
        }
    }
    AddSymbol(scope, d.name, s);
}

// Flattens a struct, or an array of structs, into one declaration per field and element. The
// initialiser is measured first, because each field has to receive its own slice of the flat value
// list.
void CElaborator::DeclareStruct(const CResolvedType& t, const CDeclarator& d, CScope& scope,
                                int owner, const std::string& prefix) {
    if (m_structDepth >= kMaxStructDepth) {
        // Also a struct type that contains itself ends here.
        m_reporter.Error(d.pos, EMessage::TooDeep, {std::to_string(kMaxStructDepth)});
        return AddInvalid(scope, d.name);
    }
    CSymbol s;
    s.kind = ESymbol::Struct;
    s.fields = t.fields;
    s.pos = d.pos;
    int64_t total = 1;
    // The full table size serves as the room, since the struct itself takes no entry. The
    // variables its fields create are counted one by one in AddVariable.
    if (!ArrayShape(d, scope, kMaxEntries, EWord::VariablesAndClocks, s, total))
        return AddInvalid(scope, d.name);
    // The initialiser, its nested braces flattened, gives the fields' values in order.
    std::vector<int64_t> leaves;
    if (!d.init.empty()) {
        int64_t all = 0;
        for (const CStructField& f : *t.fields) {
            int64_t count = 0;
            if (!Leaves(f, scope, m_structDepth, count)) return AddInvalid(scope, d.name);
            leaves.push_back(count);
            all += count;
        }
        // With fields "int a; int b[2];" the leaf counts are 1 and 2, so an array of two such
        // structs needs 3 * 2 = 6 values.
        if (!d.initIsList || all * total != static_cast<int64_t>(d.init.size())) {
            m_reporter.Error(d.init.front().pos, EMessage::ArrayInitialiserSize,
                             {d.name, std::to_string(all * total), std::to_string(d.init.size())});
            return AddInvalid(scope, d.name);
        }
    }
    // The struct's own symbol carries fields and dimensions but no variable index. Its values are
    // reached through the field symbols added below.
    AddSymbol(scope, d.name, s);
    // Every element's every field becomes a declaration of its own, named
    // "d.field" or "d[1][0].field", so that nested structs and arrays flatten alike.
    std::vector<int64_t> at(s.dimLow);
    std::size_t next = 0;  // the initialiser's next value
    for (int64_t n = 0; n < total; ++n) {
        const std::string path = d.name + (at.empty() ? std::string() : Join(at, "[", "][", "]"));
        for (std::size_t i = 0; i < t.fields->size(); ++i) {
            const CStructField& f = (*t.fields)[i];
            CStatement field;
            field.kind = EStatement::Variables;
            field.type = f.type;
            // A constant struct makes its fields constant, so they become constants or constant
            // arrays rather than variables.
            field.type.isConst = field.type.isConst || t.isConst;
            field.names.push_back(f.declarator);
            CDeclarator& fd = field.names.back();
            fd.name = path + "." + f.declarator.name;
            if (!leaves.empty()) {
                // Cuts the field's slice out of the flat list. With leaf counts 1 and 2, the first
                // element's a takes value 0 and its b values 1 and 2, and the second element
                // starts at value 3.
                const auto first = d.init.begin() + static_cast<std::ptrdiff_t>(next);
                fd.init.assign(first, first + static_cast<std::ptrdiff_t>(leaves[i]));
                // Arrays and structs must be marked as lists even when they hold a single value,
                // since their declaring methods refuse anything else. A lone scalar must not be
                // marked, or DeclareVariables would refuse it.
                fd.initIsList = !f.declarator.dims.empty() || leaves[i] != 1 ||
                                f.type.base == EBaseType::Struct ||
                                (f.type.base == EBaseType::Named && scope.Find(f.type.name) &&
                                 scope.Find(f.type.name)->kind == ESymbol::StructType);
                next += static_cast<std::size_t>(leaves[i]);
            }
            field.pos = f.declarator.pos;
            ++m_structDepth;
            // Passing false for global keeps constant fields out of the network's list of
            // constants. The depth is raised just around this call, so neighbouring fields do not
            // count as nesting.
            DeclareVariables(field, scope, owner, prefix, false);
            --m_structDepth;
        }
        for (std::size_t k = at.size(); k-- > 0;) {
            if (++at[k] < s.dimLow[k] + s.dimSize[k]) break;
            at[k] = s.dimLow[k];
        }
        if (m_net.variables.size() >= kMaxEntries) break;
    }
}

// Counts the scalar values that one field takes in an initialiser. An array of three structs with
// two integers each gives 3 * 2 = 6. The depth is passed along, which ends the recursion for a
// struct type that contains itself.
bool CElaborator::Leaves(const CStructField& f, const CScope& scope, int depth, int64_t& out) {
    if (depth >= kMaxStructDepth) {
        m_reporter.Error(f.declarator.pos, EMessage::TooDeep, {std::to_string(kMaxStructDepth)});
        return false;
    }
    CResolvedType t;
    if (!ResolveType(f.type, scope, t)) return false;
    CSymbol shape;
    int64_t elements = 1;
    if (!ArrayShape(f.declarator, scope, kMaxEntries, EWord::VariablesAndClocks, shape, elements))
        return false;
    int64_t each = 1;
    if (t.base == EBaseType::Struct) {
        each = 0;
        for (const CStructField& inner : *t.fields) {
            int64_t count = 0;
            if (!Leaves(inner, scope, depth + 1, count)) return false;
            each += count;
        }
    }
    out = elements * each;
    // Tested at each level of nesting, so the counts that the callers add and multiply stay small.
    if (out <= static_cast<int64_t>(kMaxEntries)) return true;
    m_reporter.Error(f.declarator.pos, EMessage::TooMany,
                     {std::to_string(kMaxEntries), Word(EWord::VariablesAndClocks)});
    return false;
}

// Adds one network channel per element, in consecutive entries starting at the symbol's index. A
// template's channels carry the process name as a prefix, as its variables do.
void CElaborator::DeclareChannels(const CResolvedType& type, const CDeclarator& d, CScope& scope,
                                  const std::string& prefix) {
    CSymbol s;
    s.kind = ESymbol::Channel;
    s.broadcast = type.broadcast;
    s.pos = d.pos;
    int64_t total = 1;
    if (!ArrayShape(d, scope, kMaxEntries - m_net.channels.size(), EWord::Channels, s, total))
        return AddInvalid(scope, d.name);
    // ArrayShape compares with the room per dimension and so does not stop a single channel when
    // the table is full. This test does.
    if (m_net.channels.size() >= kMaxEntries) {
        m_reporter.Error(d.pos, EMessage::TooMany,
                         {std::to_string(kMaxEntries), Word(EWord::Channels)});
        return AddInvalid(scope, d.name);
    }
    s.index = static_cast<int>(m_net.channels.size());
    std::vector<int64_t> at(s.dimLow);
    for (int64_t n = 0; n < total; ++n) {
        CNetChannel c;
        c.name = prefix + d.name + (at.empty() ? std::string() : Join(at, "[", "][", "]"));
        c.broadcast = type.broadcast;
        c.missable = type.broadcast;
        c.urgent = type.urgent;
        c.pos = d.pos;
        m_net.channels.push_back(std::move(c));
        // The next index tuple, the last dimension running fastest.
        for (std::size_t k = at.size(); k-- > 0;) {
            if (++at[k] < s.dimLow[k] + s.dimSize[k]) break;
            at[k] = s.dimLow[k];
        }
    }
    AddSymbol(scope, d.name, s);
}

// ---- the system ------------------------------------------------------------------

void CElaborator::System(const CModelSyntax& model) {
    bool sawSystem = false;
    for (const CStatement& st : model.system) {
        switch (st.kind) {
            case EStatement::Variables:
            case EStatement::Typedef:
            case EStatement::Function:
                // Declared as unowned and global, but in the system scope, with no prefix on the
                // names.
                Declare({st}, m_systemScope, -1, "", true);
                break;
            case EStatement::Instantiation: {
                const CSymbol* t = m_systemScope.Find(st.templateName);
                if (!t) {
                    m_reporter.Error(st.templatePos, EMessage::Undeclared, {st.templateName});
                    break;
                }
                if (t->kind != ESymbol::Template) {
                    m_reporter.Error(st.templatePos, EMessage::NotTemplate, {st.templateName});
                    break;
                }
                // Instances are kept outside the scope, so a clash has to be looked for in the
                // symbols and in both instance tables.
                if (m_systemScope.Find(st.name) || m_instances.count(st.name) ||
                    m_partials.count(st.name)) {
                    m_reporter.Error(st.pos, EMessage::Redeclared, {st.name});
                    break;
                }
                const CTemplateSyntax& templ = model.templates[t->index];
                if (!st.parameters.empty() || st.args.size() < templ.parameters.size()) {
                    // Partly bound: the parameters left open, its own or the template's
                    // last ones, take their values when the system line lists it.
                    CPartial partial{t->index, st.parameters, st.args};
                    // For a template with parameters a and b, "P = T(1)" leaves b open: b becomes
                    // a parameter of P, and the arguments become 1 and b. If b has the range 0 to
                    // 2, listing P creates P(0), P(1) and P(2).
                    if (st.parameters.empty()) {
                        for (std::size_t i = st.args.size(); i < templ.parameters.size(); ++i) {
                            const CParameter& open = templ.parameters[i];
                            partial.params.push_back(open);
                            // The added argument is the open parameter's own name. Expand later
                            // binds that name to one value at a time, so evaluating the argument
                            // yields this value.
                            CExpr arg;
                            arg.op = EOp::Name;
                            arg.name = open.declarator.name;
                            arg.pos = arg.opPos = st.pos;
                            partial.args.push_back(std::move(arg));
                        }
                    }
                    m_partials.emplace(st.name, std::move(partial));
                    break;
                }
                CPlan plan;
                plan.name = st.name;
                plan.templ = t->index;
                plan.pos = st.pos;
                // Arguments are evaluated now, with the declarations made so far. A failure is
                // remembered under the instance name, so that the system line does not report the
                // name as unknown as well.
                if (Bind(templ, st.args, st.pos, m_systemScope, plan.args))
                    m_instances.emplace(st.name, std::move(plan));
                else
                    m_failed.insert(st.name);
                break;
            }
            case EStatement::System:
                sawSystem = true;
                for (std::size_t i = 0; i < st.processes.size(); ++i) {
                    const std::string& name = st.processes[i];
                    const CSourcePos pos = st.processPos[i];
                    auto inst = m_instances.find(name);
                    auto partial = m_partials.find(name);
                    const CSymbol* t = m_systemScope.Find(name);
                    if (inst != m_instances.end()) {
                        // The plan is copied and takes the position in the system line, which is
                        // where a process listed twice gets reported.
                        CPlan plan = inst->second;
                        plan.pos = pos;
                        AddProcess(std::move(plan));
                    } else if (partial != m_partials.end()) {
                        const CPartial& q = partial->second;
                        Expand(name, q.params, q.templ, &q.args, pos);
                    } else if (t && t->kind == ESymbol::Template) {
                        // A template listed directly has no arguments, and the null pointer tells
                        // Expand to use the enumerated values themselves.
                        Expand(name, model.templates[t->index].parameters, t->index, nullptr, pos);
                    } else if (!m_failed.count(name)) {
                        m_reporter.Error(pos, EMessage::NotTemplateOrProcess, {name});
                    }
                }
                break;
        }
    }
    if (!sawSystem) m_reporter.Error(model.pos, EMessage::NoSystemLine);
}

// Process names must be unique because they prefix the names of local variables, and narrowing
// looks variables up by those names.
void CElaborator::AddProcess(CPlan plan) {
    if (!m_processNames.insert(plan.name).second) {
        m_reporter.Error(plan.pos, EMessage::ProcessTwice, {plan.name});
        return;
    }
    m_plans.push_back(std::move(plan));
}

// Turns the arguments into one symbol per parameter, in parameter order. Except after a wrong
// argument count, an entry is pushed even for a failed argument, so positions keep matching and
// the remaining arguments are still checked; the result then must not be used.
bool CElaborator::Bind(const CTemplateSyntax& t, const std::vector<CExpr>& args, CSourcePos pos,
                       const CScope& scope, std::vector<CSymbol>& out) {
    if (args.size() != t.parameters.size()) {
        m_reporter.Error(
            pos, EMessage::ArgumentCount,
            {t.name, std::to_string(t.parameters.size()), std::to_string(args.size())});
        return false;
    }
    bool ok = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const CParameter& p = t.parameters[i];
        const CExpr& arg = args[i];
        const std::string& name = p.declarator.name;
        CResolvedType type;
        CSymbol s;
        s.pos = p.declarator.pos;
        // Parameter types belong to the template and are resolved among the globals, whereas the
        // arguments are evaluated in the scope of the place that instantiates it.
        if (!ResolveType(p.type, m_global, type)) {
            ok = false;
            out.push_back(s);
            continue;
        }
        if (type.base == EBaseType::Struct) {
            m_reporter.Unsupported(p.declarator.pos, EConstruct::StructParameters, name);
            ok = false;
        } else if (!p.declarator.dims.empty()) {
            m_reporter.Unsupported(p.declarator.pos, EConstruct::ReferenceParametersToArrays, name);
            ok = false;
        } else if (type.base == EBaseType::Chan) {
            int channel = -1;
            m_eval.Begin(scope, EMode::Constant);
            // An urgent reference names any channel of its kind: urgency belongs to the
            // channel's own declaration.
            if (m_eval.Channel(arg, channel) != EEval::Ok) {
                // Whether a channel is broadcast decides how its edges synchronise, so the
                // parameter and the argument have to agree on it.
                ok = false;
            } else if (m_net.channels[channel].broadcast != type.broadcast) {
                m_reporter.Error(arg.pos, EMessage::ArgumentChannelKind, {name});
                ok = false;
            } else {
                s.kind = ESymbol::Channel;
                s.index = channel;
                s.broadcast = type.broadcast;
            }
        } else if (type.base == EBaseType::Clock) {
            // The symbol is copied with its index, so the parameter is another name for the same
            // clock and no new clock is added. An expression cannot take its place.
            const CSymbol* a = arg.op == EOp::Name ? scope.Find(arg.name) : nullptr;
            if (a && a->kind == ESymbol::Clock) {
                s = *a;
            } else {
                m_reporter.Error(arg.pos, EMessage::ArgumentReference, {name, Word(EWord::Clock)});
                ok = false;
            }
        } else {
            const CSymbol* a = arg.op == EOp::Name ? scope.Find(arg.name) : nullptr;
            // A reference to an integer variable shares that variable, and assignments in the
            // process change it for others too. A constant reference given something else falls
            // through to the value case below.
            if (p.declarator.isReference && a && a->kind == ESymbol::IntVar) {
                s = *a;
            } else if (p.declarator.isReference && !type.isConst) {
                m_reporter.Error(arg.pos, EMessage::ArgumentReference,
                                 {name, Word(EWord::Variable)});
                ok = false;
            } else {
                int64_t value = 0;
                m_eval.Begin(scope, EMode::Constant);
                if (m_eval.Constant(arg, value) != EEval::Ok) {
                    ok = false;
                } else if (value < type.min || value > type.max) {
                    m_reporter.Error(arg.pos, EMessage::ArgumentRange,
                                     {std::to_string(value), name});
                    ok = false;
                } else {
                    // The bounds travel with the value, because BuildProcess may turn this
                    // constant into a variable and then needs a range for it.
                    s.kind = ESymbol::Constant;
                    s.value = value;
                    s.parameter = true;
                    s.min = type.min;
                    s.max = type.max;
                }
            }
        }
        out.push_back(s);
    }
    return ok;
}

// Creates one process per combination of parameter values. Without arguments the parameters are
// the template's own and the values become its arguments. With arguments, the values are bound to
// the open names and Bind evaluates the stored arguments against them.
void CElaborator::Expand(const std::string& name, const std::vector<CParameter>& params, int templ,
                         const std::vector<CExpr>* args, CSourcePos pos) {
    const CTemplateSyntax& t = m_model->templates[templ];
    std::vector<CResolvedType> types;
    int64_t count = 1;
    for (const CParameter& p : params) {
        CResolvedType type;
        if (!ResolveType(p.type, args ? m_systemScope : m_global, type)) return;
        // Enumeration needs a finite written range, so references, arrays, plain integers and
        // other kinds of type are refused.
        if (p.declarator.isReference || type.base != EBaseType::Int || !type.bounded ||
            !p.declarator.dims.empty()) {
            m_reporter.Error(pos, EMessage::ImplicitParameter, {name, p.declarator.name});
            return;
        }
        count *= type.max - type.min + 1;
        // Tested after each factor, so the product is cut off before further ranges can make it
        // grow out of bounds.
        if (count > kMaxProcesses) {
            m_reporter.Error(pos, EMessage::TooManyProcesses,
                             {name, std::to_string(kMaxProcesses)});
            return;
        }
        types.push_back(type);
    }
    std::vector<int64_t> at;
    for (const auto& type : types) at.push_back(type.min);
    for (int64_t n = 0; n < count; ++n) {
        CPlan plan;
        // A template without open parameters keeps its plain name; otherwise the values are
        // appended, as in "T(0,2)".
        plan.name = at.empty() ? name : name + Join(at, "(", ",", ")");
        plan.templ = templ;
        plan.pos = pos;
        CScope values(&m_systemScope);
        for (std::size_t i = 0; i < at.size(); ++i) {
            CSymbol s;
            s.kind = ESymbol::Constant;
            s.value = at[i];
            s.parameter = true;
            s.min = types[i].min;
            s.max = types[i].max;
            s.pos = params[i].declarator.pos;
            if (args)
                values.Add(params[i].declarator.name, s);
            else
                plan.args.push_back(s);
        }
        // A failure stops the whole expansion, since the other combinations would mostly repeat
        // the same message.
        if (args && !Bind(t, *args, pos, values, plan.args)) return;
        AddProcess(std::move(plan));
        for (std::size_t k = at.size(); k-- > 0;) {
            // Bounds are inclusive here, unlike the sizes used for arrays. Ranges 0 to 1 and 0 to
            // 2 give (0,0), (0,1), (0,2), (1,0) and so on, six in all.
            if (++at[k] <= types[k].max) break;
            at[k] = types[k].min;
        }
    }
}

// ---- processes -------------------------------------------------------------------

void CElaborator::BuildProcess(const CPlan& plan) {
    const CTemplateSyntax& t = m_model->templates[plan.templ];
    const int pi = static_cast<int>(m_net.processes.size());
    m_net.processes.emplace_back();
    m_net.processes.back().name = plan.name;
    m_net.processes.back().pos = plan.pos;
    const std::string prefix = plan.name + ".";

    CScope scope(&m_global);
    // Remembered so that the functions this process adds can be removed at the end, leaving the
    // global ones in place.
    const std::size_t globalFunctions = m_eval.FunctionCount();
    for (std::size_t i = 0; i < t.parameters.size() && i < plan.args.size(); ++i) {
        const CDeclarator& d = t.parameters[i].declarator;
        CSymbol s = plan.args[i];
        // A value parameter that the template assigns is a variable of the process.
        if (s.kind == ESymbol::Constant && s.parameter &&
            m_assignedNames[plan.templ].count(d.name)) {
            // The bound value becomes the start value and the parameter's type the range. The
            // variable is not marked as plain, so narrowing leaves it alone.
            s.kind = ESymbol::IntVar;
            s.index = AddVariable(prefix + d.name, EVarKind::Int, s.min, s.max, s.value, pi, d.pos);
            if (s.index < 0) s.kind = ESymbol::Invalid;
        }
        s.pos = d.pos;
        AddSymbol(scope, d.name, s);
    }
    // Parameters are already in the scope, so a local declaration can use one in a range or array
    // size, and reusing a parameter's name counts as a redeclaration.
    Declare(t.declarations, scope, pi, prefix, false);

    // Maps a location's XML id to its index within this process; transitions and the initial mark
    // refer to locations by id.
    std::map<std::string, int> ids;
    for (const CLocationSyntax& loc : t.locations) {
        CNetLocation l;
        // An unnamed location is called after its id, so "id0" becomes "_id0".
        l.name = loc.name.empty() ? "_" + loc.id : loc.name;
        l.labels = loc.labels;
        l.pos = loc.pos;
        l.committed = loc.committed;
        l.urgent = loc.urgent;
        if (!loc.invariant.empty()) {
            CDnf dnf;
            m_eval.ResetSteps();
            m_eval.Begin(scope, EMode::Invariant);
            if (m_eval.Condition(loc.invariant.front(), dnf) == EEval::Ok) {
                // The condition comes back as a list of alternatives, each a conjunction. One
                // alternative is a usable invariant, several are refused, and an empty list means
                // false, while a true condition is one alternative without comparisons.
                if (dnf.size() > 1) {
                    m_reporter.Error(loc.invariant.front().pos, EMessage::InvariantDisjunction);
                } else if (dnf.empty()) {
                    // An invariant that never holds: keep it as "0 < 0".
                    l.invariant.push_back(MakeComparison(CLinearExpr(), ERel::Lt, CLinearExpr(),
                                                         loc.invariant.front().pos));
                } else {
                    l.invariant = std::move(dnf.front());
                }
            }
        }
        CNetProcess& process = m_net.processes[pi];
        // With a repeated id the first location keeps it. The second is still appended, so the
        // indices of those that follow do not shift.
        if (!ids.emplace(loc.id, static_cast<int>(process.locations.size())).second)
            m_reporter.Error(loc.pos, EMessage::LocationIdTwice, {loc.id});
        // Searched before the location is appended; otherwise it would find itself.
        if (process.FindLocation(l.name) >= 0)
            m_reporter.Error(loc.pos, EMessage::LocationNameTwice, {l.name});
        process.locations.push_back(std::move(l));
    }
    auto init = ids.find(t.init);
    if (t.init.empty() || init == ids.end()) {
        m_reporter.Error(t.init.empty() ? t.pos : t.initPos, EMessage::NoInitialLocation, {t.name});
    } else {
        m_net.processes[pi].initial = init->second;
    }
    for (const CTransitionSyntax& tr : t.transitions) {
        // The reader has already reported why this transition could not be parsed.
        if (tr.rejected) continue;
        auto from = ids.find(tr.source);
        auto to = ids.find(tr.target);
        if (from == ids.end()) {
            m_reporter.Error(tr.sourcePos, EMessage::UnknownLocation, {tr.source});
            continue;
        }
        if (to == ids.end()) {
            m_reporter.Error(tr.targetPos, EMessage::UnknownLocation, {tr.target});
            continue;
        }
        BuildTransition(tr, scope, from->second, to->second, m_net.processes[pi]);
    }
    // The template's functions see this process's scope, which ends here.
    m_eval.DropFunctions(globalFunctions);
}

// Adds the edges of one written transition to the process. Select bindings are expanded first,
// with a recursive call for each combination; without selects, the transition is split as the
// evaluator demands.
void CElaborator::BuildTransition(const CTransitionSyntax& tr, const CScope& scope, int from,
                                  int to, CNetProcess& process) {
    if (!tr.selects.empty()) {
        // One transition per combination of the selected values, each name bound as a
        // constant (the last binding running fastest).
        std::vector<CResolvedType> types(tr.selects.size());
        int64_t copies = 1;
        for (size_t i = 0; i < tr.selects.size(); ++i) {
            const CSelectSyntax& s = tr.selects[i];
            if (!ResolveType(s.type, scope, types[i])) return;
            // The values are enumerated, so a clock, a channel or an integer without written
            // bounds cannot be selected over.
            if (types[i].base != EBaseType::Int || !types[i].bounded) {
                m_reporter.Error(s.type.pos, EMessage::NotType, {Word(EWord::Int)});
                return;
            }
            copies *= types[i].max - types[i].min + 1;
            // Selecting i from 0 to 2 and j from 0 to 1 makes 3 * 2 = 6 copies. This limit
            // concerns the select combinations alone; splitting starts to count anew for each of
            // them.
            if (copies > kMaxCopies) {
                m_reporter.Error(s.pos, EMessage::SplitTooLarge,
                                 {s.name, std::to_string(kMaxCopies)});
                return;
            }
        }
        std::vector<int64_t> values(types.size());
        for (size_t i = 0; i < types.size(); ++i) values[i] = types[i].min;
        // The copy has no selects left, so the recursive call goes straight to the splitting part.
        CTransitionSyntax once = tr;
        once.selects.clear();
        for (int64_t k = 0; k < copies; ++k) {
            CScope inner(&scope);
            for (size_t i = 0; i < types.size(); ++i) {
                CSymbol bound;
                bound.kind = ESymbol::Constant;
                bound.value = values[i];
                bound.pos = tr.selects[i].pos;
                // Bound in an inner scope, so a selected name hides an outer one of the same name
                // and disappears after its copy.
                inner.Add(tr.selects[i].name, bound);
            }
            BuildTransition(once, inner, from, to, process);
            for (size_t i = types.size(); i-- > 0;) {
                if (++values[i] <= types[i].max) break;
                values[i] = types[i].min;
            }
        }
        return;
    }
    std::vector<CSplit> splits;
    std::vector<CNetEdge> edges;
    std::string skipped;
    m_eval.ResetSteps();
    // Edges are gathered aside and moved into the process after the whole split has succeeded, so
    // a transition that fails halfway leaves no partial set of copies behind.
    if (SplitTransition(tr, scope, from, to, splits, 1, edges, skipped) != EEval::Ok) {
        // In a probe run a failed transition gives no updates to inspect, so the variables it may
        // assign are recorded as not narrowable.
        if (m_probe) Unknown(tr, scope);
        return;
    }
    if (!skipped.empty()) m_reporter.Warning(tr.pos, EMessage::IndexCopiesDropped, {skipped});
    for (auto& e : edges) process.edges.push_back(std::move(e));
}

// Evaluates the transition under the assumptions made so far and, when the evaluator asks for one
// more, tries each case recursively. For a[i] with i from 0 to 3 that gives four copies, guarded
// by i == 0 to i == 3. The splits act as a stack, and copies is the product of the case counts
// along the current path.
EEval CElaborator::SplitTransition(const CTransitionSyntax& tr, const CScope& scope, int from,
                                   int to, std::vector<CSplit>& splits, int64_t copies,
                                   std::vector<CNetEdge>& out, std::string& skipped) {
    const EEval r = TransitionOnce(tr, scope, from, to, splits, out);
    // This combination of values gives no edge, but the others still count, so the result is Ok.
    // The array's name is kept for one warning per transition instead of one per copy.
    if (r == EEval::Skip) {
        skipped = m_eval.SkippedArray();
        return EEval::Ok;
    }
    if (r != EEval::Split) return r;
    const CSourcePos pos = m_eval.SplitPos();
    if (m_eval.SplitOnDifference()) {
        if (copies * 2 > kMaxCopies) {
            m_reporter.Error(
                pos, EMessage::SplitTooLarge,
                {DifferenceText(m_net, m_eval.SplitDifference()), std::to_string(kMaxCopies)});
            return EEval::Error;
        }
        // Copied before the recursion, because deeper attempts may make the evaluator ask for a
        // different split.
        const CLinearExpr d = m_eval.SplitDifference();
        // First the case d <= 0, then d > 0. Together they cover all values without overlap, so no
        // behaviour is lost or doubled.
        for (const int64_t holds : {1, 0}) {
            // The variable -1 marks a split on a difference; TransitionOnce tells the two kinds
            // apart by it.
            splits.push_back({-1, holds, pos, d});
            const EEval sub =
                SplitTransition(tr, scope, from, to, splits, copies * 2, out, skipped);
            splits.pop_back();
            if (sub != EEval::Ok) return sub;
        }
        return EEval::Ok;
    }
    const int var = m_eval.SplitVariable();
    const CNetVariable& v = m_net.variables[var];
    // Widened before subtracting. A plain int with the default range would count 65536 values
    // here, which is why Narrow tries to shrink such ranges beforehand.
    const int64_t values = static_cast<int64_t>(v.max) - v.min + 1;
    if (copies * values > kMaxCopies) {
        // Processes are built one at a time, so the last one is the one this transition belongs
        // to.
        const CNetProcess& p = m_net.processes.back();
        const std::string jump = p.name + ": " + p.locations[static_cast<std::size_t>(from)].name +
                                 " -> " + p.locations[static_cast<std::size_t>(to)].name;
        m_reporter.Error(
            pos, EMessage::SplitJumpTooLarge,
            {jump, v.name, std::to_string(copies * values), std::to_string(kMaxCopies)});
        return EEval::Error;
    }
    const int64_t min = v.min;
    const int64_t max = v.max;
    for (int64_t value = min; value <= max; ++value) {
        splits.push_back({var, value, pos, {}});
        const EEval sub =
            SplitTransition(tr, scope, from, to, splits, copies * values, out, skipped);
        // Popped before the result is examined, so the stack is restored on the error path too.
        splits.pop_back();
        if (sub != EEval::Ok) return sub;
    }
    return EEval::Ok;
}

// Strips the indices, so an element c[1][i] is judged by the symbol of c before any index has a
// value. Channel parameters work as well, since Bind passes the flag on.
bool CElaborator::IsBroadcast(const CExpr& channel, const CScope& scope) {
    const CExpr* base = &channel;
    while (base->op == EOp::Index) base = &base->args[0];
    if (base->op != EOp::Name) return false;
    const CSymbol* s = scope.Find(base->name);
    return s && s->kind == ESymbol::Channel && s->broadcast;
}

// Makes a single attempt with the given assumptions. Edges are added to the output after guard,
// channel and updates have all been evaluated, so an attempt that ends in a split request leaves
// nothing behind and can simply be repeated with more known.
EEval CElaborator::TransitionOnce(const CTransitionSyntax& tr, const CScope& scope, int from,
                                  int to, const std::vector<CSplit>& splits,
                                  std::vector<CNetEdge>& out) {
    m_eval.Begin(scope, EMode::Edge);
    for (const CSplit& s : splits) {
        if (s.var >= 0)
            m_eval.SetKnown(s.var, s.value);
        else
            m_eval.SetDecided(s.difference, s.value != 0);
    }
    // A process takes part in a broadcast with one receiving edge per channel, so copies of
    // a receiving edge split over a clock bound's variables would be refused: the bound is
    // kept for the zone graph instead.
    if (!tr.channel.empty() && !tr.send && IsBroadcast(tr.channel.front(), scope))
        m_eval.KeepClockBounds();
    EEval r = EEval::Ok;
    // One alternative without comparisons means true, which is what a transition without a guard
    // needs.
    CDnf guard(1);
    if (!tr.guard.empty() && (r = m_eval.Condition(tr.guard.front(), guard)) != EEval::Ok) return r;
    if (guard.empty()) return EEval::Ok;  // never enabled
    int channel = -1;
    if (!tr.channel.empty() && (r = m_eval.Channel(tr.channel.front(), channel)) != EEval::Ok)
        return r;
    std::vector<CUpdate> updates;
    for (const CExpr& u : tr.updates) {
        // The updates accumulate in written order in one list, which is passed along so that a
        // later one can be evaluated in view of the earlier ones.
        if ((r = m_eval.Update(u, updates)) != EEval::Ok) return r;
    }
    // Each alternative of the guard becomes an edge of its own: "i < 2 || i > 5" gives two edges
    // with the same ends, channel and updates.
    for (auto& conjunction : guard) {
        CNetEdge e;
        e.from = from;
        e.to = to;
        e.pos = tr.pos;
        e.splitCopy = !splits.empty();
        // The assumptions become guards. Without them, a copy evaluated for i == 2 could also be
        // taken while i has another value, with the wrong array element or bound.
        for (const CSplit& s : splits)
            e.guard.push_back(s.var >= 0
                                  ? Equality(s.var, s.value, s.pos)
                                  : MakeComparison(s.difference, s.value ? ERel::Le : ERel::Gt,
                                                   CLinearExpr(), s.pos));
        for (auto& c : conjunction) e.guard.push_back(std::move(c));
        // Copied rather than moved, because the next alternative needs the same updates.
        e.updates = updates;
        e.channel = channel;
        e.dir = channel < 0 ? ESyncDir::None : tr.send ? ESyncDir::Send : ESyncDir::Receive;
        out.push_back(std::move(e));
    }
    return EEval::Ok;
}

// ---- ranges of plain integers ----------------------------------------------------

namespace {

// The name an assignment target stands on ("a" of "a[i]"), or "".
std::string TargetName(const CExpr& e) {
    const CExpr* base = &e;
    while (base->op == EOp::Index) base = &base->args[0];
    return base->op == EOp::Name ? base->name : std::string();
}

// The names that e assigns to; calls set calls.
void Targets(const CExpr& e, std::set<std::string>& out, bool& calls) {
    // Unlike AssignedIn, this also records the array in a target such as a[i], since any of its
    // elements may be the one written.
    if (IsAssignmentOp(e.op) && !e.args.empty()) out.insert(TargetName(e.args[0]));
    if (e.op == EOp::Call) calls = true;
    for (const CExpr& a : e.args) Targets(a, out, calls);
}

}  // namespace

// Records which variables a failed transition might have changed. It errs on the wide side: an
// assigned array counts with all its elements, and one call rules out narrowing altogether.
void CElaborator::Unknown(const CTransitionSyntax& tr, const CScope& scope) {
    std::set<std::string> names;
    bool calls = false;
    for (const CExpr& u : tr.updates) Targets(u, names, calls);
    for (const CExpr& g : tr.guard) Targets(g, names, calls);
    for (const CExpr& c : tr.channel) Targets(c, names, calls);
    // What a function assigns (through references too) is not followed here.
    if (calls) m_unknownAll = true;
    for (const std::string& name : names) {
        const CSymbol* s = scope.Find(name);
        if (!s || (s->kind != ESymbol::IntVar && s->kind != ESymbol::IntArray)) continue;
        // A single variable has no dimensions, so the product stays 1 and one index is recorded.
        int64_t count = 1;
        for (int64_t size : s->dimSize) count *= size;
        for (int64_t k = 0; k < count; ++k) m_unknown.insert(s->index + static_cast<int>(k));
    }
}

// Finds plain integers that take few values and stores their actual ranges for the real run. The
// result is a range and not a set: a variable that starts at 0 and is set to 2 and 5 gets 0 to 5,
// including values it does not take.
void CElaborator::Narrow(const CModelSyntax& model) {
    // A quick look for unbounded, non-constant integers. Without one in the globals or the
    // templates, the second elaboration is saved.
    auto plain = [](const std::vector<CStatement>& statements) {
        for (const CStatement& st : statements) {
            if (st.kind == EStatement::Variables && st.type.base == EBaseType::Int &&
                st.type.range.empty() && !st.type.isConst)
                return true;
        }
        return false;
    };
    bool any = plain(model.declarations);
    for (const CTemplateSyntax& t : model.templates) any = any || plain(t.declarations);
    if (!any) return;
    // A first elaboration, with its diagnostics dropped, gives the updates of every
    // transition that compiles with the declared ranges; a plain int that those only
    // set to constants (and no failed transition may assign) takes the range of those
    // constants and its initial value. The real elaboration then splits over that range.
    CNetwork probeNet;
    CDiagnostics dropped;
    CReporter quiet(m_reporter.path(), dropped);
    CElaborator probe(probeNet, quiet);
    // Has to be set before Run. It keeps the probe from narrowing in turn and makes failed
    // transitions record the variables they may assign.
    probe.m_probe = true;
    probe.Run(model);
    if (probe.m_plain.empty() || probe.m_unknownAll) return;
    std::map<int, std::pair<int64_t, int64_t>> ranges;
    // Variables in this set keep their declared range. It begins with those of the failed
    // transitions and grows below.
    std::set<int> open(probe.m_unknown);
    for (int v : probe.m_plain) {
        const int64_t init = probeNet.variables[static_cast<std::size_t>(v)].init;
        // The start value belongs to the range even if no update sets it again.
        ranges[v] = {init, init};
    }
    for (const CNetProcess& p : probeNet.processes) {
        for (const CNetEdge& e : p.edges) {
            for (const CUpdate& u : e.updates) {
                auto r = ranges.find(u.target);
                if (r == ranges.end()) continue;
                // A value that depends on another variable, or on the old value as in x = x + 1,
                // is not bounded by this scan, so the variable is left as declared.
                if (!u.value.IsConstant()) {
                    open.insert(u.target);
                    continue;
                }
                r->second.first = std::min(r->second.first, u.value.constant);
                r->second.second = std::max(r->second.second, u.value.constant);
            }
        }
    }
    for (const auto& [v, range] : ranges) {
        const CNetVariable& var = probeNet.variables[static_cast<std::size_t>(v)];
        // A constant outside the declared range also leaves the variable alone, so that narrowing
        // does not widen the range and let the value through.
        if (open.count(v) || range.first < var.min || range.second > var.max) continue;
        // Stored under the full name, which is the key that AddVariable uses in the real run.
        m_narrowed[var.name] = range;
    }
}

}  // namespace tempa::compiler::xml
