#pragma once
// The in-memory network that every model front end fills and that the analysis and the
// compiled-model writer read.
//
// How a front end fills it:
//  1. Declarations first. Every integer variable and clock goes into `variables` (any
//     order: the writer lists the integer variables before the clocks), every named
//     constant into `constants`, every named bounded type into `ranges`, every channel
//     into `channels` (`broadcast` for broadcast channels). A variable local to one
//     process instance is named "<process>.<name>" and carries that process in `owner`,
//     so that properties can name it as Process.name. Clocks need no owner: the
//     analysis finds the one process that uses each clock (and reports a clock used by
//     two). Names stay as they stand in the source.
//  2. One CNetProcess per process instance, with its locations (name, invariant,
//     labels) and `initial` (index of the initial location).
//  3. Edges refer to locations by index inside their process. A synchronised edge names
//     one channel (index into `channels`) and its direction; an edge that synchronises
//     on several channels is added once per channel. Unsynchronised edges keep
//     channel -1.
//  4. Guards and invariants are conjunctions of CComparison, each already brought into
//     the form  sum(coef * variable) rel bound  with every constant folded into the
//     bound (MakeComparison does this from two CLinearExpr). Updates are CUpdate:
//     target := linear expression; a clock target with a constant value is a reset.
//  5. Every record carries the position of the text it came from, so that the analysis
//     can report at the right place; the front end reports what it cannot express in
//     this network itself (CDiagnostics), naming the construct.
//  6. Urgent and committed locations are marked (`urgent`, `committed`); the model
//     compilation turns the marks into clocks, a counter, guards and channel copies
//     (CUrgencyEncoding) before the analysis runs.
// The analysis (CAnalysis) then checks what the engine supports and fills the derived
// fields (`clockMax`, `owner` of clocks, `activeClocks`); the writer (CObjWriter)
// turns the result into the compiled model file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tempa::compiler {

// A place in a source file; line and column are 1-based, 0 when unknown. Columns count
// bytes (a tab is one column).
struct CSourcePos {
    int line = 0;
    int column = 0;
};

// Relation codes exactly as the compiled model file stores them.
enum class ERel : int { Eq = 1, Lt = 2, Le = 3, Gt = 4, Ge = 5, Ne = 6 };

// The relation with its sides swapped (a < b  <=>  b > a).
ERel Swapped(ERel r);
// The relation that holds exactly when r does not.
ERel Negated(ERel r);
// The source text of r ("==", "<", ...).
const char* RelText(ERel r);

// coef * variables[var]
struct CTerm {
    int64_t coef = 0;
    int var = 0;  // index into CNetwork::variables
};

// sum(terms) + constant. Kept in 64 bits so that folding never overflows; the writer
// checks that what it writes fits 32 bits.
struct CLinearExpr {
    std::vector<CTerm> terms;
    int64_t constant = 0;

    bool IsConstant() const { return terms.empty(); }
    // Adds factor * other to this expression, merging terms over the same variable and
    // dropping terms whose coefficient becomes 0.
    void Add(const CLinearExpr& other, int64_t factor = 1);
    // Multiplies every coefficient and the constant by factor.
    void Scale(int64_t factor);
};

// sum(terms) rel bound.
struct CComparison {
    std::vector<CTerm> terms;
    ERel rel = ERel::Eq;
    int64_t bound = 0;
    CSourcePos pos;
};

// The comparison  left rel right, normalised: all terms on the left (merged, no zero
// coefficients), all constants in the bound.
CComparison MakeComparison(const CLinearExpr& left, ERel rel, const CLinearExpr& right,
                           CSourcePos pos);
// For a comparison without terms: whether  0 rel bound  holds.
bool ConstantHolds(const CComparison& c);

// target := value. For a clock target, value must be a constant (a reset).
struct CUpdate {
    int target = 0;  // index into CNetwork::variables
    CLinearExpr value;
    CSourcePos pos;
};

enum class EVarKind { Int, Clock };

struct CNetVariable {
    std::string name;
    EVarKind kind = EVarKind::Int;
    int min = 0;  // integer variables: declared bounds and initial value
    int max = 0;
    int init = 0;
    int owner = -1;    // process index; -1 global. Set by the analysis for clocks.
    int clockMax = 0;  // clocks: largest constant compared with (set by the analysis)
    CSourcePos pos;
};

struct CNetConstant {
    std::string name;
    int64_t value = 0;
    CSourcePos pos;
};

// A named bounded integer type (its values min..max), for quantifiers in properties.
struct CNetRange {
    std::string name;
    int min = 0;
    int max = 0;
    CSourcePos pos;
};

struct CNetChannel {
    std::string name;
    bool broadcast = false;
    CSourcePos pos;
    bool urgent = false;  // no delay while a jump on it can be taken (the zone graph only)
    // A broadcast that fires whenever its sender can: exactly the receivers whose edge is
    // enabled at that moment join, the others miss it. CBroadcastEncoding compiles it into
    // ordinary broadcasts where it can; what stays marked is for the zone graph only.
    // Without it a broadcast needs every receiving process at its receiving edge with the
    // guard true.
    bool missable = false;
};

enum class ESyncDir { None, Send, Receive };

struct CNetEdge {
    int from = 0;  // location indices inside the process
    int to = 0;
    std::vector<CComparison> guard;
    std::vector<CUpdate> updates;  // performed in this order
    int channel = -1;              // index into CNetwork::channels; -1 unsynchronised
    ESyncDir dir = ESyncDir::None;
    CSourcePos pos;
    // A copy made by splitting a source edge over the values of some variables: its
    // constants hold for that copy's values only, which the run may never reach, so an
    // out-of-range constant there is warned of instead of refused.
    bool splitCopy = false;
};

struct CNetLocation {
    std::string name;
    std::vector<CComparison> invariant;
    std::vector<std::string> labels;
    bool urgent = false;            // time cannot pass here (CUrgencyEncoding compiles it)
    bool committed = false;         // urgent, and only committed processes may move meanwhile
    std::vector<int> activeClocks;  // variable indices, ascending (set by the analysis)
    CSourcePos pos;
};

struct CNetProcess {
    std::string name;
    std::vector<CNetLocation> locations;
    std::vector<CNetEdge> edges;  // written in this order
    int initial = -1;             // index of the initial location
    CSourcePos pos;

    int FindLocation(std::string_view name) const;  // index or -1
};

struct CNetwork {
    std::string name;        // the system's name, if the source gives one
    std::string sourcePath;  // the file the diagnostics of the analysis name
    std::vector<CNetVariable> variables;
    std::vector<CNetConstant> constants;
    std::vector<CNetRange> ranges;
    std::vector<CNetChannel> channels;
    std::vector<CNetProcess> processes;
    // Set by the analysis: a clock read or reset by several processes; a guard or an
    // invariant comparing a clock with an expression over integer variables. Both, like urgent
    // channels, are written for the zone graph alone (the writer's "ZoneOnly" section).
    bool sharedClocks = false;
    bool clockVariableBounds = false;

    // Index of the named entry, or -1.
    int FindVariable(std::string_view name) const;
    int FindConstant(std::string_view name) const;
    int FindRange(std::string_view name) const;
    int FindChannel(std::string_view name) const;
    int FindProcess(std::string_view name) const;

    // The 1-based id of every variable in the compiled model's variable table (integer
    // variables first, then clocks, each in declaration order), indexed like variables.
    std::vector<int> FileIds() const;
};

}  // namespace tempa::compiler
