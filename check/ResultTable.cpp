/*
 * Turns the verdicts of a finished check into rows that can be shown as cells or as a padded text
 * table. Both FromRun overloads walk the run's verdicts in order and read type, text and line from
 * the compiled model through ReadRow; the overload for zone runs then replaces type and text for
 * queries and may name a trace file. Format takes its titles from Columns and its lines from
 * Cells, so these two must agree in order and count.
 */
#include "check/ResultTable.h"

#include <algorithm>
#include <cstdio>

#include "model/Profile.h"

namespace tempa {

namespace {

constexpr const char* kPropertySection = "Property%d";
constexpr const char* kTypeKey = "Type%d";
constexpr const char* kTextKey = "Text%d";
constexpr const char* kLineKey = "Line%d";
constexpr const char* kTypeNames[] = {"E<>", "A[]"};
// The zone engine's queries: their sections and the names of their types 2..6.
constexpr const char* kQuerySection = "ZoneQuery%d";
constexpr const char* kQueryTextKey = "Text";
constexpr const char* kQueryTypeNames[] = {"E<>", "A[]", "A<>", "E[]", "-->"};

std::string Numbered(const char* format, int n) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, n);
    return buffer;
}

// Type, text and line of property n from the compiled model.
SResultRow ReadRow(const std::string& modelPath, int n, const char* engine) {
    // The compiled model counts from 1 in both section and key: for n = 2 the text comes from
    // section "Property2", key "Text2". Type 1 gives "A[]" and any other number "E<>"; a negative
    // line number becomes 0.
    SResultRow row;
    row.number = n;
    const std::string section = Numbered(kPropertySection, n);
    const int type = ReadProfileInt(section, Numbered(kTypeKey, n), modelPath);
    row.type = type == 1 ? kTypeNames[1] : kTypeNames[0];
    row.text = ReadProfileString(section, Numbered(kTextKey, n), modelPath);
    row.line = std::max(0, ReadProfileInt(section, Numbered(kLineKey, n), modelPath));
    row.engine = engine;
    return row;
}

}  // namespace

const std::vector<std::string>& CResultTable::Columns() {
    static const std::vector<std::string> columns = {"no",      "type",   "property",
                                                     "verdict", "engine", "trace file"};
    return columns;
}

std::vector<SResultRow> CResultTable::FromRun(const std::string& modelPath,
                                              const SCheckRunResult& result) {
    std::vector<SResultRow> rows;
    CProfileReadScope scope(modelPath);
    for (size_t i = 0; i < result.verdicts.size(); ++i) {
        SResultRow row = ReadRow(modelPath, static_cast<int>(i) + 1, "delay-lines");
        row.verdict = result.verdicts[i] == 1 ? "TRUE" : "FALSE";
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<SResultRow> CResultTable::FromRun(const std::string& modelPath,
                                              const SZoneRunResult& result) {
    std::vector<SResultRow> rows;
    CProfileReadScope scope(modelPath);
    const std::string tracePath = modelPath + kTraceSuffix;
    int query = 0;
    // Looked up among the files of this run, so that a trace file left by an earlier run is not
    // named.
    const bool traceWritten = std::find(result.filesWritten.begin(), result.filesWritten.end(),
                                        tracePath) != result.filesWritten.end();
    for (size_t i = 0; i < result.verdicts.size(); ++i) {
        const SZoneVerdict& v = result.verdicts[i];
        SResultRow row = ReadRow(modelPath, static_cast<int>(i) + 1, "zones");
        // The type minus 2 indexes the query names: 4 gives "A<>". The row keeps its overall
        // number while query counts apart: after two properties, the first query is row 3 but is
        // read from "ZoneQuery1".
        if (v.queryType >= 2 && v.queryType <= 6) {
            // The queries follow the properties, numbered from 1 in their own sections.
            ++query;
            row.type = kQueryTypeNames[v.queryType - 2];
            row.text = ReadProfileString(Numbered(kQuerySection, query), kQueryTextKey, modelPath);
            row.line = 0;
        }
        // decided is tested first because an undecided verdict has holds false as well.
        row.verdict = !v.decided ? "undecided" : v.holds ? "TRUE" : "FALSE";
        if (v.trace && traceWritten) row.traceFile = tracePath;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::string> CResultTable::Cells(const SResultRow& row) {
    return {std::to_string(row.number), row.type, row.text, row.verdict, row.engine, row.traceFile};
}

std::string CResultTable::Format(const std::vector<SResultRow>& rows) {
    std::vector<std::vector<std::string>> cells = {Columns()};
    for (const SResultRow& row : rows) cells.push_back(Cells(row));
    std::vector<size_t> width(Columns().size(), 0);
    for (const auto& line : cells)
        for (size_t c = 0; c < line.size(); ++c) width[c] = std::max(width[c], line[c].size());
    std::string out;
    for (const auto& line : cells) {
        std::string text;
        for (size_t c = 0; c < line.size(); ++c) {
            if (c) text += "  ";
            text += line[c];
            if (c + 1 < line.size()) text.append(width[c] - line[c].size(), ' ');
        }
        // The last column is not padded, but when its cell is empty the padding and gap before it
        // remain and are cut here. For a line of spaces alone, npos + 1 wraps to 0 and the line is
        // emptied.
        text.erase(text.find_last_not_of(' ') + 1);
        out += text + "\n";
    }
    return out;
}

}  // namespace tempa
