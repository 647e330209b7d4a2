#pragma once
// The zone engine's own queries (E<> and A[] with deadlock, A<>, E[], -->) in a zone
// check run: read from the compiled model's "ZoneQuery" sections, decided after the
// properties, their verdicts numbered on after the properties' ones ("OK,Property
// No.K-TRUE" with K = properties + position), listed in the echo and appended to the
// check file. A model without queries gets no byte more in either file.

#include <string>
#include <vector>

#include "check/ZoneCheckRun.h"
#include "model/System.h"
#include "zones/ZoneQuery.h"

namespace tempa {

class CZoneQueryRun {
  public:
    // Reads the queries of the compiled model file modelPath.
    explicit CZoneQueryRun(const std::string& modelPath);

    bool Empty() const { return m_queries.empty(); }
    const std::vector<zones::SZoneQuery>& Queries() const { return m_queries; }

    // Decides every query on system (its properties are not used) and appends one
    // verdict per query to result.verdicts (queryType set; a trace for every witness and
    // counterexample built), adding the searches' states and time to result.stats.
    // Each search has the run's state and time limits. A query that cannot be decided
    // stays undecided; its reason is shown in a box ("Property No.K: <reason>").
    void Decide(const CSystem& system, const SZoneRunOptions& options,
                SZoneRunResult& result) const;
    // Adds section "ZoneQuery" to the echo file: "Count", "Type%d", "Text%d". Returns the
    // flush's result.
    bool WriteEcho(const std::string& echoPath) const;
    // Adds to section "Property" of the check file "ZoneQueryNum" and, numbered after the
    // properties, "PropType%d" (the query type) and "PropResult%d" ("TRUE" / "FALSE";
    // an undecided query "FALSE", as a stopped run's). Returns the flush's result.
    bool WriteCheck(const std::string& checkPath, size_t properties,
                    const SZoneRunResult& result) const;

  private:
    std::vector<zones::SZoneQuery> m_queries;
};

}  // namespace tempa
