#include "compilers/xml/Reporter.h"

namespace tempa::compiler::xml {

void CReporter::Error(CSourcePos pos, EMessage m, std::initializer_list<std::string_view> args) {
    Add(ESeverity::Error, pos, FormatText(MessageText(m), args));
}

void CReporter::Warning(CSourcePos pos, EMessage m, std::initializer_list<std::string_view> args) {
    Add(ESeverity::Warning, pos, FormatText(MessageText(m), args));
}

void CReporter::Unsupported(CSourcePos pos, EConstruct c, std::string_view what) {
    if (what.empty())
        Error(pos, EMessage::Unsupported, {ConstructName(c)});
    else
        Error(pos, EMessage::UnsupportedNamed, {ConstructName(c), what});
}

void CReporter::Add(ESeverity kind, CSourcePos pos, std::string text) {
    if (!m_seen.emplace(pos.line, pos.column, text).second) return;
    m_diags.Report(kind, m_path, pos, std::move(text));
}

}  // namespace tempa::compiler::xml
