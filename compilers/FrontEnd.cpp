/*
 * Picks a model reader from the path's extension alone, ignoring case, without looking at the
 * file's contents.
 */
#include "compilers/core/FrontEnd.h"

#include <algorithm>
#include <cctype>

#include "compilers/tck/TcheckerReader.h"
#include "compilers/xml/FrontEnd.h"

namespace tempa::compiler {

std::unique_ptr<CFrontEnd> FrontEndFor(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    // In "runs.v2/model" the last dot precedes the slash, so it belongs to a directory and the
    // result is null.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
    std::string ext = path.substr(dot);
    // tolower is undefined for negative char values, hence the unsigned parameter.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".txt" || ext == ".tck") return std::make_unique<CTcheckerReader>();
    if (ext == ".xml") return std::make_unique<xml::CFrontEnd>();
    return nullptr;
}

}  // namespace tempa::compiler
