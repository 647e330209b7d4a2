/*
 * Reads a line-based text model of processes, variables, edges and sync vectors into a CNetwork,
 * reporting problems with line and column. Run hands each line to Line, which picks a handler by
 * the word before the first colon. Names are looked up when their line is read, so declarations
 * must come before uses; only sync and edge lines may come in either order. Edge checks and
 * linearises an edge and queues it in m_edges, possibly as several copies, while Sync queues
 * m_vectors. After the last line Finish joins the two queues, creates the channels and fills the
 * processes' edge lists.
 */
#include "compilers/tck/TcheckerReader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>

#include "compilers/core/ExprParser.h"
#include "compilers/core/Lexer.h"
#include "compilers/core/Linearizer.h"

namespace tempa::compiler {

namespace {

// A piece of a line with the column of its first character.
struct CField {
    std::string text;
    // Counted from 1. Code that cuts a field further must add its own offset, as Sync does for the
    // event behind '@'.
    int column = 1;
};

// Splits text (whose first character is at column) at every sep; each piece is trimmed
// and keeps the column of its first non-blank character.
std::vector<CField> Split(std::string_view text, int column, char sep) {
    std::vector<CField> out;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        // The pass with i == text.size() closes the last piece, so the result has at least one
        // entry: "" gives one empty piece and "a::b" gives "a", "" and "b". Attributes relies on
        // empty pieces to keep keys and values paired.
        if (i < text.size() && text[i] != sep) continue;
        std::string_view piece = text.substr(start, i - start);
        int col = column + static_cast<int>(start);
        size_t b = 0;
        while (b < piece.size() && std::isspace(static_cast<unsigned char>(piece[b]))) ++b;
        size_t e = piece.size();
        while (e > b && std::isspace(static_cast<unsigned char>(piece[e - 1]))) --e;
        // For "p: q" at column 10 the second piece starts at offset 2 and skips one blank, so its
        // column is 10 + 2 + 1 = 13.
        out.push_back({std::string(piece.substr(b, e - b)), col + static_cast<int>(b)});
        start = i + 1;
    }
    return out;
}

// Since '[' is refused here, no declared name can equal a generated element name such as "a[0]".
bool IsName(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// One key and value from between the braces. A last key without a value has an empty value.text,
// and value.column then points just past the key, so a complaint about the missing value lands
// there.
struct CAttribute {
    CField key;
    CField value;
};

// An edge that is checked and linearised but not yet in its process, because its channels depend
// on sync lines that may still follow. A split edge yields one of these per copy that is kept.
struct CRawEdge {
    int process = 0;
    std::string event;
    CNetEdge edge;
};

// One sync vector: (process index, event) per process, the first one sending.
struct CVector {
    // At least two entries with distinct, declared processes; Sync queues no vector otherwise. The
    // order matters, because Finish makes entry 0 the sender and the others receivers.
    std::vector<std::pair<int, std::string>> parts;
    std::string name;  // "P@a:Q@b"
    CSourcePos pos;
};

// Most edge combinations one vector of three or more processes may stand for.
constexpr int64_t kMaxCombinations = 4096;
// Most copies one edge may be split into.
constexpr int64_t kMaxCopies = 4096;

// The state of one reading. It keeps references to the path, the network and the diagnostics, so
// these must outlive it. Nothing clears the queued edges and vectors, so each object serves a
// single Run.
class CParse {
  public:
    CParse(const std::string& path, CNetwork& net, CDiagnostics& diags)
        : m_path(path), m_net(net), m_diags(diags) {}

    // The result says whether this reading added errors: comparing with the count at the start
    // keeps errors already in the diagnostics from failing it. The network is filled in place and
    // not rolled back, so after a false result it may be partly filled.
    bool Run(std::string_view text) {
        const int before = m_diags.ErrorCount();
        m_net.sourcePath = m_path;
        int lineNo = 0;
        size_t start = 0;
        // The <= lets an empty text, or the rest after a final newline, pass as one empty line,
        // which Line ignores.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ++lineNo;
            Line(line, lineNo);
            if (end == text.size()) break;
            start = end + 1;
        }
        // Must follow the last line, since a sync may stand before or after the edges it joins.
        Finish();
        return m_diags.ErrorCount() == before;
    }

  private:
    void Error(int line, int column, EMessage id, std::vector<std::string> args = {}) {
        m_diags.Error(m_path, {line, column}, id, std::move(args));
    }

    void Line(std::string_view line, int lineNo) {
        // The comment goes before the braces are looked for, so a brace behind '#' does not count.
        // A '#' inside the attributes cuts them too. Only the tail is removed, so offsets into the
        // line still give true columns.
        const size_t hash = line.find('#');
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        size_t b = 0;
        while (b < line.size() && std::isspace(static_cast<unsigned char>(line[b]))) ++b;
        if (b == line.size()) return;
        // The helpers below report at m_line, so it has to be set before any of them runs.
        m_line = lineNo;
        const int startCol = static_cast<int>(b) + 1;

        std::string_view head = line;
        std::vector<CAttribute> attrs;
        // The first '{' is matched with the last '}', so any braces between them stay part of the
        // attribute text.
        const size_t open = line.find('{');
        const size_t close = line.rfind('}');
        if (open != std::string_view::npos || close != std::string_view::npos) {
            if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
                Error(lineNo, static_cast<int>(open != std::string_view::npos ? open : close) + 1,
                      EMessage::UnbalancedBraces);
                return;
            }
            for (size_t i = close + 1; i < line.size(); ++i)
                if (!std::isspace(static_cast<unsigned char>(line[i]))) {
                    Error(lineNo, static_cast<int>(i) + 1, EMessage::SyntaxUnexpected,
                          {std::string(line.substr(i, 1))});
                    return;
                }
            head = line.substr(0, open);
            // open is an offset from 0: the brace stands at column open + 1 and the attribute text
            // starts one further.
            attrs = Attributes(line.substr(open + 1, close - open - 1), static_cast<int>(open) + 2);
        }
        std::vector<CField> fields = Split(head.substr(b), startCol, ':');
        if (fields.size() < 2) {
            Error(lineNo, startCol, EMessage::DeclarationExpected);
            return;
        }
        // A copy, not a reference: after the erase below, a reference to the first element would
        // name the next field instead.
        const CField kind = fields[0];
        fields.erase(fields.begin());
        if (kind.text == "system") {
            if (Count(kind, fields, 1, "system:NAME")) m_net.name = fields[0].text;
        } else if (kind.text == "event") {
            if (Count(kind, fields, 1, "event:NAME")) Event(fields[0]);
        } else if (kind.text == "clock") {
            if (Count(kind, fields, 2, "clock:SIZE:NAME")) Clock(fields);
        } else if (kind.text == "int") {
            if (Count(kind, fields, 5, "int:SIZE:MIN:MAX:INIT:NAME")) Int(fields);
        } else if (kind.text == "process") {
            if (Count(kind, fields, 1, "process:NAME")) Process(fields[0]);
        } else if (kind.text == "location") {
            if (Count(kind, fields, 2, "location:PROCESS:NAME{ATTRIBUTES}"))
                Location(fields, attrs);
        } else if (kind.text == "edge") {
            if (Count(kind, fields, 4, "edge:PROCESS:SOURCE:TARGET:EVENT{ATTRIBUTES}"))
                Edge(kind, fields, attrs);
        } else if (kind.text == "sync") {
            Sync(kind, fields);
        } else {
            Error(lineNo, kind.column, EMessage::UnknownDeclaration, {kind.text});
        }
    }

