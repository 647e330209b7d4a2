#include "compilers/tck/TcheckerReader.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <set>

#include "compilers/core/ExprParser.h"
#include "compilers/core/Lexer.h"
#include "compilers/core/Linearizer.h"

namespace tempa::compiler {

namespace {

// A piece of a line with the column of its first character.
struct CField {
    std::string text;
    int column = 1;
};

// Splits text (whose first character is at column) at every sep; each piece is trimmed
// and keeps the column of its first non-blank character.
std::vector<CField> Split(std::string_view text, int column, char sep) {
    std::vector<CField> out;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != sep) continue;
        std::string_view piece = text.substr(start, i - start);
        int col = column + static_cast<int>(start);
        size_t b = 0;
        while (b < piece.size() && std::isspace(static_cast<unsigned char>(piece[b]))) ++b;
        size_t e = piece.size();
        while (e > b && std::isspace(static_cast<unsigned char>(piece[e - 1]))) --e;
        out.push_back({std::string(piece.substr(b, e - b)), col + static_cast<int>(b)});
        start = i + 1;
    }
    return out;
}

bool IsName(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

struct CAttribute {
    CField key;
    CField value;
};

struct CRawEdge {
    int process = 0;
    std::string event;
    CNetEdge edge;
};

struct CVector {
    int sender = 0;  // process indices
    int receiver = 0;
    std::string senderEvent;
    std::string receiverEvent;
};

class CParse {
  public:
    CParse(const std::string& path, CNetwork& net, CDiagnostics& diags)
        : m_path(path), m_net(net), m_diags(diags) {}

    bool Run(std::string_view text) {
        const int before = m_diags.ErrorCount();
        m_net.sourcePath = m_path;
        int lineNo = 0;
        size_t start = 0;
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
        Finish();
        return m_diags.ErrorCount() == before;
    }

  private:
    void Error(int line, int column, EMessage id, std::vector<std::string> args = {}) {
        m_diags.Error(m_path, {line, column}, id, std::move(args));
    }

    void Line(std::string_view line, int lineNo) {
        const size_t hash = line.find('#');
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        size_t b = 0;
        while (b < line.size() && std::isspace(static_cast<unsigned char>(line[b]))) ++b;
        if (b == line.size()) return;
        m_line = lineNo;
        const int startCol = static_cast<int>(b) + 1;

        std::string_view head = line;
        std::vector<CAttribute> attrs;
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
            attrs = Attributes(line.substr(open + 1, close - open - 1), static_cast<int>(open) + 2);
        }
        std::vector<CField> fields = Split(head.substr(b), startCol, ':');
        if (fields.size() < 2) {
            Error(lineNo, startCol, EMessage::DeclarationExpected);
            return;
        }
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
        if (parts.size() == 1 && parts[0].text.empty()) return out;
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
        if (s.empty() || *end != '\0' || v < INT32_MIN || v > INT32_MAX) {
            Error(m_line, f.column, EMessage::NotInteger, {s});
            return false;
        }
        out = static_cast<int>(v);
        return true;
    }

    void Event(const CField& f) {
        if (!Name(f)) return;
        if (!m_events.insert(f.text).second)
            Error(m_line, f.column, EMessage::Redeclared, {f.text});
    }

    bool FreshVariable(const CField& f) {
        if (!Name(f)) return false;
        if (m_net.FindVariable(f.text) >= 0 || m_arrays.count(f.text)) {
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
            m_arrays.insert(f[1].text);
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
        if (size != 1) {
            Error(m_line, f[0].column, EMessage::IntegerArraySize, {f[0].text});
            m_arrays.insert(f[4].text);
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

    int FindLocation(int p, const CField& f) {
        const int l = m_net.processes[p].FindLocation(f.text);
        if (l < 0)
            Error(m_line, f.column, EMessage::ProcessHasNoLocation,
                  {m_net.processes[p].name, f.text});
        return l;
    }

    CResolved Resolve(const CExpr& e) {
        CResolved r;
        if (e.kind == EExprKind::Name) {
            const int v = m_net.FindVariable(e.name);
            if (v >= 0) {
                r.kind = CResolved::Variable;
                r.var = v;
            } else if (m_arrays.count(e.name)) {
                r.kind = CResolved::Rejected;
                r.message = CMessage{EMessage::ArrayUse, {e.name}};
            }
            return r;
        }
        r.kind = CResolved::Rejected;
        if (e.kind == EExprKind::Index)
            r.message = CMessage{EMessage::ArrayUse, {ExprText(e)}};
        else if (e.kind == EExprKind::Call)
            r.message = CMessage{EMessage::CallUse, {ExprText(e)}};
        else
            r.message = CMessage{EMessage::NotSupported, {ExprText(e)}};
        return r;
    }

    bool Parse(const CField& value, CExpr& out) {
        CExprParser parser(CLexer::Tokenize(value.text, {m_line, value.column}), m_path, m_diags);
        return parser.ParseWhole(out);
    }

    bool Condition(const CField& value, const char* what, std::vector<CComparison>& out) {
        CExpr e;
        if (!Parse(value, e)) return false;
        CLinearizer lin(m_path, m_diags, [this](const CExpr& x) { return Resolve(x); });
        return lin.ToConjunction(e, what, out);
    }

    void Statements(const CField& value, std::vector<CUpdate>& out) {
        CExprParser parser(CLexer::Tokenize(value.text, {m_line, value.column}), m_path, m_diags);
        std::vector<CExpr> list;
        if (!parser.ParseStatements(list)) return;
        CLinearizer lin(m_path, m_diags, [this](const CExpr& x) { return Resolve(x); });
        for (const CExpr& s : list) {
            const CExpr& target = s.kids[0];
            CLinearExpr t;
            if (!lin.ToLinear(target, t)) continue;
            if (t.terms.size() != 1 || t.terms[0].coef != 1 || t.constant != 0) {
                Error(target.pos.line, target.pos.column, EMessage::AssignTarget,
                      {ExprText(target)});
                continue;
            }
            CUpdate u;
            u.target = t.terms[0].var;
            u.pos = s.pos;
            if (s.op == "=" || s.op == ":=") {
                if (!lin.ToLinear(s.kids[1], u.value)) continue;
            } else if (s.op == "+=" || s.op == "-=") {
                CLinearExpr rhs;
                if (!lin.ToLinear(s.kids[1], rhs)) continue;
                u.value = t;
                u.value.Add(rhs, s.op == "+=" ? 1 : -1);
            } else if (s.op == "++" || s.op == "--") {
                u.value = t;
                u.value.constant += s.op == "++" ? 1 : -1;
            } else {
                Error(s.pos.line, s.pos.column, EMessage::AssignOperator, {s.op});
                continue;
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
        const int index = static_cast<int>(proc.locations.size());
        for (const CAttribute& a : attrs) {
            const std::string& key = a.key.text;
            if (key == "initial") {
                if (proc.initial >= 0)
                    Error(m_line, a.key.column, EMessage::SecondInitialLocation, {proc.name});
                else
                    proc.initial = index;
            } else if (key == "invariant") {
                Condition(a.value, "invariant", loc.invariant);
            } else if (key == "labels") {
                for (const CField& label : Split(a.value.text, a.value.column, ','))
                    if (!label.text.empty() && Name(label)) loc.labels.push_back(label.text);
            } else if (key == "committed") {
                Error(m_line, a.key.column, EMessage::CommittedLocation, {loc.name});
            } else if (key == "urgent") {
                Error(m_line, a.key.column, EMessage::UrgentLocation, {loc.name});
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
        const int from = FindLocation(p, f[1]);
        const int to = FindLocation(p, f[2]);
        const bool eventKnown = m_events.count(f[3].text) > 0;
        if (!eventKnown) Error(m_line, f[3].column, EMessage::UndeclaredEvent, {f[3].text});
        CRawEdge raw;
        raw.process = p;
        raw.event = f[3].text;
        raw.edge.from = from;
        raw.edge.to = to;
        raw.edge.pos = {m_line, kind.column};
        for (const CAttribute& a : attrs) {
            if (a.key.text == "provided")
                Condition(a.value, "guard", raw.edge.guard);
            else if (a.key.text == "do")
                Statements(a.value, raw.edge.updates);
            else
                m_diags.Warning(m_path, {m_line, a.key.column}, EMessage::AttributeIgnored,
                                {a.key.text});
        }
        if (from >= 0 && to >= 0 && eventKnown) m_edges.push_back(std::move(raw));
    }

    void Sync(const CField& kind, const std::vector<CField>& items) {
        std::vector<std::pair<int, std::string>> parts;
        bool ok = true;
        for (const CField& item : items) {
            const size_t at = item.text.find('@');
            if (at == std::string::npos) {
                Error(m_line, item.column, EMessage::SyncItemForm, {item.text});
                ok = false;
                continue;
            }
            CField proc{item.text.substr(0, at), item.column};
            CField event{item.text.substr(at + 1), item.column + static_cast<int>(at) + 1};
            while (!proc.text.empty() && std::isspace(static_cast<unsigned char>(proc.text.back())))
                proc.text.pop_back();
            while (!event.text.empty() && std::isspace(static_cast<unsigned char>(event.text[0]))) {
                event.text.erase(0, 1);
                ++event.column;
            }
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
        if (items.size() > 2) {
            Error(m_line, items[2].column, EMessage::SyncTooLong, {std::to_string(items.size())});
            return;
        }
        if (!ok || parts.size() != 2) return;
        CNetChannel ch;
        ch.name = m_net.processes[parts[0].first].name + "@" + parts[0].second + ":" +
                  m_net.processes[parts[1].first].name + "@" + parts[1].second;
        ch.pos = {m_line, kind.column};
        m_net.channels.push_back(std::move(ch));
        m_vectors.push_back({parts[0].first, parts[1].first, parts[0].second, parts[1].second});
    }

    // Places every edge now that all sync vectors are known: once per vector its
    // (process, event) takes part in, or once unsynchronised.
    void Finish() {
        for (CRawEdge& raw : m_edges) {
            CNetProcess& proc = m_net.processes[raw.process];
            bool synced = false;
            for (size_t v = 0; v < m_vectors.size(); ++v) {
                const CVector& vec = m_vectors[v];
                ESyncDir dir = ESyncDir::None;
                if (vec.sender == raw.process && vec.senderEvent == raw.event) dir = ESyncDir::Send;
                if (vec.receiver == raw.process && vec.receiverEvent == raw.event)
                    dir = ESyncDir::Receive;
                if (dir == ESyncDir::None) continue;
                CNetEdge e = raw.edge;
                e.channel = static_cast<int>(v);
                e.dir = dir;
                proc.edges.push_back(std::move(e));
                synced = true;
            }
            if (!synced) proc.edges.push_back(std::move(raw.edge));
        }
    }

    const std::string& m_path;
    CNetwork& m_net;
    CDiagnostics& m_diags;
    int m_line = 0;
    std::set<std::string> m_events;
    std::set<std::string> m_arrays;  // names declared with a size other than 1
    std::vector<CRawEdge> m_edges;
    std::vector<CVector> m_vectors;  // parallel to m_net.channels
};

}  // namespace

bool CTcheckerReader::Read(const std::string& path, std::string_view text, CNetwork& network,
                           CDiagnostics& diags) {
    CParse parse(path, network, diags);
    return parse.Run(text);
}

}  // namespace tempa::compiler
