/*
 * Turns the syntax tree of an XML model into the variables, channels and processes of a CNetwork.
 * Run declares the global names and the templates, reads the system text into a list of plans (a
 * template with its bound arguments), and then builds one process from each plan. The evaluator
 * m_eval is shared by all steps, so Begin sets its scope and mode before an expression is
 * evaluated. After an error the work mostly goes on, to report further problems in the same run; a
 * name whose declaration failed is entered as Invalid.
 */
#include "compilers/xml/XmlElaborator.h"

#include <cstdint>
#include <limits>
#include <utility>

namespace tempa::compiler {

namespace {

constexpr int64_t kPlainIntMin = -32768;
constexpr int64_t kPlainIntMax = 32767;
constexpr const char* kUrgentClock = "$urgent";

bool Fits32(int64_t v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// The names a template's assignment labels assign to.
std::set<std::string> AssignedNames(const CXmlTemplateSyntax& t) {
    std::set<std::string> names;
    for (const auto& tr : t.transitions) {
        for (const auto& u : tr.updates) {
            // Only a bare name on the left counts. BuildProcess looks parameters up in this set to
            // decide which of them need a variable.
            if (IsAssignmentOp(u.op) && u.args[0].op == EXmlOp::Name) names.insert(u.args[0].name);
        }
    }
    return names;
}

// Builds the comparison 1 * var == value, the guard that ties a copy of a transition to one value
// of a split variable.
CComparison Equality(int var, int64_t value, CSourcePos pos) {
    CComparison c;
    c.terms.push_back({1, var});
    c.rel = ERel::Eq;
    c.bound = value;
    c.pos = pos;
    return c;
}

// Formats an index tuple: {1, 2} gives "[1][2]" with "[", "][", "]" and "(1,2)" with "(", ",",
// ")". An empty list would still give the brackets, so callers test for it first.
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

// The system scope has the global scope as its parent: the system text sees the global names, but
// templates, whose scopes hang off m_global, do not see what the system text declares.
CXmlElaborator::CXmlElaborator(CNetwork& network, CXmlReporter& reporter)
    : m_net(network), m_reporter(reporter), m_eval(network, reporter), m_systemScope(&m_global) {}

// The order matters: templates are entered before the system text names them, and all plans are
// complete before the first process is built. The result is false as soon as the reporter holds an
// error, even when the network was partly filled.
bool CXmlElaborator::Run(const CXmlModelSyntax& model) {
    m_model = &model;
    Declare(model.declarations, m_global, -1, "", true);
    for (std::size_t i = 0; i < model.templates.size(); ++i) {
        const CXmlTemplateSyntax& t = model.templates[i];
        CXmlSymbol s;
        s.kind = EXmlSymbol::Template;
        s.index = static_cast<int>(i);
        s.pos = t.pos;
        if (!m_global.Add(t.name, s)) m_reporter.Error(t.pos, EXmlMessage::TemplateTwice, {t.name});
        // Pushed even when the name was a duplicate, so that m_assignedNames has the same indices
        // as model.templates.
        m_assignedNames.push_back(AssignedNames(t));
    }
    System(model);
    for (const CPlan& plan : m_plans) BuildProcess(plan);
    return !m_reporter.HasErrors();
}

// ---- declarations ----------------------------------------------------------------

bool CXmlElaborator::ResolveType(const CXmlType& type, const CXmlScope& scope, CResolvedType& out) {
    // Starts from a fresh result, as callers may pass a used one. On false, out may be half filled
    // and must not be used; the cause has been reported here, by the evaluator, or where an
    // Invalid name was declared.
    out = CResolvedType();
    out.isConst = type.isConst;
    out.broadcast = type.isBroadcast;
    out.urgent = type.isUrgent;
    if (type.isMeta) {
        m_reporter.Unsupported(type.pos, EXmlConstruct::MetaVariables);
        return false;
    }
    if (type.isHybrid) {
        m_reporter.Unsupported(type.pos, EXmlConstruct::HybridClocks);
        return false;
    }
    switch (type.base) {
        case EXmlBaseType::Int:
            out.base = EXmlBaseType::Int;
            if (type.range.size() == 2) {
                m_eval.Begin(scope, EXmlMode::Constant);
                if (m_eval.Constant(type.range[0], out.min) != EXmlEval::Ok ||
                    m_eval.Constant(type.range[1], out.max) != EXmlEval::Ok)
                    return false;
                // The bounds are later cast to int for the network. Keeping them within 32 bits
                // also means that max - min + 1 cannot overflow in int64_t.
                if (!Fits32(out.min) || !Fits32(out.max)) {
                    m_reporter.Error(type.pos, EXmlMessage::Overflow);
                    return false;
                }
                if (out.max < out.min) {
                    m_reporter.Error(type.pos, EXmlMessage::EmptyRange,
                                     {std::to_string(out.min), std::to_string(out.max)});
                    return false;
                }
                out.bounded = true;
            } else {
                // A plain int has a range too, but bounded stays false: Expand refuses to
                // enumerate it, and a constant of this type is not held to the range.
                out.min = kPlainIntMin;
                out.max = kPlainIntMax;
            }
            return true;
        case EXmlBaseType::Bool:
            // A bool becomes the integer range 0..1, so that later steps handle one integer kind
            // only. It counts as bounded and can therefore be enumerated by Expand.
            out.base = EXmlBaseType::Int;
            out.min = 0;
            out.max = 1;
            out.bounded = true;
            return true;
        case EXmlBaseType::Clock:
        case EXmlBaseType::Chan:
            out.base = type.base;
            return true;
        case EXmlBaseType::Named: {
            const CXmlSymbol* s = scope.Find(type.name);
            if (!s) {
                m_reporter.Error(type.pos, EXmlMessage::Undeclared, {type.name});
                return false;
            }
            // The declaration of this name has already been reported, so its use fails without a
            // second message.
            if (s->kind == EXmlSymbol::Invalid) return false;
            if (s->kind != EXmlSymbol::Type) {
                m_reporter.Error(type.pos, EXmlMessage::NotType, {type.name});
                return false;
            }
            out.base = EXmlBaseType::Int;
            // A type name stands for its range only. The const, broadcast and urgent flags in out
            // come from the place of use.
            out.min = s->min;
            out.max = s->max;
            out.bounded = s->bounded;
            return true;
        }
        default:
            m_reporter.Error(
                type.pos, EXmlMessage::NotType,
                {type.base == EXmlBaseType::Void ? XmlWord(EXmlWord::Void) : type.name});
            return false;
    }
}

void CXmlElaborator::AddSymbol(CXmlScope& scope, const std::string& name,
                               const CXmlSymbol& symbol) {
    // Add does not overwrite, so after a duplicate the first symbol stays in force and the second
    // is only reported.
    if (!scope.Add(name, symbol)) m_reporter.Error(symbol.pos, EXmlMessage::Redeclared, {name});
}

void CXmlElaborator::AddInvalid(CXmlScope& scope, const std::string& name) {
    // The default symbol has kind Invalid. The result of Add is ignored on purpose of keeping an
    // earlier symbol: if this scope already has the name, nothing changes.
    scope.Add(name, CXmlSymbol());
}

// Appends a variable or clock and returns its index in m_net.variables, or -1 after reporting that
// the table is full. Callers must turn -1 into an Invalid symbol. The casts to int rely on bounds
// that ResolveType has checked and on an initial value inside them.
int CXmlElaborator::AddVariable(const std::string& name, EVarKind kind, int64_t min, int64_t max,
                                int64_t init, int owner, CSourcePos pos) {
    if (m_net.variables.size() >= kMaxEntries) {
        m_reporter.Error(pos, EXmlMessage::TooMany,
                         {std::to_string(kMaxEntries), XmlWord(EXmlWord::VariablesAndClocks)});
        return -1;
    }
    CNetVariable v;
    v.name = name;
    v.kind = kind;
    v.min = static_cast<int>(min);
    v.max = static_cast<int>(max);
    v.init = static_cast<int>(init);
    // Only integer variables keep an owning process; a clock gets -1 even when a process declares
    // it.
    v.owner = kind == EVarKind::Int ? owner : -1;
    v.pos = pos;
    m_net.variables.push_back(std::move(v));
    return static_cast<int>(m_net.variables.size()) - 1;
}

// Handles variables and typedefs in text order, so a declaration can use the names before it.
// Other kinds of statement are passed over here. The prefix goes into network names only; the
// scope holds the bare name.
void CXmlElaborator::Declare(const std::vector<CXmlStatement>& statements, CXmlScope& scope,
                             int owner, const std::string& prefix, bool global) {
    for (const CXmlStatement& st : statements) {
        if (st.kind == EXmlStatement::Variables)
            DeclareVariables(st, scope, owner, prefix, global);
        else if (st.kind == EXmlStatement::Typedef)
            DeclareTypedef(st, scope, global);
    }
}

void CXmlElaborator::DeclareTypedef(const CXmlStatement& st, CXmlScope& scope, bool global) {
    const CXmlDeclarator& d = st.names.front();
    CResolvedType t;
    if (!ResolveType(st.type, scope, t)) return AddInvalid(scope, d.name);
    // Only integer ranges can be given a type name. Clocks and channels resolve without error
    // above, so they have to be turned away here.
    if (t.base != EXmlBaseType::Int) {
        m_reporter.Error(st.type.pos, EXmlMessage::NotInteger, {d.name});
        return AddInvalid(scope, d.name);
    }
    if (!d.dims.empty()) {
        m_reporter.Unsupported(d.pos, EXmlConstruct::IntegerArrays, d.name);
        return AddInvalid(scope, d.name);
    }
    CXmlSymbol s;
    s.kind = EXmlSymbol::Type;
    s.min = t.min;
    s.max = t.max;
    s.bounded = t.bounded;
    s.pos = d.pos;
    AddSymbol(scope, d.name, s);
    // Types of the global and system texts are also listed in the network; those local to a
    // template are not, as BuildProcess declares them with global false.
    if (global) {
        CNetRange r;
        r.name = d.name;
        r.min = static_cast<int>(t.min);
        r.max = static_cast<int>(t.max);
        r.pos = d.pos;
        m_net.ranges.push_back(std::move(r));
    }
}

void CXmlElaborator::DeclareVariables(const CXmlStatement& st, CXmlScope& scope, int owner,
                                      const std::string& prefix, bool global) {
    CResolvedType t;
    if (!ResolveType(st.type, scope, t)) {
        // The shared type failed, so all names of the statement become Invalid; otherwise each
        // later use would be reported as undeclared.
        for (const auto& d : st.names) AddInvalid(scope, d.name);
        return;
    }
    for (const CXmlDeclarator& d : st.names) {
        if (t.base == EXmlBaseType::Chan) {
            DeclareChannels(t, d, scope, prefix);
            continue;
        }
        if (!d.dims.empty()) {
            m_reporter.Unsupported(d.pos,
                                   t.base == EXmlBaseType::Clock ? EXmlConstruct::ClockArrays
                                                                 : EXmlConstruct::IntegerArrays,
                                   d.name);
            AddInvalid(scope, d.name);
            continue;
        }
        CXmlSymbol s;
        s.pos = d.pos;
        if (t.base == EXmlBaseType::Clock) {
            s.kind = EXmlSymbol::Clock;
            s.index = AddVariable(prefix + d.name, EVarKind::Clock, 0, 0, 0, owner, d.pos);
            // The name is still entered when the table is full, as Invalid, so that expressions
            // using it do not add errors of their own.
            if (s.index < 0) s.kind = EXmlSymbol::Invalid;
            AddSymbol(scope, d.name, s);
            continue;
        }
        if (d.initIsList) {
            m_reporter.Unsupported(d.pos, EXmlConstruct::ArrayInitialisers, d.name);
            AddInvalid(scope, d.name);
            continue;
        }
        int64_t value = 0;
        if (!d.init.empty()) {
            m_eval.Begin(scope, EXmlMode::Constant);
            if (m_eval.Constant(d.init.front(), value) != EXmlEval::Ok) {
                AddInvalid(scope, d.name);
                continue;
            }
        } else if (t.isConst) {
            m_reporter.Error(d.pos, EXmlMessage::NotConstant);
            AddInvalid(scope, d.name);
            continue;
        } else if (value < t.min || value > t.max) {
            // For "int[3,7] x;" the default 0 is below 3, so x starts at 3.
            value = t.min;  // 0 is outside the range: start at its lower end
        }
        // A constant without a range may exceed the plain int limits: "const int N = 100000;"
        // passes, while "int n = 100000;" is reported because 100000 is above 32767.
        const bool checkRange = !t.isConst || t.bounded;
        if (checkRange && (value < t.min || value > t.max)) {
            m_reporter.Error(
                d.init.empty() ? d.pos : d.init.front().pos, EXmlMessage::InitOutOfRange,
                {std::to_string(value), d.name, std::to_string(t.min), std::to_string(t.max)});
            AddInvalid(scope, d.name);
            continue;
        }
        // A constant takes no place in m_net.variables: its value is kept in the symbol, and for
        // the global and system texts in m_net.constants as well.
        if (t.isConst) {
            s.kind = EXmlSymbol::Constant;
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
        s.kind = EXmlSymbol::IntVar;
        s.index = AddVariable(prefix + d.name, EVarKind::Int, t.min, t.max, value, owner, d.pos);
        if (s.index < 0) s.kind = EXmlSymbol::Invalid;
        AddSymbol(scope, d.name, s);
    }
}

// Flattens a channel or channel array into consecutive entries of m_net.channels and enters one
// symbol with the first index and the range of each dimension. Nothing is appended until all
// dimensions have passed, so a failed declaration leaves the network's channels unchanged.
void CXmlElaborator::DeclareChannels(const CResolvedType& type, const CXmlDeclarator& d,
                                     CXmlScope& scope, const std::string& prefix) {
    if (type.urgent) {
        m_reporter.Unsupported(d.pos, EXmlConstruct::UrgentChannels, d.name);
        return AddInvalid(scope, d.name);
    }
    CXmlSymbol s;
    s.kind = EXmlSymbol::Channel;
    s.broadcast = type.broadcast;
    s.pos = d.pos;
    int64_t total = 1;
    for (const CXmlExpr& dim : d.dims) {
        int64_t low = 0;
        int64_t size = 0;
        const CXmlSymbol* named = dim.op == EXmlOp::Name ? scope.Find(dim.name) : nullptr;
        // A dimension given by a type takes that type's range as its indices: with int[1,3] low is
        // 1 and size 3, giving c[1], c[2] and c[3]. A number N gives 0..N-1.
        if (named && named->kind == EXmlSymbol::Type) {
            low = named->min;
            size = named->max - named->min + 1;
        } else {
            m_eval.Begin(scope, EXmlMode::Constant);
            if (m_eval.Constant(dim, size) != EXmlEval::Ok) return AddInvalid(scope, d.name);
            if (size < 1) {
                // Shown as the index range that the size would give: size 0 is reported as 0..-1.
                m_reporter.Error(dim.pos, EXmlMessage::EmptyRange, {"0", std::to_string(size - 1)});
                return AddInvalid(scope, d.name);
            }
        }
        // Checked before multiplying, so that the product cannot overflow.
        const int64_t room = static_cast<int64_t>(kMaxEntries - m_net.channels.size());
        // With room 100 and total 40 a further size of 3 is refused, since 100 / 40 is 2 and 120
        // entries would not fit. The division is valid because total starts at 1 and each size is
        // at least 1.
        if (size > room / total) {
            m_reporter.Error(d.pos, EXmlMessage::TooMany,
                             {std::to_string(kMaxEntries), XmlWord(EXmlWord::Channels)});
            return AddInvalid(scope, d.name);
        }
        total *= size;
        s.dimLow.push_back(low);
        s.dimSize.push_back(size);
    }
    // Needed for a single channel: it has no dimensions, so the check inside the loop never ran.
    if (m_net.channels.size() >= kMaxEntries) {
        m_reporter.Error(d.pos, EXmlMessage::TooMany,
                         {std::to_string(kMaxEntries), XmlWord(EXmlWord::Channels)});
        return AddInvalid(scope, d.name);
    }
    // Taken before the first push, so that it names the first element; the others follow in
    // row-major order. For c[2][2] they are c[0][0], c[0][1], c[1][0], c[1][1].
    s.index = static_cast<int>(m_net.channels.size());
    std::vector<int64_t> at(s.dimLow);
    for (int64_t n = 0; n < total; ++n) {
        CNetChannel c;
        c.name = prefix + d.name + (at.empty() ? std::string() : Join(at, "[", "][", "]"));
        c.broadcast = type.broadcast;
        c.pos = d.pos;
        m_net.channels.push_back(std::move(c));
        // The next index tuple, the last dimension running fastest.
        for (std::size_t k = at.size(); k-- > 0;) {
            // Stops at the first dimension that still has room; one that ran past its end goes
            // back to its low index and the next one to the left advances.
            if (++at[k] < s.dimLow[k] + s.dimSize[k]) break;
            at[k] = s.dimLow[k];
        }
    }
    AddSymbol(scope, d.name, s);
}

// ---- the system ------------------------------------------------------------------

void CXmlElaborator::System(const CXmlModelSyntax& model) {
    bool sawSystem = false;
    for (const CXmlStatement& st : model.system) {
        switch (st.kind) {
            case EXmlStatement::Variables:
            case EXmlStatement::Typedef:
                // Owner -1 and an empty prefix make these network entries look like global ones,
                // though only the system text can find the names.
                Declare({st}, m_systemScope, -1, "", true);
                break;
            case EXmlStatement::Instantiation: {
                const CXmlSymbol* t = m_systemScope.Find(st.templateName);
                if (!t) {
                    m_reporter.Error(st.templatePos, EXmlMessage::Undeclared, {st.templateName});
                    break;
                }
                if (t->kind != EXmlSymbol::Template) {
                    m_reporter.Error(st.templatePos, EXmlMessage::NotTemplate, {st.templateName});
                    break;
                }
                CPlan plan;
                plan.name = st.name;
                plan.templ = t->index;
                plan.pos = st.pos;
                // Bind runs before the name is checked, so errors in the arguments are reported
                // even when the name turns out to be taken.
                const bool bound = Bind(model.templates[t->index], st.args, st.pos, plan.args);
                if (m_systemScope.Find(st.name) || m_instances.count(st.name)) {
                    m_reporter.Error(st.pos, EXmlMessage::Redeclared, {st.name});
                    break;
                }
                // Failed names are remembered so that a system line listing them does not also
                // report an unknown process.
                if (bound)
                    m_instances.emplace(st.name, std::move(plan));
                else
                    m_failed.insert(st.name);
                break;
            }
            case EXmlStatement::System:
                sawSystem = true;
                for (std::size_t i = 0; i < st.processes.size(); ++i) {
                    const std::string& name = st.processes[i];
                    const CSourcePos pos = st.processPos[i];
                    auto inst = m_instances.find(name);
                    const CXmlSymbol* t = m_systemScope.Find(name);
                    // Instances are looked up before templates. The plan is copied, not moved out,
                    // so a name listed twice reaches AddProcess twice and is reported there. The
                    // copy takes the position in the system line.
                    if (inst != m_instances.end()) {
                        CPlan plan = inst->second;
                        plan.pos = pos;
                        AddProcess(std::move(plan));
                    } else if (t && t->kind == EXmlSymbol::Template) {
                        // A template listed by its own name is not bound to arguments; Expand
                        // creates a process for each combination of its parameter values.
                        Expand(t->index, pos);
                    } else if (!m_failed.count(name)) {
                        m_reporter.Error(pos, EXmlMessage::UnknownProcess, {name});
                    }
                }
                break;
        }
    }
    if (!sawSystem) m_reporter.Error(model.pos, EXmlMessage::NoSystemLine);
}

void CXmlElaborator::AddProcess(CPlan plan) {
    // The set spans all system lines and covers expanded names such as "P(1)". Only the first plan
    // of a name is kept, and m_plans keeps the order of listing, which becomes the order of the
    // processes.
    if (!m_processNames.insert(plan.name).second) {
        m_reporter.Error(plan.pos, EXmlMessage::ProcessTwice, {plan.name});
        return;
    }
    m_plans.push_back(std::move(plan));
}

// Turns the arguments of an instantiation into symbols, one per parameter and in the same order. A
// parameter that fails leaves an Invalid symbol and the loop goes on, so all bad arguments are
// reported; the result is then false and the caller makes no plan.
bool CXmlElaborator::Bind(const CXmlTemplateSyntax& t, const std::vector<CXmlExpr>& args,
                          CSourcePos pos, std::vector<CXmlSymbol>& out) {
    if (args.size() != t.parameters.size()) {
        m_reporter.Error(
            pos, EXmlMessage::ArgumentCount,
            {t.name, std::to_string(t.parameters.size()), std::to_string(args.size())});
        return false;
    }
    bool ok = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const CXmlParameter& p = t.parameters[i];
        const CXmlExpr& arg = args[i];
        const std::string& name = p.declarator.name;
        CResolvedType type;
        CXmlSymbol s;
        s.pos = p.declarator.pos;
        // Parameter types belong to the template and are resolved in the global scope, whereas the
        // arguments are written in the system text and are looked up in m_systemScope.
        if (!ResolveType(p.type, m_global, type)) {
            ok = false;
            out.push_back(s);
            continue;
        }
        if (!p.declarator.dims.empty()) {
            m_reporter.Unsupported(p.declarator.pos, EXmlConstruct::ReferenceParametersToArrays,
                                   name);
            ok = false;
        } else if (type.base == EXmlBaseType::Chan) {
            int channel = -1;
            m_eval.Begin(m_systemScope, EXmlMode::Constant);
            if (type.urgent) {
                m_reporter.Unsupported(p.type.pos, EXmlConstruct::UrgentChannels, name);
                ok = false;
            } else if (m_eval.Channel(arg, channel) != EXmlEval::Ok) {
                ok = false;
            } else if (m_net.channels[channel].broadcast != type.broadcast) {
                m_reporter.Error(arg.pos, EXmlMessage::ArgumentChannelKind, {name});
                ok = false;
            } else {
                s.kind = EXmlSymbol::Channel;
                s.index = channel;
                s.broadcast = type.broadcast;
            }
        } else if (type.base == EXmlBaseType::Clock) {
            const CXmlSymbol* a = arg.op == EXmlOp::Name ? m_systemScope.Find(arg.name) : nullptr;
            // The argument must be the bare name of a clock. Copying its symbol copies the
            // variable index, so the process works on that same clock and not on a new one.
            if (a && a->kind == EXmlSymbol::Clock) {
                s = *a;
            } else {
                m_reporter.Error(arg.pos, EXmlMessage::ArgumentReference,
                                 {name, XmlWord(EXmlWord::Clock)});
                ok = false;
            }
        } else {
            const CXmlSymbol* a = arg.op == EXmlOp::Name ? m_systemScope.Find(arg.name) : nullptr;
            // A reference to a variable shares its index, so changes made by one process are seen
            // by the others that are bound to it.
            if (p.declarator.isReference && a && a->kind == EXmlSymbol::IntVar) {
                s = *a;
            } else if (p.declarator.isReference && !type.isConst) {
                m_reporter.Error(arg.pos, EXmlMessage::ArgumentReference,
                                 {name, XmlWord(EXmlWord::Variable)});
                ok = false;
            } else {
                int64_t value = 0;
                m_eval.Begin(m_systemScope, EXmlMode::Constant);
                if (m_eval.Constant(arg, value) != EXmlEval::Ok) {
                    ok = false;
                } else if (value < type.min || value > type.max) {
                    m_reporter.Error(arg.pos, EXmlMessage::ArgumentRange,
                                     {std::to_string(value), name});
                    ok = false;
                } else {
                    s.kind = EXmlSymbol::Constant;
                    s.value = value;
                    // The flag and the range let BuildProcess make a variable of this constant if
                    // the template assigns to the parameter.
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

// Plans one process per combination of parameter values. With parameters int[0,1] a and int[1,3]
// b, a template P gives 2 * 3 = 6 processes, from P(0,1), P(0,2) to P(1,3). Without parameters
// count stays 1 and the process is named P, without parentheses.
void CXmlElaborator::Expand(int templ, CSourcePos pos) {
    const CXmlTemplateSyntax& t = m_model->templates[templ];
    std::vector<CResolvedType> types;
    int64_t count = 1;
    for (const CXmlParameter& p : t.parameters) {
        CResolvedType type;
        if (!ResolveType(p.type, m_global, type)) return;
        // Only bounded integers passed by value have a list of values to run through. A reference,
        // clock, channel or plain int needs an explicit instantiation.
        if (p.declarator.isReference || type.base != EXmlBaseType::Int || !type.bounded ||
            !p.declarator.dims.empty()) {
            m_reporter.Error(pos, EXmlMessage::ImplicitParameter, {t.name, p.declarator.name});
            return;
        }
        count *= type.max - type.min + 1;
        // Tested after each factor, so that a product already over the limit is not multiplied
        // further. No plan has been added yet, so a template that is too large adds none.
        if (count > kMaxProcesses) {
            m_reporter.Error(pos, EXmlMessage::TooManyProcesses,
                             {t.name, std::to_string(kMaxProcesses)});
            return;
        }
        types.push_back(type);
    }
    std::vector<int64_t> at;
    for (const auto& type : types) at.push_back(type.min);
    for (int64_t n = 0; n < count; ++n) {
        CPlan plan;
        plan.name = at.empty() ? t.name : t.name + Join(at, "(", ",", ")");
        plan.templ = templ;
        plan.pos = pos;
        for (std::size_t i = 0; i < at.size(); ++i) {
            CXmlSymbol s;
            s.kind = EXmlSymbol::Constant;
            s.value = at[i];
            s.parameter = true;
            s.min = types[i].min;
            s.max = types[i].max;
            s.pos = t.parameters[i].declarator.pos;
            plan.args.push_back(s);
        }
        AddProcess(std::move(plan));
        // Advances to the next combination, the last parameter fastest; here max itself is a valid
        // value, hence <=.
        for (std::size_t k = at.size(); k-- > 0;) {
            if (++at[k] <= types[k].max) break;
            at[k] = types[k].min;
        }
    }
}

// ---- processes -------------------------------------------------------------------

void CXmlElaborator::BuildProcess(const CPlan& plan) {
    const CXmlTemplateSyntax& t = m_model->templates[plan.templ];
    // The process is appended first, because its index is the owner given to its variables. It is
    // reached through this index from here on.
    const int pi = static_cast<int>(m_net.processes.size());
    m_net.processes.emplace_back();
    m_net.processes.back().name = plan.name;
    m_net.processes.back().pos = plan.pos;
    const std::string prefix = plan.name + ".";

    // A new scope for each plan: two processes of one template get separate local variables, named
    // "P(1).x" and "P(2).x" in the network.
    CXmlScope scope(&m_global);
    for (std::size_t i = 0; i < t.parameters.size() && i < plan.args.size(); ++i) {
        const CXmlDeclarator& d = t.parameters[i].declarator;
        CXmlSymbol s = plan.args[i];
        // A value parameter that the template assigns is a variable of the process.
        if (s.kind == EXmlSymbol::Constant && s.parameter &&
            m_assignedNames[plan.templ].count(d.name)) {
            // A constant has no variable to assign to, so the process gets its own one, starting
            // at the bound value and limited to the range of the parameter.
            s.kind = EXmlSymbol::IntVar;
            s.index = AddVariable(prefix + d.name, EVarKind::Int, s.min, s.max, s.value, pi, d.pos);
            if (s.index < 0) s.kind = EXmlSymbol::Invalid;
        }
        // A symbol bound by reference carries the position of the argument's declaration; a clash
        // of names is to be reported at the parameter instead.
        s.pos = d.pos;
        AddSymbol(scope, d.name, s);
    }
    // Parameters are already in the scope, so local declarations can use them, and a local of the
    // same name is reported as redeclared.
    Declare(t.declarations, scope, pi, prefix, false);

    std::map<std::string, int> ids;
    std::vector<bool> urgent;
    for (const CXmlLocationSyntax& loc : t.locations) {
        CNetLocation l;
        l.name = loc.name.empty() ? "_" + loc.id : loc.name;
        l.labels = loc.labels;
        l.pos = loc.pos;
        if (loc.committed)
            m_reporter.Unsupported(loc.committedPos, EXmlConstruct::CommittedLocations, l.name);
        if (!loc.invariant.empty()) {
            CXmlDnf dnf;
            m_eval.Begin(scope, EXmlMode::Invariant);
            if (m_eval.Condition(loc.invariant.front(), dnf) == EXmlEval::Ok) {
                // The condition comes back as a list of conjunctions joined by "or". A location
                // stores a single conjunction: more than one is an error, and an empty list means
                // false.
                if (dnf.size() > 1) {
                    m_reporter.Error(loc.invariant.front().pos, EXmlMessage::InvariantDisjunction);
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
        // After a duplicate id the first index stays in the map, but the location is still
        // appended, which keeps later indices and the urgent list in step with process.locations.
        if (!ids.emplace(loc.id, static_cast<int>(process.locations.size())).second)
            m_reporter.Error(loc.pos, EXmlMessage::LocationIdTwice, {loc.id});
        if (process.FindLocation(l.name) >= 0)
            m_reporter.Error(loc.pos, EXmlMessage::LocationNameTwice, {l.name});
        process.locations.push_back(std::move(l));
        urgent.push_back(loc.urgent);
    }
    auto init = ids.find(t.init);
    // Looked up only after all locations are known, since the initial one may stand anywhere in
    // the list.
    if (t.init.empty() || init == ids.end()) {
        m_reporter.Error(t.init.empty() ? t.pos : t.initPos, EXmlMessage::NoInitialLocation,
                         {t.name});
    } else {
        m_net.processes[pi].initial = init->second;
    }
    for (const CXmlTransitionSyntax& tr : t.transitions) {
        if (tr.rejected) continue;
        auto from = ids.find(tr.source);
        auto to = ids.find(tr.target);
        if (from == ids.end()) {
            m_reporter.Error(tr.sourcePos, EXmlMessage::UnknownLocation, {tr.source});
            continue;
        }
        if (to == ids.end()) {
            m_reporter.Error(tr.targetPos, EXmlMessage::UnknownLocation, {tr.target});
            continue;
        }
        BuildTransition(tr, scope, from->second, to->second, m_net.processes[pi]);
    }
    // Has to come last: it walks the finished locations and edges, and an edge added later would
    // miss its reset.
    AddUrgentClock(m_net.processes[pi], urgent);
}

// Expresses urgency with an extra clock: each urgent location gets the invariant clock <= 0, and
// each edge into one resets the clock, so no time can pass there. All urgent locations of the
// process share the clock, and a process without any gets none.
void CXmlElaborator::AddUrgentClock(CNetProcess& process, const std::vector<bool>& urgent) {
    bool any = false;
    for (bool u : urgent) any |= u;
    if (!any) return;
    const std::string name = process.name + "." + kUrgentClock;
    const int clock = AddVariable(name, EVarKind::Clock, 0, 0, 0, -1, process.pos);
    if (clock < 0) return;
    CLinearExpr z;
    z.terms.push_back({1, clock});
    for (std::size_t i = 0; i < urgent.size(); ++i) {
        if (urgent[i])
            process.locations[i].invariant.push_back(
                MakeComparison(z, ERel::Le, CLinearExpr(), process.locations[i].pos));
    }
    for (CNetEdge& e : process.edges) {
        // The target alone decides, so a loop from an urgent location to itself resets the clock
        // as well.
        if (!urgent[e.to]) continue;
        CUpdate reset;
        reset.target = clock;
        reset.pos = e.pos;
        e.updates.push_back(std::move(reset));
    }
}

// Collects the edges of one transition in a local list and moves them to the process only when all
// copies succeeded, so a failed transition leaves no partial set. Dropped copies give one warning
// per transition, not one each.
void CXmlElaborator::BuildTransition(const CXmlTransitionSyntax& tr, const CXmlScope& scope,
                                     int from, int to, CNetProcess& process) {
    std::vector<CSplit> splits;
    std::vector<CNetEdge> edges;
    std::string skipped;
    if (SplitTransition(tr, scope, from, to, splits, 1, edges, skipped) != EXmlEval::Ok) return;
    if (!skipped.empty()) m_reporter.Warning(tr.pos, EXmlMessage::IndexCopiesDropped, {skipped});
    for (auto& e : edges) process.edges.push_back(std::move(e));
}

// Tries the transition with the values fixed so far. When the evaluator asks for a split, the call
// repeats itself once for each value of that variable, and a deeper call may split on another one.
// For a variable with range 0..2 this makes three attempts, with the values 0, 1 and 2.
EXmlEval CXmlElaborator::SplitTransition(const CXmlTransitionSyntax& tr, const CXmlScope& scope,
                                         int from, int to, std::vector<CSplit>& splits,
                                         int64_t copies, std::vector<CNetEdge>& out,
                                         std::string& skipped) {
    const EXmlEval r = TransitionOnce(tr, scope, from, to, splits, out);
    // A skipped attempt adds no edge but counts as success, so the other values are still tried.
    // The array's name is passed up for the warning.
    if (r == EXmlEval::Skip) {
        skipped = m_eval.SkippedArray();
        return EXmlEval::Ok;
    }
    if (r != EXmlEval::Split) return r;
    // Variable and position are read before the recursion, which uses the same evaluator again.
    const int var = m_eval.SplitVariable();
    const CSourcePos pos = m_eval.SplitPos();
    const CNetVariable& v = m_net.variables[var];
    const int64_t values = static_cast<int64_t>(v.max) - v.min + 1;
    // copies is the product of the ranges split so far on this path: a range of 3 values and then
    // one of 4 give 3 * 4 = 12 to compare with the limit.
    if (copies * values > kMaxCopies) {
        m_reporter.Error(pos, EXmlMessage::SplitTooLarge, {v.name, std::to_string(kMaxCopies)});
        return EXmlEval::Error;
    }
    const int64_t min = v.min;
    const int64_t max = v.max;
    for (int64_t value = min; value <= max; ++value) {
        splits.push_back({var, value, pos});
        const EXmlEval sub =
            SplitTransition(tr, scope, from, to, splits, copies * values, out, skipped);
        // Removed before the result is tested, so splits is back in its earlier state on the error
        // path too.
        splits.pop_back();
        if (sub != EXmlEval::Ok) return sub;
    }
    return EXmlEval::Ok;
}

// Makes one attempt under the given splits. Edges are appended only after guard, channel and
// updates have all been evaluated, so a result of Split, Skip or Error leaves out unchanged and
// the attempt can be repeated with more values known.
EXmlEval CXmlElaborator::TransitionOnce(const CXmlTransitionSyntax& tr, const CXmlScope& scope,
                                        int from, int to, const std::vector<CSplit>& splits,
                                        std::vector<CNetEdge>& out) {
    m_eval.Begin(scope, EXmlMode::Edge);
    // Begin comes first and the known values after it, for each attempt anew, because the set of
    // splits differs from one attempt to the next.
    for (const CSplit& s : splits) m_eval.SetKnown(s.var, s.value);
    EXmlEval r = EXmlEval::Ok;
    // One empty conjunction means true, so a transition without a guard gives exactly one edge.
    CXmlDnf guard(1);
    if (!tr.guard.empty() && (r = m_eval.Condition(tr.guard.front(), guard)) != EXmlEval::Ok)
        return r;
    // Leaving here also means that the channel and the updates of such a copy are not evaluated,
    // so they can neither report errors nor ask for a split.
    if (guard.empty()) return EXmlEval::Ok;  // never enabled
    int channel = -1;
    if (!tr.channel.empty() && (r = m_eval.Channel(tr.channel.front(), channel)) != EXmlEval::Ok)
        return r;
    std::vector<CUpdate> updates;
    for (const CXmlExpr& u : tr.updates) {
        if ((r = m_eval.Update(u, updates)) != EXmlEval::Ok) return r;
    }
    // An edge holds one conjunction, so a guard "a or b" becomes two edges that share ends,
    // channel and updates.
    for (auto& conjunction : guard) {
        CNetEdge e;
        e.from = from;
        e.to = to;
        e.pos = tr.pos;
        // Channel and updates were worked out for these values only, so the edge must be enabled
        // only while the variables hold them.
        for (const CSplit& s : splits) e.guard.push_back(Equality(s.var, s.value, s.pos));
        for (auto& c : conjunction) e.guard.push_back(std::move(c));
        // Copied, not moved, because the next conjunction needs the same updates.
        e.updates = updates;
        e.channel = channel;
        e.dir = channel < 0 ? ESyncDir::None : tr.send ? ESyncDir::Send : ESyncDir::Receive;
        out.push_back(std::move(e));
    }
    return EXmlEval::Ok;
}

}  // namespace tempa::compiler