    std::vector<CAttribute> Attributes(std::string_view text, int column) {
        std::vector<CAttribute> out;
        std::vector<CField> parts = Split(text, column, ':');
        // Split gives one empty piece for "{}", which means no attributes, not one attribute with
        // an empty key.
        if (parts.size() == 1 && parts[0].text.empty()) return out;
        // Pieces pair up by position alone. "labels:a,b:initial" gives (labels, "a,b") and
        // (initial, ""), but a key without a value ahead of others needs its empty piece, as in
        // "initial::labels:a"; with a single colon "labels" would become the value of "initial".
        for (size_t i = 0; i < parts.size(); i += 2) {
            CAttribute a;
            a.key = parts[i];
            if (i + 1 < parts.size())
                a.value = parts[i + 1];
            else
                a.value.column = parts[i].column + static_cast<int>(parts[i].text.size());
            out.push_back(std::move(a));
        }
        return out;
    }

    bool Count(const CField& kind, const std::vector<CField>& fields, size_t n, const char* form) {
        if (fields.size() == n) return true;
        Error(m_line, kind.column, EMessage::DeclarationForm, {kind.text, form});
        return false;
    }

    bool Name(const CField& f) {
        if (IsName(f.text)) return true;
        Error(m_line, f.column, EMessage::InvalidName, {f.text});
        return false;
    }

    bool Integer(const CField& f, int& out) {
        const std::string& s = f.text;
        char* end = nullptr;
        const long long v = std::strtoll(s.c_str(), &end, 10);
        // strtoll turns an empty string into 0 with end at the terminator, so emptiness needs its
        // own test. "12x" stops at the x and fails on *end. A number too big for long long is
        // clamped to its limit, which the range test then refuses.
        if (s.empty() || *end != '\0' || v < INT32_MIN || v > INT32_MAX) {
            Error(m_line, f.column, EMessage::NotInteger, {s});
            return false;
        }
        out = static_cast<int>(v);
        return true;
    }

