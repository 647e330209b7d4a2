/*
 * Compares the verdicts of a finished delay-line run with those the zone graph reaches on the same
 * system, and turns the outcome into text. Run first rules out runs that offer nothing to compare,
 * then calls the decision procedure it was constructed with, pairs the verdicts by property
 * position and leaves at most one note. DisagreementLines works afterwards from that result and
 * needs the same system, since the trace lines are built from it. Both take their wording from one
 * table through CrossCheckText.
 */
#include "check/CrossCheck.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "check/TraceText.h"

namespace tempa {

namespace {

struct STextEntry {
    ECrossCheckText id;
    const char* text;
};

// Looked up by id, so the order of the entries is free. A placeholder is one digit from 1 to 9.
constexpr STextEntry kTexts[] = {
    {ECrossCheckText::Disagreement,
     "Property No.%1: the delay-line generation says %2, the zone graph %3"},
    {ECrossCheckText::TraceHeader, "  zone trace (%1 steps):"},
    {ECrossCheckText::OutOfStates,
     "Cross-check: the zone graph reached its limit of %1 stored states before deciding "
     "%2; not compared."},
    {ECrossCheckText::OutOfMemory,
     "Cross-check: the zone graph reached its memory budget of %1 MB before deciding %2; "
     "not compared."},
    {ECrossCheckText::OutOfTime,
     "Cross-check: the zone graph used its time budget of %1 s before deciding %2; not "
     "compared."},
    {ECrossCheckText::Cancelled,
     "Cross-check: cancelled before the zone graph decided %1; not compared."},
    {ECrossCheckText::Undecided, "Cross-check: the zone graph did not decide %1; not compared."},
    {ECrossCheckText::Refused, "Cross-check not run: %1"},
    {ECrossCheckText::Incomplete,
     "Cross-check not run: the delay-line generation did not complete."},
    {ECrossCheckText::Summary,
     "cross-check: %1 properties compared with the zone graph, %2 disagree"},
};

const char* Verdict(bool holds) {
    return holds ? "TRUE" : "FALSE";
}

// "property No.2" or "properties No.2, No.5".
std::string PropertyList(const std::vector<int>& properties) {
    std::string list = properties.size() == 1 ? "property " : "properties ";
    for (size_t i = 0; i < properties.size(); ++i)
        list += (i ? ", No." : "No.") + std::to_string(properties[i]);
    return list;
}

// Whole seconds or tenths: "1", "2.5".
std::string Seconds(double seconds) {
    // Rounding happens once, in tenths, so a carry reaches the whole part: 0.96 becomes 10 tenths
    // and prints "1", 2.54 becomes 25 and prints "2.5".
    const long long tenths = std::llround(seconds * 10);
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
    return text;
}

}  // namespace

// Fills the format in a single pass, so a "%1" inside an argument, such as a refusal text, is
// copied as it stands. A placeholder without an argument yields nothing.
std::string CrossCheckText(ECrossCheckText id, const std::vector<std::string>& args) {
    const char* format = nullptr;
    for (const STextEntry& entry : kTexts)
        if (entry.id == id) format = entry.text;
    assert(format && "every text id has its entry");
    if (!format) return std::string();
    std::string text;
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
            const size_t arg = static_cast<size_t>(p[1] - '1');
            if (arg < args.size()) text += args[arg];
            // Steps onto the digit; the loop's own increment then passes it.
            ++p;
        } else {
            text += *p;
        }
    }
    return text;
}

