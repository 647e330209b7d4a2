/*
 * Sends a repeated message to the information box once and counts its later arrivals. Box finds an
 * id's record through m_index, which holds a position in m_records or -1 for an id not yet seen,
 * so the two must be emptied together, as Reset does. The outermost scope resets before it
 * activates, and its end leaves the records alone, so summaries can still be taken after the run.
 */
#include "platform/RepeatLimiter.h"

#include "platform/MessageBox.h"

namespace tempa {

CRepeatLimiter& RepeatLimiter() {
    static CRepeatLimiter limiter;
    return limiter;
}

void RepeatableBox(ERepeatable id, const std::string& text, const std::string& detail) {
    RepeatLimiter().Box(id, text, detail);
}

// m_outer is settled before the body activates the limiter, so a nested scope finds it active and
// neither wipes the counts nor ends the run early.
CRepeatScope::CRepeatScope() : m_outer(!RepeatLimiter().Active()) {
    if (!m_outer) return;
    RepeatLimiter().Reset();
    RepeatLimiter().SetActive(true);
}

CRepeatScope::~CRepeatScope() {
    if (m_outer) RepeatLimiter().SetActive(false);
}

void CRepeatLimiter::Box(ERepeatable id, const std::string& text, const std::string& detail) {
    if (!m_active) {
        InformationBox(text);
        return;
    }
    // A reference, so the assignment further down registers the id.
    int& index = m_index[static_cast<size_t>(id)];
    if (index >= 0) {
        ++m_records[static_cast<size_t>(index)].repeats;
        return;
    }
    // Trailing newlines are cut from the stored text. If it has nothing else, npos + 1 wraps to 0
    // and the stored text is empty.
    SRepeatRecord record;
    record.id = id;
    // Context and summary follow on the text's own line, not after an empty one.
    record.text = text.substr(0, text.find_last_not_of('\n') + 1);
    std::string context;
    if (m_context) {
        const SRepeatContext c = m_context();
        record.firstNode = c.node;
        if (c.node >= 0) context = "node " + std::to_string(c.node);
        if (!c.where.empty()) context += (context.empty() ? "" : ", ") + c.where;
    }
    if (!detail.empty()) context += (context.empty() ? "" : ", ") + detail;
    // Taken before push_back, so it is the new record's position.
    index = static_cast<int>(m_records.size());
    m_records.push_back(record);
    // Without context the text goes out uncut. "T\n" with node 4, where "P.a" and detail "d" gives
    // "T\nnode 4, P.a, d".
    InformationBox(context.empty() ? text : record.text + "\n" + context);
}

void CRepeatLimiter::Reset() {
    m_records.clear();
    m_index.assign(static_cast<size_t>(ERepeatable::Count), -1);
}

std::string CRepeatLimiter::Line(const SRepeatRecord& record, long long repeats) {
    std::string line = record.text + " shown once, " + std::to_string(repeats) + " more times";
    if (record.firstNode >= 0) line += ", first at node " + std::to_string(record.firstNode);
    return line;
}

std::vector<std::string> CRepeatLimiter::TakeSummary() {
    std::vector<std::string> lines;
    for (SRepeatRecord& record : m_records) {
        if (record.repeats == record.reported) continue;
        // The line carries the running total, not the increase: 3 repeats, a summary, then 2 more
        // give "5 more times".
        lines.push_back(Line(record, record.repeats));
        record.reported = record.repeats;
    }
    return lines;
}

std::vector<std::string> CRepeatLimiter::TotalSummary() const {
    std::vector<std::string> lines;
    for (const SRepeatRecord& record : m_records)
        if (record.repeats > 0) lines.push_back(Line(record, record.repeats));
    return lines;
}

bool CRepeatLimiter::ShowSummary() {
    const std::vector<std::string> lines = TakeSummary();
    if (lines.empty()) return false;
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    InformationBox(text);
    return true;
}

}  // namespace tempa