    // Events have a set of their own, so an event may share its name with a process or a variable.
    void Event(const CField& f) {
        if (!Name(f)) return;
        if (!m_events.insert(f.text).second)
            Error(m_line, f.column, EMessage::Redeclared, {f.text});
    }

    // Clocks, integers and arrays share one name space. Arrays need their own lookups because the
    // network holds only their elements, and refused arrays count as taken too.
    bool FreshVariable(const CField& f) {
        if (!Name(f)) return false;
        if (m_net.FindVariable(f.text) >= 0 || m_arrays.count(f.text) ||
            m_refusedArrays.count(f.text)) {
            Error(m_line, f.column, EMessage::Redeclared, {f.text});
            return false;
        }
        return true;
    }

    void Clock(const std::vector<CField>& f) {
        int size = 0;
        if (!Integer(f[0], size) || !FreshVariable(f[1])) return;
        if (size != 1) {
            Error(m_line, f[0].column, EMessage::ClockArraySize, {f[0].text});
            // No variable exists for a refused array, but keeping its name lets Resolve answer
            // later uses with the array message.
            m_refusedArrays.insert(f[1].text);
            return;
        }
        CNetVariable v;
        v.name = f[1].text;
        v.kind = EVarKind::Clock;
        v.pos = {m_line, f[1].column};
        m_net.variables.push_back(std::move(v));
    }

    void Int(const std::vector<CField>& f) {
        int size = 0, min = 0, max = 0, init = 0;
        if (!Integer(f[0], size) || !Integer(f[1], min) || !Integer(f[2], max) ||
            !Integer(f[3], init) || !FreshVariable(f[4]))
            return;
        if (size < 1) {
            Error(m_line, f[0].column, EMessage::IntegerArraySize, {f[0].text});
            m_refusedArrays.insert(f[4].text);
            return;
        }
        if (size > 1) {
            // One variable per element, "name[0]" ... "name[size-1]", all with the
            // declared bounds and initial value.
            m_arrays[f[4].text] = {static_cast<int>(m_net.variables.size()), size};
            // The elements must be pushed in one unbroken run, because Element finds them as first
            // index plus offset. With 5 variables so far, int:3:0:7:0:a records {5, 3} and its
            // elements land at 5, 6 and 7.
            for (int i = 0; i < size; ++i) {
                CNetVariable v;
                v.name = f[4].text + "[" + std::to_string(i) + "]";
                v.min = min;
                v.max = max;
                v.init = init;
                v.pos = {m_line, f[4].column};
                m_net.variables.push_back(std::move(v));
            }
            return;
        }
        CNetVariable v;
        v.name = f[4].text;
        v.kind = EVarKind::Int;
        v.min = min;
        v.max = max;
        v.init = init;
        v.pos = {m_line, f[4].column};
        m_net.variables.push_back(std::move(v));
    }

    void Process(const CField& f) {
        if (!Name(f)) return;
        if (m_net.FindProcess(f.text) >= 0) {
            Error(m_line, f.column, EMessage::Redeclared, {f.text});
            return;
        }
        CNetProcess p;
        p.name = f.text;
        p.pos = {m_line, f.column};
        m_net.processes.push_back(std::move(p));
    }

    int FindProcess(const CField& f) {
        const int p = m_net.FindProcess(f.text);
        if (p < 0) Error(m_line, f.column, EMessage::UnknownProcess, {f.text});
        return p;
    }

    // p must be a valid process index, so callers test the result of FindProcess first. A negative
    // result means the error is already reported.
    int FindLocation(int p, const CField& f) {
        const int l = m_net.processes[p].FindLocation(f.text);
        if (l < 0)
            Error(m_line, f.column, EMessage::ProcessHasNoLocation,
                  {m_net.processes[p].name, f.text});
        return l;
    }

    // The callback through which each CLinearizer here looks up names and indexes. It reads
    // m_known at the time of the call, so the same expression can give a constant in one edge
    // copy, another constant in the next, and a variable once an assignment has made the value
    // unknown. Outside the copy loop of Edge m_known is empty and declared variables stay
    // variables.
    CResolved Resolve(const CExpr& e) {
        CResolved r;
        if (e.kind == EExprKind::Name) {
            const int v = m_net.FindVariable(e.name);
            if (v >= 0) {
                auto known = m_known.find(v);
                if (known != m_known.end()) {
                    r.kind = CResolved::Constant;
                    r.value = known->second;
                } else {
                    r.kind = CResolved::Variable;
                    r.var = v;
                }
            } else if (m_arrays.count(e.name) || m_refusedArrays.count(e.name)) {
                r.kind = CResolved::Rejected;
                r.message = CMessage{EMessage::ArrayUse, {e.name}};
            }
            return r;
        }
        if (e.kind == EExprKind::Index) return Element(e);
        r.kind = CResolved::Rejected;
        if (e.kind == EExprKind::Call)
            r.message = CMessage{EMessage::CallUse, {ExprText(e)}};
        else
            r.message = CMessage{EMessage::NotSupported, {ExprText(e)}};
        return r;
    }

