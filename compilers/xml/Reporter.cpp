/*
 * Funnels errors, warnings and rejected constructs into Add, which forwards a given text at a
 * given position to m_diags only once.
 */
#include "compilers/xml/Reporter.h"

namespace tempa::compiler::xml {

void CReporter::Error(CSourcePos pos, EMessage m, std::initializer_list<std::string_view> args) {
    Add(ESeverity::Error, pos, m, args);
}

void CReporter::Warning(CSourcePos pos, EMessage m, std::initializer_list<std::string_view> args) {
    Add(ESeverity::Warning, pos, m, args);
}

void CReporter::Unsupported(CSourcePos pos, EConstruct c, std::string_view what) {
    if (what.empty())
        Error(pos, EMessage::Unsupported, {ConstructName(c)});
    else
        Error(pos, EMessage::UnsupportedNamed, {ConstructName(c), what});
}

void CReporter::Add(ESeverity kind, CSourcePos pos, EMessage m,
                    std::initializer_list<std::string_view> args) {
    // The key leaves out severity, so a warning with the same text and position as an earlier
    // error is dropped too; the first one reported wins.
    if (!m_seen.emplace(pos.line, pos.column, FormatText(MessageText(m), args)).second) return;
    m_diags.Report(kind, m_path, pos, m, std::vector<std::string>(args.begin(), args.end()));
}

}  // namespace tempa::compiler::xml
