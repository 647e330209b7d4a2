#pragma once
// The message boxes of tempa-check: verdict boxes become lines on stdout, every other
// information box a line on stderr, and the question is answered from the command line.

#include <cstdio>

#include "cli/ProgressLine.h"
#include "platform/MessageBox.h"

namespace tempa {

class CCliMessageBox : public CMessageBoxHandler {
  public:
    // Installs itself as the message-box handler while it lives. answer is given to every
    // question; quiet leaves the question out of stderr. progress (may be null) is erased
    // before anything is printed.
    CCliMessageBox(EAnswer answer, bool quiet, CProgressLine* progress, std::FILE* out,
                   std::FILE* err);
    ~CCliMessageBox() override;
    CCliMessageBox(const CCliMessageBox&) = delete;
    CCliMessageBox& operator=(const CCliMessageBox&) = delete;

    // A verdict ("OK,Property No.") goes to out, anything else to err; one line each
    // (a line feed is added unless the text ends with one).
    void Information(const std::string& text) override;
    // Prints the question and the answer to err unless quiet; returns the answer.
    EAnswer Question(const std::string& text, bool questionIcon) override;

  private:
    EAnswer m_answer;
    bool m_quiet;
    CProgressLine* m_progress;
    std::FILE* m_out;
    std::FILE* m_err;
    CMessageBoxHandler* m_previous;
};

}  // namespace tempa