    // a[i]: the element variable when the index folds to a constant (the edge is split
    // over the values of the index's variables beforehand, see SplitCandidates).
    CResolved Element(const CExpr& e) {
        CResolved r;
        r.kind = CResolved::Rejected;
        // Only a plain array name can be indexed: a[0][1], whose base is itself an index
        // expression, and a refused array both end in the array message.
        auto array =
            e.kids[0].kind == EExprKind::Name ? m_arrays.find(e.kids[0].name) : m_arrays.end();
        if (array == m_arrays.end()) {
            r.message = CMessage{EMessage::ArrayUse, {ExprText(e)}};
            return r;
        }
        // Errors inside the index are collected here and dropped, so that the caller sees the
        // single message chosen below.
        CDiagnostics scratch;
        CLinearizer lin(m_path, scratch, [this](const CExpr& x) { return Resolve(x); });
        CLinearExpr index;
        if (!lin.ToLinear(e.kids[1], index) || !index.IsConstant()) {
            // Only after the edge assigned a variable that the index reads.
            std::vector<int> vars;
            Variables(e.kids[1], vars);
            r.message =
                CMessage{EMessage::ValueAfterAssignment,
                         {vars.empty() ? ExprText(e.kids[1]) : m_net.variables[vars[0]].name}};
            return r;
        }
        const auto [first, size] = array->second;
        // Without this test an index past the end would silently pick whichever variable was
        // declared after the array.
        if (index.constant < 0 || index.constant >= size) {
            r.message =
                CMessage{EMessage::IndexRange, {std::to_string(index.constant), array->first}};
            return r;
        }
        r.kind = CResolved::Variable;
        // With first 5 and size 3, a[i + 1] where i is known as 1 has index 2 and becomes variable
        // 7.
        r.var = first + static_cast<int>(index.constant);
        return r;
    }

    // The integer variables that e names, in order of first appearance, appended to out.
    void Variables(const CExpr& e, std::vector<int>& out) const {
        // An array's own name is not a variable of the network, so a[i + j] yields i and j only.
        // The search covers what out held before the call as well, so a variable found through
        // several expressions is split over once.
        if (e.kind == EExprKind::Name) {
            const int v = m_net.FindVariable(e.name);
            if (v >= 0 && m_net.variables[v].kind == EVarKind::Int &&
                std::find(out.begin(), out.end(), v) == out.end())
                out.push_back(v);
        }
        for (const CExpr& k : e.kids) Variables(k, out);
    }

    // The variables whose values an edge must be split over: those inside an array
    // index and those under "%", "/" or a product of two non-constant factors.
    void SplitCandidates(const CExpr& e, std::vector<int>& out) const {
        if (e.kind == EExprKind::Index && e.kids.size() == 2) {
            Variables(e.kids[1], out);
        } else if (e.kind == EExprKind::Binary && (e.op == "%" || e.op == "/")) {
            Variables(e, out);
        } else if (e.kind == EExprKind::Binary && e.op == "*" && e.kids.size() == 2) {
            std::vector<int> a, b;
            Variables(e.kids[0], a);
            Variables(e.kids[1], b);
            // 2 * n is already linear and adds nothing. n * m adds both variables, because fixing
            // their values turns the product into a constant; n * n adds n once.
            if (!a.empty() && !b.empty()) Variables(e, out);
        }
        // The walk goes on below a match too, so an index inside a larger product or sum is still
        // found.
        for (const CExpr& k : e.kids) SplitCandidates(k, out);
    }

    // The integer variables of every comparison in e that also names a clock: a clock
    // bound over variables is split over their values, so that each copy compares the
    // clock with a constant.
    void ClockBoundCandidates(const CExpr& e, std::vector<int>& out) const {
        static const std::set<std::string> kRelations = {"<", "<=", "==", ">=", ">", "!="};
        if (e.kind == EExprKind::Binary && kRelations.count(e.op)) {
            // For a clock x and an integer n from 0 to 3, x <= n adds n, and Edge then makes four
            // copies with the bounds 0, 1, 2 and 3. The whole comparison is collected at once, so
            // there is no need to go below it.
            if (NamesClock(e)) Variables(e, out);
            return;
        }
        for (const CExpr& k : e.kids) ClockBoundCandidates(k, out);
    }

    bool NamesClock(const CExpr& e) const {
        if (e.kind == EExprKind::Name) {
            const int v = m_net.FindVariable(e.name);
            if (v >= 0 && m_net.variables[v].kind == EVarKind::Clock) return true;
        }
        return std::any_of(e.kids.begin(), e.kids.end(),
                           [&](const CExpr& k) { return NamesClock(k); });
    }

