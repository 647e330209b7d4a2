#include "check/CheckRun.h"

namespace tempa {

std::string CompiledModelPath(const std::string& documentPath) {
    size_t dot = documentPath.rfind('.');
    std::string base = dot == std::string::npos ? std::string() : documentPath.substr(0, dot);
    return base + ".obj";
}

}  // namespace tempa
