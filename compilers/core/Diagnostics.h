#pragma once
// Diagnostics of the compilers, collected as data (file, position, a message id of
// Messages.h and its arguments): every front end, the analysis and the property compiler
// add to one CDiagnostics; the programs print them on standard output one per line,
// "FILE:LINE:COLUMN: error: MESSAGE" (or "warning:"), which the workbench turns into
// rows of its compile-result list.

#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "compilers/core/Messages.h"
#include "compilers/core/Network.h"

namespace tempa::compiler {

enum class ESeverity { Error, Warning };

struct CDiagnostic {
    std::string file;
    int line = 1;  // 1-based
    int column = 1;
    ESeverity kind = ESeverity::Error;
    EMessage id = EMessage::Count;
    std::vector<std::string> args;  // what fills the "%s" of id's text, in order
    std::string message;            // MessageText(id) filled with args
};

class CDiagnostics {
  public:
    // Appends one diagnostic, message id with its arguments; an unknown position (0) is
    // reported at line or column 1.
    void Report(ESeverity kind, const std::string& file, CSourcePos pos, EMessage id,
                std::vector<std::string> args = {});
    void Error(const std::string& file, CSourcePos pos, EMessage id,
               std::vector<std::string> args = {}) {
        Report(ESeverity::Error, file, pos, id, std::move(args));
    }
    void Warning(const std::string& file, CSourcePos pos, EMessage id,
                 std::vector<std::string> args = {}) {
        Report(ESeverity::Warning, file, pos, id, std::move(args));
    }

    bool HasErrors() const { return m_errors > 0; }
    int ErrorCount() const { return m_errors; }
    const std::vector<CDiagnostic>& Items() const { return m_items; }

    // "FILE:LINE:COLUMN: error: MESSAGE" (or "warning:"), without a line end.
    static std::string Format(const CDiagnostic& d);
    // Every diagnostic, in the order reported, one per line.
    void Print(std::ostream& out) const;

  private:
    std::vector<CDiagnostic> m_items;
    int m_errors = 0;
};

// A message id with its arguments, for a diagnostic that is reported later.
struct CMessage {
    EMessage id = EMessage::Count;
    std::vector<std::string> args;
};

// text with each "%s" replaced by the next of args (missing arguments leave "%s" out).
// Message texts are such templates (Messages.h).
std::string FormatText(std::string_view text, std::initializer_list<std::string_view> args);
std::string FormatText(std::string_view text, const std::vector<std::string>& args);

}  // namespace tempa::compiler