    bool Parse(const CField& value, CExpr& out) {
        // The tokens start at the value's own position, so messages about the expression point
        // into the source line.
        CExprParser parser(CLexer::Tokenize(value.text, {m_line, value.column}), m_path, m_diags);
        return parser.ParseWhole(out);
    }

    bool Condition(const CField& value, const char* what, std::vector<CComparison>& out) {
        CExpr e;
        if (!Parse(value, e)) return false;
        CLinearizer lin(m_path, m_diags, [this](const CExpr& x) { return Resolve(x); });
        return lin.ToConjunction(e, what, out);
    }

    // The assignments of list appended to out, reported into diags. A variable whose
    // value the edge's copy knows keeps a known value only while it is assigned
    // constants.
    void Statements(const std::vector<CExpr>& list, CDiagnostics& diags,
                    std::vector<CUpdate>& out) {
        CLinearizer lin(m_path, diags, [this](const CExpr& x) { return Resolve(x); });
        for (const CExpr& s : list) {
            const CExpr& target = s.kids[0];
            CLinearExpr t;
            // Resolve would replace a known variable by its value, and a constant cannot be
            // assigned to, so the term for the target is built by hand.
            if (target.kind == EExprKind::Name && m_known.count(m_net.FindVariable(target.name))) {
                t.terms.push_back({1, m_net.FindVariable(target.name)});
            } else if (!lin.ToLinear(target, t)) {
                continue;
            }
            // The target must come out as exactly one variable with factor 1 and nothing added. x
            // and an array element with a folded index pass; 2 * x and x + 1 do not.
            if (t.terms.size() != 1 || t.terms[0].coef != 1 || t.constant != 0) {
                diags.Error(m_path, target.pos, EMessage::AssignTarget, {ExprText(target)});
                continue;
            }
            CUpdate u;
            u.target = t.terms[0].var;
            u.pos = s.pos;
            // The target read as a value: its known constant, or else the variable itself. It is
            // the base for "+=", "-=", "++" and "--".
            CLinearExpr current;
            if (!lin.ToLinear(target, current)) continue;
            if (s.op == "=" || s.op == ":=") {
                if (!lin.ToLinear(s.kids[1], u.value)) continue;
            } else if (s.op == "+=" || s.op == "-=") {
                CLinearExpr rhs;
                if (!lin.ToLinear(s.kids[1], rhs)) continue;
                u.value = current;
                u.value.Add(rhs, s.op == "+=" ? 1 : -1);
            } else if (s.op == "++" || s.op == "--") {
                u.value = current;
                u.value.constant += s.op == "++" ? 1 : -1;
            } else {
                diags.Error(m_path, s.pos, EMessage::AssignOperator, {s.op});
                continue;
            }
            // Done after the right side was read, so i = i + 1 with i known as 2 stores 3, and a
            // later a[i] in the same list means element 3. After i = n the value is no longer
            // known, and a later a[i] is refused.
            auto known = m_known.find(u.target);
            if (known != m_known.end()) {
                if (u.value.IsConstant())
                    known->second = u.value.constant;
                else
                    m_known.erase(known);
            }
            out.push_back(std::move(u));
        }
    }

    void Location(const std::vector<CField>& f, const std::vector<CAttribute>& attrs) {
        const int p = FindProcess(f[0]);
        if (p < 0 || !Name(f[1])) return;
        CNetProcess& proc = m_net.processes[p];
        if (proc.FindLocation(f[1].text) >= 0) {
            Error(m_line, f[1].column, EMessage::Redeclared, {f[1].text});
            return;
        }
        CNetLocation loc;
        loc.name = f[1].text;
        loc.pos = {m_line, f[1].column};
        // The location is pushed at the end of this method, so its index is the present count.
        const int index = static_cast<int>(proc.locations.size());
        for (const CAttribute& a : attrs) {
            const std::string& key = a.key.text;
            if (key == "initial") {
                // The first initial location stays in force; a later one is only reported.
                if (proc.initial >= 0)
                    Error(m_line, a.key.column, EMessage::SecondInitialLocation, {proc.name});
                else
                    proc.initial = index;
            } else if (key == "invariant") {
                // The result is not needed: a bad invariant is already reported, and the location
                // is still added so that edges naming it do not cause further errors.
                Condition(a.value, "invariant", loc.invariant);
            } else if (key == "labels") {
                // Empty pieces, as in "a,,b" or a missing value, are skipped without a message.
                for (const CField& label : Split(a.value.text, a.value.column, ','))
                    if (!label.text.empty() && Name(label)) loc.labels.push_back(label.text);
            } else if (key == "committed") {
                loc.committed = true;
            } else if (key == "urgent") {
                loc.urgent = true;
            } else {
                m_diags.Warning(m_path, {m_line, a.key.column}, EMessage::AttributeIgnored, {key});
            }
        }
        proc.locations.push_back(std::move(loc));
    }

