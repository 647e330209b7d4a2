/*
 * Empties a model so that the next read starts from nothing, while keeping its properties.
 */
#include "model/System.h"

namespace tempa {

void CSystem::ClearSystem() {
    for (CProcess& process : processes) process.Clear();
    processes.clear();
    variables.clear();
    ProcessNumber = 0;
    ClockNumber = 0;
    PropNum = 0;
    VarNumber = 0;
    invalid = false;
    zoneOnly.Clear();
}

}  // namespace tempa
