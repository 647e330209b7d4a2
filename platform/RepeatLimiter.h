#pragma once
// Messages that can come once per state or per jump. While a run holds a CRepeatScope,
// the first of each kind is shown as an information box, its context on a second line,
// and repeats are only counted; a summary of the repeats is shown at the end of a
// generation and of a check. Outside a run every message is shown as it comes.
// Process-wide, as the message boxes are.

#include <functional>
#include <string>
#include <vector>

namespace tempa {

// The messages that go through the limiter, by id. Texts stay with their callers.
enum class ERepeatable {
    LatestJump,
    LatestSyn,
    LatestBrd,
    ThetaInvalid,
    UnboundedNoReset,
    ThetaNoMap,
    ThetaNoSlot,
    LowSource,
    LowTarget,
    MaxSource,
    DelayViolated,
    MaxLengthOutOfRange,
    ValueOutOfRange,
    BadAtomKind,
    Count
};

// Where a message arose: the node's number and "process.location ..." (empty: unknown).
struct SRepeatContext {
    int node = -1;
    std::string where;
};

struct SRepeatRecord {
    ERepeatable id = ERepeatable::Count;
    std::string text;        // the text as first shown, without its context
    int firstNode = -1;      // node of the first one, -1 when unknown
    long long repeats = 0;   // how many more came after the first
    long long reported = 0;  // repeats already in a summary
};

class CRepeatLimiter {
  public:
    // Outside a run: shows text. In a run: shows text for the first message of id since
    // the run began (its context on a
    // second line: the installed context's node and location, then detail when not
    // empty); counts every later one. Reports through InformationBox.
    void Box(ERepeatable id, const std::string& text, const std::string& detail = {});
    // Forgets every message seen (a new generation starts).
    void Reset();
    // Installs what Box asks for the context of a first message (nullptr: none). The
    // provider is only called for a message that is shown.
    void SetContext(std::function<SRepeatContext()> provider) { m_context = std::move(provider); }
    // One line per message that repeated since the last summary:
    // "<text> shown once, N more times, first at node K". Marks them reported.
    std::vector<std::string> TakeSummary();
    // One line per message that repeated at all since Reset, with every repeat counted.
    std::vector<std::string> TotalSummary() const;
    // Shows TakeSummary as one information box when it has lines; returns whether it did.
    bool ShowSummary();
    const std::vector<SRepeatRecord>& Records() const { return m_records; }
    bool Active() const { return m_active; }
    void SetActive(bool active) { m_active = active; }

  private:
    bool m_active = false;
    static std::string Line(const SRepeatRecord& record, long long repeats);
    std::vector<SRepeatRecord> m_records;  // in the order first seen
    std::vector<int> m_index = std::vector<int>(static_cast<size_t>(ERepeatable::Count), -1);
    std::function<SRepeatContext()> m_context;
};

// Holds the limiter active for a run: the outermost scope forgets what an earlier run saw
// and ends the run when it goes; inner scopes change nothing.
class CRepeatScope {
  public:
    CRepeatScope();
    ~CRepeatScope();
    CRepeatScope(const CRepeatScope&) = delete;
    CRepeatScope& operator=(const CRepeatScope&) = delete;

  private:
    bool m_outer;
};

// The process-wide limiter.
CRepeatLimiter& RepeatLimiter();
// RepeatLimiter().Box(id, text, detail).
void RepeatableBox(ERepeatable id, const std::string& text, const std::string& detail = {});

}  // namespace tempa
