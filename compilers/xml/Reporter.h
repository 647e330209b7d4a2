#pragma once
// Reports the XML front end's diagnostics into a CDiagnostics, with the source file as
// their file, the message ids of compilers/core/Messages.h and the words of Messages.h. A template
// is compiled once per process, so the same problem would come once per process: the reporter keeps
// each (position, text) only once.

#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "compilers/core/Diagnostics.h"
#include "compilers/xml/Messages.h"

namespace tempa::compiler::xml {

class CReporter {
  public:
    // Reports into diags (which must outlive the reporter) with path as the file.
    CReporter(const std::string& path, CDiagnostics& diags) : m_path(path), m_diags(diags) {}

    // Adds message m, its "%s" filled from args, at pos, unless the same text was
    // already reported at pos.
    void Error(CSourcePos pos, EMessage m, std::initializer_list<std::string_view> args = {});
    void Warning(CSourcePos pos, EMessage m, std::initializer_list<std::string_view> args = {});
    // "<construct> are not supported", with the name of what uses it when given.
    void Unsupported(CSourcePos pos, EConstruct c, std::string_view what = {});

    bool HasErrors() const { return m_diags.HasErrors(); }
    const std::string& path() const { return m_path; }

  private:
    void Add(ESeverity kind, CSourcePos pos, EMessage m,
             std::initializer_list<std::string_view> args);

    std::string m_path;
    CDiagnostics& m_diags;
    std::set<std::tuple<int, int, std::string>> m_seen;
};

}  // namespace tempa::compiler::xml
