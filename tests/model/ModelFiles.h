#pragma once
// Small compiled model files for the model tests: written into a scratch folder and read.

#include <string>

#include "model/System.h"
#include "support/TestSupport.h"

namespace tempa::test {

// Writes text as dir/name and reads it with ImportSystem and ReadProperties.
inline CSystem LoadModel(const CTempDir& dir, const std::string& text,
                         const std::string& name = "m.obj") {
    const std::string path = dir.File(name);
    WriteFile(path, text);
    CSystem system;
    system.ImportSystem(path);
    system.ReadProperties(path);
    return system;
}

}  // namespace tempa::test
