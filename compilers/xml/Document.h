#pragma once
// Reads the document structure of an XML model with the XML library: root "nta",
// global "declaration", "template" (name, parameter, declaration, location with id,
// name, invariant label, urgent and committed marks, init, transition with source,
// target and guard, synchronisation and assignment labels), "instantiation" and
// "system". A location may also carry a label of kind "labels", this project's own: a
// comma-separated list of names that properties may use for the location, as the
// TChecker format's "labels:" attribute gives them. The texts are handed to CParser
// with their source offsets, so that every diagnostic names its line and column in the
// file.

#include <string>
#include <string_view>
#include <vector>

#include "compilers/xml/Reporter.h"
#include "compilers/xml/Syntax.h"

namespace tempa::compiler::xml {

class CDocument {
  public:
    // Parses text into out; reports every problem of the document and of its texts.
    // Returns false when the text is not a well-formed document with root "nta" (out
    // is then unusable); true otherwise, even when texts had errors.
    static bool Read(std::string_view text, CReporter& reporter, CModelSyntax& out);

    // One query of the document's "queries" block: its formula with every run of
    // white space made one space, and the position of its "formula" element.
    struct SQuery {
        CSourcePos pos;
        std::string formula;
    };
    // The non-empty formulas of the "queries" block of text, in document order. Returns
    // false (out empty) when text is not a well-formed document with root "nta".
    static bool Queries(std::string_view text, std::vector<SQuery>& out);
};

}  // namespace tempa::compiler::xml
