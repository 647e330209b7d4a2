#pragma once
// The front end for models in the XML interchange format (".xml"): the document is
// read by CDocument, its declaration and label texts by CParser, and the network
// is built by CElaborator (which documents the names given to processes, local
// variables, channel array elements and unnamed locations, and how urgent locations
// and variable-dependent transitions are compiled).

#include <string>
#include <string_view>

#include "compilers/core/FrontEnd.h"

namespace tempa::compiler::xml {

class CFrontEnd : public compiler::CFrontEnd {
  public:
    // Reads text into network; sets network.sourcePath to path. Every problem goes to
    // diags with path as its file; false when one of them is an error.
    bool Read(const std::string& path, std::string_view text, CNetwork& network,
              CDiagnostics& diags) override;
};

}  // namespace tempa::compiler::xml
