#pragma once
// The results of one check by property: number, type, source text, verdict, engine and
// trace file, for the command line's closing summary and the workbench's results table.
// The texts and source lines come from the compiled model's extra keys (written by the
// property compiler; absent in older files, which give empty texts).

#include <string>
#include <vector>

#include "check/CheckRun.h"
#include "check/ZoneCheckRun.h"

namespace tempa {

struct SResultRow {
    int number = 0;         // 1-based, in model order
    std::string type;       // "E<>" or "A[]"
    std::string text;       // the property's source text, "" when unknown
    int line = 0;           // its line in the property source, 0 when unknown
    std::string verdict;    // "TRUE", "FALSE" or "undecided"
    std::string engine;     // "delay-lines" or "zones"
    std::string traceFile;  // the trace file that holds its witness, "" when none
};

class CResultTable {
  public:
    // The column titles, in the order of the row's fields (number ... trace file).
    static const std::vector<std::string>& Columns();
    // One row per verdict of a delay-line run on the compiled model modelPath.
    static std::vector<SResultRow> FromRun(const std::string& modelPath,
                                           const SCheckRunResult& result);
    // One row per verdict of a zone-graph run; a row with a witness names the trace file
    // when the run wrote it.
    static std::vector<SResultRow> FromRun(const std::string& modelPath,
                                           const SZoneRunResult& result);
    // The row's cells as the columns order them.
    static std::vector<std::string> Cells(const SResultRow& row);
    // The rows as a text table with a title line, columns padded, one line each.
    static std::string Format(const std::vector<SResultRow>& rows);
};

}  // namespace tempa