    void Edge(const CField& kind, const std::vector<CField>& f,
              const std::vector<CAttribute>& attrs) {
        const int p = FindProcess(f[0]);
        if (p < 0) return;
        // Both ends are looked up before either result is tested, so two unknown locations give
        // two errors.
        const int from = FindLocation(p, f[1]);
        const int to = FindLocation(p, f[2]);
        const bool eventKnown = m_events.count(f[3].text) > 0;
        // No return here: guard and updates are still checked for an undeclared event, and only
        // the queuing at the end is held back.
        if (!eventKnown) Error(m_line, f[3].column, EMessage::UndeclaredEvent, {f[3].text});
        std::vector<CExpr> guard;  // zero or more conditions, all must hold
        std::vector<CExpr> updates;
        bool parsed = true;
        for (const CAttribute& a : attrs) {
            if (a.key.text == "provided") {
                guard.emplace_back();
                // With &= the parser runs even after an earlier failure, so errors in all
                // attributes are reported together.
                parsed &= Parse(a.value, guard.back());
            } else if (a.key.text == "do") {
                CExprParser parser(CLexer::Tokenize(a.value.text, {m_line, a.value.column}), m_path,
                                   m_diags);
                parsed &= parser.ParseStatements(updates);
            } else {
                m_diags.Warning(m_path, {m_line, a.key.column}, EMessage::AttributeIgnored,
                                {a.key.text});
            }
        }
        if (!parsed || from < 0 || to < 0) return;
        CRawEdge raw;
        raw.process = p;
        raw.event = f[3].text;
        raw.edge.from = from;
        raw.edge.to = to;
        raw.edge.pos = {m_line, kind.column};

        // Split over the values of the variables that decide an array index or a
        // non-linear operation: one copy per combination, guarded by "v == value".
        std::vector<int> split;
        // The order of collection fixes the order of the added equalities and which variable runs
        // fastest below. Clock bounds are sought in guards only.
        for (const CExpr& g : guard) SplitCandidates(g, split);
        for (const CExpr& g : guard) ClockBoundCandidates(g, split);
        for (const CExpr& u : updates) SplitCandidates(u, split);
        int64_t copies = 1;
        for (int v : split) {
            // Variables with ranges 0..3 and 0..1 give 4 * 2 = 8 copies. The limit is tested after
            // each factor, so the product is at most 4096 before the next multiplication; a factor
            // is at most 2^32, which keeps it within 64 bits. With nothing to split there is one
            // copy.
            copies *= static_cast<int64_t>(m_net.variables[v].max) - m_net.variables[v].min + 1;
            if (copies > kMaxCopies) {
                Error(m_line, kind.column, EMessage::SplitTooLarge,
                      {m_net.variables[v].name, std::to_string(kMaxCopies)});
                return;
            }
        }
        std::vector<int64_t> values(split.size());
        for (size_t i = 0; i < split.size(); ++i) values[i] = m_net.variables[split[i]].min;
        // The same fault tends to show up in many copies. This set lets each distinct message at a
        // position through once per edge.
        std::set<std::tuple<int, int, EMessage, std::vector<std::string>>> reported;
        for (int64_t k = 0; k < copies; ++k) {
            // Statements may have changed or removed values in the previous copy, so each copy
            // starts again from the values array.
            m_known.clear();
            CNetEdge e = raw.edge;
            e.splitCopy = !split.empty();
            for (size_t i = 0; i < split.size(); ++i) {
                m_known[split[i]] = values[i];
                // Built from the variable index directly. Going through Resolve would fold the
                // variable to its value and lose the condition that ties this copy to it.
                CLinearExpr left;
                left.terms.push_back({1, split[i]});
                CLinearExpr right;
                right.constant = values[i];
                e.guard.push_back(MakeComparison(left, ERel::Eq, right, raw.edge.pos));
            }
            CDiagnostics scratch;
            CLinearizer lin(m_path, scratch, [this](const CExpr& x) { return Resolve(x); });
            // The result is ignored because failures are left in scratch, which is examined below.
            for (const CExpr& g : guard) lin.ToConjunction(g, "guard", e.guard);
            // A copy whose guard folds to false is left out, with what its values broke.
            bool never = false;
            // A comparison without terms is a constant truth value. With i < 2 in the guard and i
            // from 0 to 3, the copies for 2 and 3 can never fire. An edge that was not split is
            // kept even when its guard is constantly false.
            for (const CComparison& c : e.guard)
                never |= c.terms.empty() && !ConstantHolds(c) && !split.empty();
            // Must come after the guard is folded, since the assignments change m_known and the
            // guard has to see the values from before them.
            if (!never) Statements(updates, scratch, e.updates);
            for (const CDiagnostic& d : scratch.Items()) {
                // In "i < 2 && a[i] == 0" with an array of size 2, the copy for i = 2 reads past
                // the end, but its guard rules it out, so that message is dropped. Other errors of
                // such a copy are still reported.
                if (never && d.id == EMessage::IndexRange) continue;
                if (reported.emplace(d.line, d.column, d.id, d.args).second)
                    m_diags.Report(d.kind, m_path, {d.line, d.column}, d.id, d.args);
            }
            if (!never && eventKnown && !scratch.HasErrors()) {
                // An equality such as i == 1 still has its variable and stays in the guard; what
                // goes is a condition like i < 2 that became 1 < 2.
                if (!split.empty()) {
                    // The split equalities are known to hold: drop the folded ones.
                    std::erase_if(e.guard, [](const CComparison& c) {
                        return c.terms.empty() && ConstantHolds(c);
                    });
                }
                CRawEdge copy = raw;
                copy.edge = std::move(e);
                m_edges.push_back(std::move(copy));
            }
            // Counts like an odometer with the last variable fastest: ranges 0..1 and 5..6 give
            // (0,5), (0,6), (1,5), (1,6). A value past its maximum returns to its minimum and
            // carries to the variable before it.
            for (size_t i = split.size(); i-- > 0;) {
                if (++values[i] <= m_net.variables[split[i]].max) break;
                values[i] = m_net.variables[split[i]].min;
            }
        }
        // A location line may follow, and its invariant must not see values left over from this
        // edge.
        m_known.clear();
    }

