/*
 * Turns the XML text of a model into the syntax structures that the elaborator consumes. pugixml
 * parses the buffer, then CReader walks the elements under the root and hands their texts, wrapped
 * as CText together with source offsets, to CParser, which fills the output in place. Problems
 * inside a text go to the reporter and the walk continues, whereas a malformed document or another
 * root ends it at once. References between locations stay plain id strings here and are resolved
 * during elaboration. The query reader parses the document afresh and shares no state with the
 * model reader.
 */
#include "compilers/xml/Document.h"

#include <pugixml.hpp>
#include <sstream>
#include <string>

#include "compilers/xml/Parser.h"
#include "compilers/xml/SourceMap.h"
#include "compilers/xml/Text.h"

namespace tempa::compiler::xml {

namespace {

// Label kinds that carry nothing the network needs; they are skipped silently.
constexpr std::string_view kQuietLabels[] = {"comments", "testcode", "testcodeEnter",
                                             "testcodeExit"};

// Walks one document. It holds a view of the source and a position map built from it, so the
// buffer has to outlive the reader, and pugixml must parse these same bytes for its offsets to fit
// the map.
class CReader {
  public:
    CReader(std::string_view source, CReporter& reporter)
        : m_source(source), m_map(source), m_reporter(reporter) {}

    bool Read(CModelSyntax& out);

  private:
    // The position of element e's "<".
    CSourcePos PosOf(const pugi::xml_node& e) const {
        // pugixml gives the offset of the element's name, one past the "<", hence the subtraction
        // below. A null node has a negative offset and so gets the default position.
        const std::ptrdiff_t off = e.offset_debug();
        if (off <= 0) return CSourcePos{};
        return m_map.Pos(static_cast<std::size_t>(off - 1));
    }
    CText TextOf(const pugi::xml_node& e) const;
    std::string Trimmed(const pugi::xml_node& e) const;
    void Template(const pugi::xml_node& e, CTemplateSyntax& t);
    void Location(const pugi::xml_node& e, CLocationSyntax& loc);
    void Transition(const pugi::xml_node& e, CTransitionSyntax& tr);
    bool QuietLabel(std::string_view kind) const;

