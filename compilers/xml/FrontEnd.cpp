#include "compilers/xml/FrontEnd.h"

#include "compilers/xml/Document.h"
#include "compilers/xml/Elaborator.h"
#include "compilers/xml/Reporter.h"

namespace tempa::compiler::xml {

bool CFrontEnd::Read(const std::string& path, std::string_view text, CNetwork& network,
                     CDiagnostics& diags) {
    network.sourcePath = path;
    CReporter reporter(path, diags);
    CModelSyntax model;
    if (!CDocument::Read(text, reporter, model)) return false;
    // Elaborate even after errors in the texts, so that one run reports every
    // rejected construct.
    return CElaborator(network, reporter).Run(model) && !diags.HasErrors();
}

}  // namespace tempa::compiler::xml
