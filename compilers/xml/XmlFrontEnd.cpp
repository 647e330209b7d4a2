#include "compilers/xml/XmlFrontEnd.h"

#include "compilers/xml/XmlDocument.h"
#include "compilers/xml/XmlElaborator.h"
#include "compilers/xml/XmlReporter.h"

namespace tempa::compiler {

bool CXmlFrontEnd::Read(const std::string& path, std::string_view text, CNetwork& network,
                        CDiagnostics& diags) {
    network.sourcePath = path;
    CXmlReporter reporter(path, diags);
    CXmlModelSyntax model;
    if (!CXmlDocument::Read(text, reporter, model)) return false;
    // Elaborate even after errors in the texts, so that one run reports every
    // rejected construct.
    return CXmlElaborator(network, reporter).Run(model) && !diags.HasErrors();
}

}  // namespace tempa::compiler