    void Sync(const CField& kind, const std::vector<CField>& items) {
        std::vector<std::pair<int, std::string>> parts;
        bool ok = true;
        // Each item is checked even after a failure, so one bad line reports all its faults; ok
        // then keeps the vector from being queued.
        for (const CField& item : items) {
            const size_t at = item.text.find('@');
            if (at == std::string::npos) {
                Error(m_line, item.column, EMessage::SyncItemForm, {item.text});
                ok = false;
                continue;
            }
            CField proc{item.text.substr(0, at), item.column};
            // For "P@a" at column 6 the '@' has offset 1, so the event starts at column 6 + 1 + 1
            // = 8. Blanks around the '@' are removed next, moving the column along with the text.
            CField event{item.text.substr(at + 1), item.column + static_cast<int>(at) + 1};
            while (!proc.text.empty() && std::isspace(static_cast<unsigned char>(proc.text.back())))
                proc.text.pop_back();
            while (!event.text.empty() && std::isspace(static_cast<unsigned char>(event.text[0]))) {
                event.text.erase(0, 1);
                ++event.column;
            }
            // Tested before the event lookup, because "a?" would otherwise be reported as an
            // undeclared event.
            if (!event.text.empty() && event.text.back() == '?') {
                Error(m_line, event.column + static_cast<int>(event.text.size()) - 1,
                      EMessage::WeakSync, {item.text});
                ok = false;
                continue;
            }
            const int p = FindProcess(proc);
            if (!m_events.count(event.text)) {
                Error(m_line, event.column, EMessage::UndeclaredEvent, {event.text});
                ok = false;
            }
            if (p < 0) {
                ok = false;
                continue;
            }
            // A process can take only one step in a synchronisation, so it may stand in a vector
            // once. Finish relies on this: an edge then appears in at most one of the vector's
            // lists.
            for (const auto& [q, e] : parts)
                if (q == p) {
                    Error(m_line, item.column, EMessage::SyncProcessTwice, {proc.text});
                    ok = false;
                }
            parts.emplace_back(p, event.text);
        }
        if (items.size() < 2) {
            Error(m_line, kind.column, EMessage::SyncTooShort);
            return;
        }
        if (!ok || parts.size() != items.size()) return;
        CVector vec;
        // The name is rebuilt from the checked parts, so blanks in the source do not get into it.
        for (const auto& [p, e] : parts) {
            if (!vec.name.empty()) vec.name += ":";
            vec.name += m_net.processes[p].name + "@" + e;
        }
        vec.parts = std::move(parts);
        vec.pos = {m_line, kind.column};
        m_vectors.push_back(std::move(vec));
    }

