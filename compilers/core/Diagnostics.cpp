/*
 * Collects diagnostics in the order reported, with the message text already filled in by Report,
 * and writes them out later through Format and Print.
 */
#include "compilers/core/Diagnostics.h"

#include <ostream>

namespace tempa::compiler {

void CDiagnostics::Report(ESeverity kind, const std::string& file, CSourcePos pos, EMessage id,
                          std::vector<std::string> args) {
    CDiagnostic d;
    d.file = file;
    d.line = pos.line > 0 ? pos.line : 1;
    d.column = pos.column > 0 ? pos.column : 1;
    d.kind = kind;
    d.id = id;
    // The text has to be built before args is moved into the diagnostic on the next line.
    d.message = FormatText(MessageText(id), args);
    d.args = std::move(args);
    if (kind == ESeverity::Error) ++m_errors;
    m_items.push_back(std::move(d));
}

std::string CDiagnostics::Format(const CDiagnostic& d) {
    return d.file + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) +
           (d.kind == ESeverity::Error ? ": error: " : ": warning: ") + d.message;
}

void CDiagnostics::Print(std::ostream& out) const {
    for (const CDiagnostic& d : m_items) out << Format(d) << '\n';
}

namespace {

template <typename Args>
std::string FillTemplate(std::string_view text, const Args& args) {
    std::string out;
    auto arg = args.begin();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's') {
            // Arguments are used up in order, and their own text is not searched for placeholders.
            // With the single argument x, "%s: %s" becomes "x: "; surplus arguments are ignored,
            // and a % without a following s is kept.
            if (arg != args.end()) out += *arg++;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::string FormatText(std::string_view text, std::initializer_list<std::string_view> args) {
    return FillTemplate(text, args);
}

std::string FormatText(std::string_view text, const std::vector<std::string>& args) {
    return FillTemplate(text, args);
}

}  // namespace tempa::compiler
