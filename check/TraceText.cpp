/*
 * Renders the steps of a witness trace as text by looking up their indexes in the model's records.
 * Lines formats each step through Cells, which joins the names found by JumpName, ProcessName,
 * LocationName and VariableName. Trace indexes count from 0; a process, location or variable that
 * the model does not have is shown as "#" and its number counted from 1.
 */
#include "check/TraceText.h"

namespace tempa {

namespace {

std::string Numbered(size_t n) {
    return "#" + std::to_string(n);
}

void Append(std::string& list, const std::string& item) {
    if (!list.empty()) list += ", ";
    list += item;
}

}  // namespace

std::string CTraceText::ProcessName(int process) const {
    if (process < 0 || static_cast<size_t>(process) >= m_system.processes.size())
        return Numbered(static_cast<size_t>(process + 1));
    return m_system.processes[static_cast<size_t>(process)].Name;
}

std::string CTraceText::LocationName(int process, int location) const {
    if (process >= 0 && static_cast<size_t>(process) < m_system.processes.size()) {
        const auto& locations = m_system.processes[static_cast<size_t>(process)].locations;
        if (location >= 0 && static_cast<size_t>(location) < locations.size())
            return locations[static_cast<size_t>(location)].Name;
    }
    return Numbered(static_cast<size_t>(location + 1));
}

// Counts only variables of the wanted type. With x (clock), i (integer) and y (clock), type 1 and
// index 1 pass over i and give y; index 2 finds nothing and gives "#3".
std::string CTraceText::VariableName(int type, size_t index) const {
    size_t seen = 0;
    for (const CVariable& variable : m_system.variables) {
        if (variable.Type != type) continue;
        if (seen++ == index) return variable.Name;
    }
    return Numbered(index + 1);
}

std::string CTraceText::JumpName(const zones::STraceJump& jump) const {
    // "?" stays when the jump record itself cannot be found. If it is found but To lies past the
    // process's locations, LocationName prints the number: To 5 becomes index 4 and gives "#5".
    std::string target = "?";
    if (jump.process >= 0 && static_cast<size_t>(jump.process) < m_system.processes.size()) {
        const auto& locations = m_system.processes[static_cast<size_t>(jump.process)].locations;
        if (jump.location >= 0 && static_cast<size_t>(jump.location) < locations.size()) {
            const auto& jumps = locations[static_cast<size_t>(jump.location)].jumps;
            // To is a location number, counted from 1.
            if (jump.jump >= 0 && static_cast<size_t>(jump.jump) < jumps.size())
                target = LocationName(jump.process, jumps[static_cast<size_t>(jump.jump)].To - 1);
        }
    }
    return ProcessName(jump.process) + ": " + LocationName(jump.process, jump.location) + " -> " +
           target;
}

CTraceText::SCells CTraceText::Cells(const zones::STraceStep& step) const {
    SCells cells;
    cells.delay = zones::FormatRational(step.delay);
    for (const zones::STraceJump& jump : step.jumps) Append(cells.jumps, JumpName(jump));
    for (size_t p = 0; p < step.locations.size(); ++p)
        Append(cells.locations, ProcessName(static_cast<int>(p)) + "." +
                                    LocationName(static_cast<int>(p), step.locations[p]));
    // Values and clocks carry no names of their own: entry i belongs to the i-th variable of its
    // type, so the step must keep the model's variable order.
    for (size_t i = 0; i < step.values.size(); ++i)
        Append(cells.values, VariableName(0, i) + "=" + std::to_string(step.values[i]));
    for (size_t c = 0; c < step.clocks.size(); ++c)
        Append(cells.clocks, VariableName(1, c) + "=" + zones::FormatRational(step.clocks[c]));
    return cells;
}

std::vector<std::string> CTraceText::Lines(const zones::STrace& trace) const {
    std::vector<std::string> lines;
    lines.reserve(trace.steps.size());
    for (size_t i = 0; i < trace.steps.size(); ++i) {
        const SCells cells = Cells(trace.steps[i]);
        std::string line = std::to_string(i) + ": ";
        // Only a first step without jumps reads "start", and its delay is not shown. A later step
        // without jumps gives just its delay, such as "delay 1/2".
        if (i == 0 && cells.jumps.empty())
            line += "start";
        else
            line += "delay " + cells.delay + (cells.jumps.empty() ? "" : ", " + cells.jumps);
        line += "; " + cells.locations;
        if (!cells.values.empty()) line += "; " + cells.values;
        if (!cells.clocks.empty()) line += "; " + cells.clocks;
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace tempa
