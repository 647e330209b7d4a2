/*
 * Sends verdict texts and other texts to separate streams while the object is installed as the
 * message-box handler. The constructor keeps the handler it replaced, and each box first clears
 * the progress line so that the two do not mix.
 */
#include "cli/CliMessageBox.h"

#include "check/PropertyChecker.h"

namespace tempa {

namespace {
void PrintLine(std::FILE* stream, const std::string& text) {
    std::fputs(text.c_str(), stream);
    if (text.empty() || text.back() != '\n') std::fputc('\n', stream);
    std::fflush(stream);
}
}  // namespace

CCliMessageBox::CCliMessageBox(EAnswer answer, bool quiet, CProgressLine* progress, std::FILE* out,
                               std::FILE* err)
    : m_answer(answer),
      m_quiet(quiet),
      m_progress(progress),
      m_out(out),
      m_err(err),
      m_previous(SetMessageBoxHandler(this)) {}

CCliMessageBox::~CCliMessageBox() {
    // Puts back the handler found at construction, so nested objects must be destroyed in reverse
    // order.
    SetMessageBoxHandler(m_previous);
}

void CCliMessageBox::Information(const std::string& text) {
    if (m_progress) m_progress->Erase();
    const bool verdict = text.rfind(kVerdictPrefix, 0) == 0;
    PrintLine(verdict ? m_out : m_err, text);
}

EAnswer CCliMessageBox::Question(const std::string& text, bool) {
    if (m_progress) m_progress->Erase();
    if (!m_quiet) PrintLine(m_err, text + (m_answer == EAnswer::Yes ? " Yes" : " No"));
    return m_answer;
}

}  // namespace tempa