    std::string_view m_source;
    CSourceMap m_map;
    CReporter& m_reporter;
};

// Joins the element's direct character data and CDATA pieces, leaving out nested elements. Each
// piece is appended with its own offset, so a position behind an interruption in the middle of a
// text still maps to the right column.
CText CReader::TextOf(const pugi::xml_node& e) const {
    const std::ptrdiff_t off = e.offset_debug();
    CText text(m_map, off > 0 ? static_cast<std::size_t>(off - 1) : 0);
    for (const pugi::xml_node& c : e.children()) {
        if (c.type() != pugi::node_pcdata && c.type() != pugi::node_cdata) continue;
        const std::ptrdiff_t start = c.offset_debug();
        // The last argument separates the two encodings: in character data "&lt;" takes four
        // source characters for one character of the value, while CDATA has no such escapes.
        text.Append(m_source, start < 0 ? 0 : static_cast<std::size_t>(start), c.value(),
                    c.type() == pugi::node_cdata);
    }
    return text;
}

std::string CReader::Trimmed(const pugi::xml_node& e) const {
    const std::string s = TextOf(e).text();
    const std::size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    const std::size_t last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

bool CReader::QuietLabel(std::string_view kind) const {
    for (std::string_view q : kQuietLabels) {
        if (kind == q) return true;
    }
    return false;
}

bool CReader::Read(CModelSyntax& out) {
    pugi::xml_document doc;
    const pugi::xml_parse_result result =
        doc.load_buffer(m_source.data(), m_source.size(), pugi::parse_default);
    if (!result) {
        m_reporter.Error(m_map.Pos(static_cast<std::size_t>(result.offset)),
                         EMessage::NotWellFormed, {result.description()});
        return false;
    }
    const pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "nta") {
        m_reporter.Error(root ? PosOf(root) : CSourcePos{1, 1}, EMessage::RootNotNta,
                         {root.name()});
        return false;
    }
    out.pos = PosOf(root);
    for (const pugi::xml_node& e : root.children()) {
        if (e.type() != pugi::node_element) continue;
        const std::string_view name = e.name();
        if (name == "declaration") {
            CParser(TextOf(e), m_reporter).Declarations(out.declarations, false);
        } else if (name == "template") {
            // The entry is added first and filled in place. Template does not touch the list, so
            // the reference stays valid meanwhile.
            out.templates.emplace_back();
            Template(e, out.templates.back());
        } else if (name == "instantiation" || name == "system") {
            CParser(TextOf(e), m_reporter).Declarations(out.system, true);
        } else if (name == "lsc") {
            m_reporter.Unsupported(PosOf(e), EConstruct::LscTemplates, Trimmed(e.child("name")));
        } else if (name == "imports") {
            m_reporter.Unsupported(PosOf(e), EConstruct::Imports);
        }
        // "queries" and tool settings carry nothing of the network.
    }
    return true;
}

// Name, parameters and declarations are looked up by element name, so they are parsed before the
// locations and transitions whatever their order in the file. Locations and transitions keep
// document order, which later becomes their order in the network.
void CReader::Template(const pugi::xml_node& e, CTemplateSyntax& t) {
    t.pos = PosOf(e);
    t.name = Trimmed(e.child("name"));
    if (t.name.empty()) m_reporter.Error(t.pos, EMessage::TemplateWithoutName);
    if (const pugi::xml_node p = e.child("parameter"))
        CParser(TextOf(p), m_reporter).Parameters(t.parameters);
    if (const pugi::xml_node d = e.child("declaration"))
        CParser(TextOf(d), m_reporter).Declarations(t.declarations, false);
    for (const pugi::xml_node& c : e.children()) {
        const std::string_view name = c.name();
        if (name == "location") {
            t.locations.emplace_back();
            Location(c, t.locations.back());
        } else if (name == "transition") {
            t.transitions.emplace_back();
            Transition(c, t.transitions.back());
        } else if (name == "branchpoint") {
            m_reporter.Unsupported(PosOf(c), EConstruct::Branchpoints);
        } else if (name == "init") {
            // Stored as an id string; BuildProcess looks it up once the locations have their
            // indices.
            t.init = c.attribute("ref").value();
            t.initPos = PosOf(c);
        }
    }
}

void CReader::Location(const pugi::xml_node& e, CLocationSyntax& loc) {
    loc.pos = PosOf(e);
    loc.id = e.attribute("id").value();
    if (loc.id.empty()) m_reporter.Error(loc.pos, EMessage::LocationWithoutId);
    loc.name = Trimmed(e.child("name"));
    for (const pugi::xml_node& c : e.children()) {
        const std::string_view name = c.name();
        if (name == "urgent") {
            loc.urgent = true;
        } else if (name == "committed") {
            loc.committed = true;
        } else if (name == "label") {
            const std::string_view kind = c.attribute("kind").value();
            if (kind == "invariant") {
                if (!loc.invariant.empty())
                    m_reporter.Error(PosOf(c), EMessage::LabelTwice, {kind});
                else
                    CParser(TextOf(c), m_reporter).Expression(loc.invariant);
            } else if (kind == "labels") {
                // This project's own label kind: names for properties, as the TChecker
                // format's "labels:" gives them.
                std::string names = TextOf(c).text();
                // Commas become blanks, so splitting at white space handles both: "A, B,,C" gives
                // A, B and C without empty names.
                for (char& ch : names) {
                    if (ch == ',') ch = ' ';
                }
                std::istringstream words(names);
                for (std::string w; words >> w;) loc.labels.push_back(w);
            } else if (!QuietLabel(kind)) {
                m_reporter.Warning(PosOf(c), EMessage::LabelIgnored, {kind});
            }
        }
    }
}

// Fills the ends and the label contents of one transition. A label that fails to parse marks the
// transition as rejected and the elaborator then skips it, since an edge that lost its guard or
// channel would behave differently from the one written.
void CReader::Transition(const pugi::xml_node& e, CTransitionSyntax& tr) {
    tr.pos = PosOf(e);
    const pugi::xml_node source = e.child("source");
    const pugi::xml_node target = e.child("target");
    tr.source = source.attribute("ref").value();
    tr.target = target.attribute("ref").value();
    // A missing end has no position of its own, so messages about it fall back to the transition.
    tr.sourcePos = source ? PosOf(source) : tr.pos;
    tr.targetPos = target ? PosOf(target) : tr.pos;
    if (tr.source.empty() || tr.target.empty()) m_reporter.Error(tr.pos, EMessage::TransitionEnds);
    // One flag each for guard, synchronisation and assignment, which may occur once; a repeated
    // one is reported and the first kept. Select labels have no slot, so several are handed to the
    // parser in turn.
    bool seen[3] = {false, false, false};
    for (const pugi::xml_node& c : e.children("label")) {
        const std::string_view kind = c.attribute("kind").value();
        const CText text = TextOf(c);
        int slot = -1;
        if (kind == "guard") slot = 0;
        if (kind == "synchronisation") slot = 1;
        if (kind == "assignment") slot = 2;
        if (slot >= 0 && seen[slot]) {
            m_reporter.Error(PosOf(c), EMessage::LabelTwice, {kind});
            continue;
        }
        if (slot >= 0) seen[slot] = true;
        CParser parser(text, m_reporter);
        bool ok = true;
        if (slot == 0) {
            ok = parser.Expression(tr.guard);
        } else if (slot == 1) {
            ok = parser.Sync(tr.channel, tr.send, tr.syncPos);
        } else if (slot == 2) {
            ok = parser.Updates(tr.updates);
        } else if (kind == "select") {
            ok = parser.Selects(tr.selects);
        } else if (!QuietLabel(kind)) {
            m_reporter.Warning(PosOf(c), EMessage::LabelIgnored, {kind});
        }
        if (!ok) tr.rejected = true;
    }
}

}  // namespace

bool CDocument::Read(std::string_view text, CReporter& reporter, CModelSyntax& out) {
    return CReader(text, reporter).Read(out);
}

// Parses the text on its own, so it needs no reporter and no earlier Read. A document without a
// "queries" element gives true and an empty list, because pugixml's lookups on a null node yield
// null nodes and empty ranges.
bool CDocument::Queries(std::string_view text, std::vector<SQuery>& out) {
    out.clear();
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default)) return false;
    const pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "nta") return false;
    const CSourceMap map(text);
    for (const pugi::xml_node& query : root.child("queries").children("query")) {
        const pugi::xml_node formula = query.child("formula");
        std::istringstream words(formula.text().get());
        SQuery q;
        // Rejoins the words with single blanks: "A[]  x" followed by a line break and "<= 3"
        // becomes "A[] x <= 3".
        for (std::string w; words >> w;) q.formula += (q.formula.empty() ? "" : " ") + w;
        if (q.formula.empty()) continue;
        const std::ptrdiff_t off = formula.offset_debug();
        // Steps back from the element's name to its "<", as PosOf does.
        if (off > 0) q.pos = map.Pos(static_cast<std::size_t>(off - 1));
        out.push_back(std::move(q));
    }
    return true;
}

}  // namespace tempa::compiler::xml
