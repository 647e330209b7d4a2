#pragma once
// The interface of a model front end: it reads one model source into a CNetwork (see
// compilers/core/Network.h for what it must fill) and reports what it cannot compile into a
// CDiagnostics, naming the rejected construct at its position.

#include <memory>
#include <string>
#include <string_view>

#include "compilers/core/Diagnostics.h"
#include "compilers/core/Network.h"

namespace tempa::compiler {

class CFrontEnd {
  public:
    virtual ~CFrontEnd() = default;
    // Parses text, the contents of the file path, into network (which starts empty) and
    // adds every problem to diags with path as its file. Returns false when it reported
    // an error; the network is then incomplete and must not be written.
    virtual bool Read(const std::string& path, std::string_view text, CNetwork& network,
                      CDiagnostics& diags) = 0;
};

// The front end for a model source, chosen by the extension of path (".txt" and ".tck":
// TChecker text), or nullptr when no front end reads that kind of file.
std::unique_ptr<CFrontEnd> FrontEndFor(const std::string& path);

}  // namespace tempa::compiler