SCrossCheckResult CCrossCheck::Run(const CSystem& system, const SCheckRunResult& run,
                                   const SCrossCheckBudget& budget,
                                   const FProgress& progress) const {
    SCrossCheckResult result;
    if (!run.modelOpened || run.modelInvalid || !run.refusal.empty()) return result;
    if (!run.generated || run.stopped) {
        result.note = CrossCheckText(ECrossCheckText::Incomplete);
        return result;
    }

    SZoneRunOptions options;
    options.maxStates = budget.maxStates;
    options.maxMemoryBytes = budget.maxMemoryBytes;
    // genTime is in milliseconds: with the default minimum of 1 s, 400 gives 1 s and 2500 gives
    // 2.5 s.
    options.maxSeconds = std::max(budget.minSeconds, run.genTime / 1000.0);
    options.progress = progress;
    result.zone = m_decide(system, options);
    // Set before the refusal test, so a refused model also counts as searched.
    result.searched = true;
    if (result.zone.outcome == EZoneOutcome::Refused) {
        result.note = CrossCheckText(ECrossCheckText::Refused, {result.zone.refusal});
        return result;
    }

    // The checker stores one verdict per property it visits, even for a bad type, so index i means
    // the same property in both lists.
    const size_t count = std::min({system.properties.size(), run.verdicts.size()});
    for (size_t i = 0; i < count; ++i) {
        const int type = system.properties[i].PropType;
        // A property of another type has no verdict of either engine to compare.
        if (type != 0 && type != 1) continue;
        const int number = static_cast<int>(i + 1);
        // A verdict list shorter than the properties counts as undecided; the size test must come
        // first.
        if (i >= result.zone.verdicts.size() || !result.zone.verdicts[i].decided) {
            result.undecided.push_back(number);
            continue;
        }
        const SZoneVerdict& zone = result.zone.verdicts[i];
        const bool delayLine = run.verdicts[i] == 1;
        ++result.compared;
        if (delayLine != zone.holds)
            result.disagreements.push_back({number, delayLine, zone.holds, zone.trace});
    }

    // A search that hit a limit after deciding every compared property leaves no note.
    if (!result.undecided.empty()) {
        const std::string which = PropertyList(result.undecided);
        switch (result.zone.outcome) {
            case EZoneOutcome::StoppedStates:
                result.note = CrossCheckText(ECrossCheckText::OutOfStates,
                                             {std::to_string(options.maxStates), which});
                break;
            case EZoneOutcome::StoppedMemory:
                // Rounds up to whole MB, so a budget of 1 MB plus one byte is reported as 2.
                result.note = CrossCheckText(
                    ECrossCheckText::OutOfMemory,
                    {std::to_string((options.maxMemoryBytes + (1 << 20) - 1) >> 20), which});
                break;
            case EZoneOutcome::StoppedTime:
                result.note = CrossCheckText(ECrossCheckText::OutOfTime,
                                             {Seconds(options.maxSeconds), which});
                break;
            case EZoneOutcome::Cancelled:
                result.note = CrossCheckText(ECrossCheckText::Cancelled, {which});
                break;
            default:
                result.note = CrossCheckText(ECrossCheckText::Undecided, {which});
                break;
        }
    }
    return result;
}

std::vector<std::string> CCrossCheck::DisagreementLines(const CSystem& system,
                                                        const SCrossCheckResult& result,
                                                        size_t maxSteps) {
    std::vector<std::string> lines;
    const CTraceText text(system);
    for (const SDisagreement& d : result.disagreements) {
        lines.push_back(
            CrossCheckText(ECrossCheckText::Disagreement,
                           {std::to_string(d.property), Verdict(d.delayLine), Verdict(d.zone)}));
        if (!d.trace) continue;
        // Gives the trace's full step count, even when maxSteps cuts the lines below.
        lines.push_back(
            CrossCheckText(ECrossCheckText::TraceHeader, {std::to_string(d.trace->steps.size())}));
        const std::vector<std::string> steps = text.Lines(*d.trace);
        for (size_t i = 0; i < steps.size(); ++i) {
            // Tested only while another line remains: with maxSteps 3, five lines give three and
            // "...", while exactly three give no "...".
            if (maxSteps != 0 && i == maxSteps) {
                lines.push_back("    ...");
                break;
            }
            lines.push_back("    " + steps[i]);
        }
    }
    return lines;
}

}  // namespace tempa
