/*
 * Formats message codes and their arguments into text and passes each diagnostic on with the path.
 * Errors, warnings and unsupported constructs all end in Add, which drops repeats.
 */
#include "compilers/xml/XmlReporter.h"

namespace tempa::compiler {

void CXmlReporter::Error(CSourcePos pos, EXmlMessage m,
                         std::initializer_list<std::string_view> args) {
    Add(ESeverity::Error, pos, FormatText(XmlMessageText(m), args));
}

void CXmlReporter::Warning(CSourcePos pos, EXmlMessage m,
                           std::initializer_list<std::string_view> args) {
    Add(ESeverity::Warning, pos, FormatText(XmlMessageText(m), args));
}

void CXmlReporter::Unsupported(CSourcePos pos, EXmlConstruct c, std::string_view what) {
    if (what.empty())
        Error(pos, EXmlMessage::Unsupported, {XmlConstructName(c)});
    else
        Error(pos, EXmlMessage::UnsupportedNamed, {XmlConstructName(c), what});
}

void CXmlReporter::Add(ESeverity kind, CSourcePos pos, std::string text) {
    // The severity is not part of the key, so a warning repeating the position and text of an
    // earlier error is dropped too.
    if (!m_seen.emplace(pos.line, pos.column, text).second) return;
    m_diags.Report(kind, m_path, pos, std::move(text));
}

}  // namespace tempa::compiler
