#pragma once
// Message boxes for the console: every text goes to stderr, questions get a preset answer.

#include <cstdio>

#include "platform/MessageBox.h"

namespace tempa {

class CConsoleMessageBox : public CMessageBoxHandler {
  public:
    explicit CConsoleMessageBox(EAnswer answer = EAnswer::No, std::FILE* out = stderr)
        : m_answer(answer), m_out(out) {}
    // Prints text (a line feed is added unless it ends with one).
    void Information(const std::string& text) override;
    // Prints text and the preset answer; returns the preset answer.
    EAnswer Question(const std::string& text, bool questionIcon) override;
    void SetAnswer(EAnswer answer) { m_answer = answer; }

  private:
    EAnswer m_answer;
    std::FILE* m_out;
};

}  // namespace tempa
