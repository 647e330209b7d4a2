#pragma once
// The kinds of document (CTEMPA_InterfaceDoc::m_nDocKind): which file a document holds.
// The values are those the workbench has always used.

namespace tempa {

enum EDocKind : int {
    kDocNone = 0,  // a new document without a file
    kDocXml = 1,   // ".xml" model
    kDocTxt = 2,   // ".txt" model (and any other first-save extension)
    kDocObj = 3,   // ".obj" compiled model
    kDocPro = 4,   // ".pro" properties
};

}  // namespace tempa
