#include "model/State.h"

#include "model/GlobalCounters.h"

namespace tempa {

CState::CState() { Bump(gc::ns0_State); }

void CState::Clear() {
    locations.clear();
    values.clear();
    clockValues.clear();
    priorities.clear();
}

}  // namespace tempa
