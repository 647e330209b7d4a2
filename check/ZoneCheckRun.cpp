#include "check/ZoneCheckRun.h"

// Placeholder until the zone engine lands: every run is refused.

namespace tempa {

struct CZoneCheckRun::SImpl {};

SZoneRunResult DecideOnZoneGraph(const CSystem& system, const SZoneRunOptions&) {
    SZoneRunResult result;
    result.modelOpened = true;
    result.modelInvalid = system.invalid;
    result.outcome = EZoneOutcome::Refused;
    result.refusal = "The zone engine is not built yet.";
    return result;
}

CZoneCheckRun::CZoneCheckRun() : m_impl(std::make_unique<SImpl>()) {}
CZoneCheckRun::~CZoneCheckRun() = default;

SZoneRunResult CZoneCheckRun::RunCheck(const std::string&, const SZoneRunOptions&) {
    SZoneRunResult result;
    result.outcome = EZoneOutcome::Refused;
    result.refusal = "The zone engine is not built yet.";
    return result;
}

SZoneRunResult CZoneCheckRun::RunCheckProperties(const std::string& path,
                                                 const SZoneRunOptions& options) {
    return RunCheck(path, options);
}

bool CZoneCheckRun::HasGraph() const {
    return false;
}

}  // namespace tempa