    // Places every edge now that all sync vectors are known. A two-process vector
    // becomes one binary channel and each of its edges is added once on it. A vector of
    // more processes becomes one broadcast channel per combination of one edge of each
    // of its processes (the compiled broadcast needs every receiver to take part, so it
    // is the synchronisation of all of them); each edge is added once per combination
    // it stands in. An edge whose (process, event) stands in no vector is added once,
    // unsynchronised.
    void Finish() {
        // uses[raw edge] = the (channel, direction) of each of its copies, in order.
        std::vector<std::vector<std::pair<int, ESyncDir>>> uses(m_edges.size());
        // Vectors are handled in source order, which fixes the channel numbers and the order of an
        // edge's copies.
        for (const CVector& vec : m_vectors) {
            std::vector<std::vector<size_t>> edges(vec.parts.size());
            // Copies of a split edge are separate entries in m_edges, so each takes part on its
            // own and counts in the combinations below.
            for (size_t r = 0; r < m_edges.size(); ++r)
                for (size_t i = 0; i < vec.parts.size(); ++i)
                    if (m_edges[r].process == vec.parts[i].first &&
                        m_edges[r].event == vec.parts[i].second)
                        edges[i].push_back(r);
            if (vec.parts.size() == 2) {
                // The channel is added even if one side has no edges. The other side's edges are
                // then placed on it and wait for a partner, instead of becoming unsynchronised.
                const int channel = AddChannel(vec.name, false, vec.pos);
                for (size_t i = 0; i < 2; ++i)
                    for (size_t r : edges[i])
                        uses[r].emplace_back(channel, i == 0 ? ESyncDir::Send : ESyncDir::Receive);
                continue;
            }
            int64_t combinations = 1;  // saturates far above the limit
            // Lists of 2, 1 and 3 edges give 6 combinations. One empty list gives 0, even after
            // the clamp, so no channel is made and the other edges of the vector get no copy from
            // it.
            for (const auto& list : edges)
                combinations = std::min<int64_t>(combinations * static_cast<int64_t>(list.size()),
                                                 int64_t{1} << 40);
            if (combinations > kMaxCombinations) {
                Error(vec.pos.line, vec.pos.column, EMessage::SyncTooManyCopies,
                      {vec.name, std::to_string(combinations), std::to_string(kMaxCombinations)});
                continue;
            }
            std::vector<size_t> pick(vec.parts.size(), 0);  // the last part runs fastest
            for (int64_t k = 0; k < combinations; ++k) {
                // The number is added only when there is more than one combination: six of them
                // are named with "#1" to "#6" after the vector's name.
                const std::string name =
                    combinations == 1 ? vec.name : vec.name + "#" + std::to_string(k + 1);
                const int channel = AddChannel(name, true, vec.pos);
                // Each combination has a channel of its own, so only the edges picked together can
                // synchronise with one another.
                for (size_t i = 0; i < pick.size(); ++i)
                    uses[edges[i][pick[i]]].emplace_back(
                        channel, i == 0 ? ESyncDir::Send : ESyncDir::Receive);
                for (size_t i = pick.size(); i-- > 0;) {
                    if (++pick[i] < edges[i].size()) break;
                    pick[i] = 0;
                }
            }
        }
        // Edges reach their process in source order, with the copies of each next to one another.
        for (size_t r = 0; r < m_edges.size(); ++r) {
            CRawEdge& raw = m_edges[r];
            CNetProcess& proc = m_net.processes[raw.process];
            for (const auto& [channel, dir] : uses[r]) {
                // A copy, because the same edge may be needed again for its next channel.
                CNetEdge e = raw.edge;
                e.channel = channel;
                e.dir = dir;
                proc.edges.push_back(std::move(e));
            }
            // The edge can be moved because it is not used again after this point. InSomeVector is
            // asked so that an edge whose vector gave no channel is left out and does not run
            // freely on its own.
            if (uses[r].empty() && !InSomeVector(raw)) proc.edges.push_back(std::move(raw.edge));
        }
    }

    // Returns the new channel's index in the network, which is what edges store.
    int AddChannel(const std::string& name, bool broadcast, CSourcePos pos) {
        CNetChannel ch;
        ch.name = name;
        ch.broadcast = broadcast;
        ch.pos = pos;
        m_net.channels.push_back(std::move(ch));
        return static_cast<int>(m_net.channels.size()) - 1;
    }

    // Whether the edge's (process, event) takes part in a vector (an edge of a vector
    // with no combination, or one refused, is not added at all).
    bool InSomeVector(const CRawEdge& raw) const {
        for (const CVector& vec : m_vectors)
            for (const auto& [p, e] : vec.parts)
                if (p == raw.process && e == raw.event) return true;
        return false;
    }

    const std::string& m_path;
    CNetwork& m_net;
    CDiagnostics& m_diags;
    // The source line being read. Finish reports at the stored positions of the vectors instead,
    // since this one then holds the last line that was not blank.
    int m_line = 0;
    std::set<std::string> m_events;
    std::map<std::string, std::pair<int, int>> m_arrays;  // name -> (first variable, size)
    std::set<std::string> m_refusedArrays;                // clock arrays and sizes below 1
    // Keyed by variable index.
    std::map<int, int64_t> m_known;  // split values of the edge copy being built
    std::vector<CRawEdge> m_edges;
    std::vector<CVector> m_vectors;
};

}  // namespace

bool CTcheckerReader::Read(const std::string& path, std::string_view text, CNetwork& network,
                           CDiagnostics& diags) {
    // A fresh CParse per call, so no declarations or queued edges carry over from one text to the
    // next.
    CParse parse(path, network, diags);
    return parse.Run(text);
}

}  // namespace tempa::compiler
