#pragma once
// Message boxes for tests: installs itself while it lives, keeps every text and answers
// questions from a script (No once the script is used up).

#include <deque>
#include <string>
#include <vector>

#include "platform/MessageBox.h"

namespace tempa {

class CRecordingMessageBox : public CMessageBoxHandler {
  public:
    CRecordingMessageBox();
    ~CRecordingMessageBox() override;
    CRecordingMessageBox(const CRecordingMessageBox&) = delete;
    CRecordingMessageBox& operator=(const CRecordingMessageBox&) = delete;

    void Information(const std::string& text) override { infos.push_back(text); }
    EAnswer Question(const std::string& text, bool questionIcon) override;

    std::vector<std::string> infos;      // information texts, in order
    std::vector<std::string> questions;  // question texts, in order
    std::vector<bool> questionIcons;     // parallel to questions
    std::deque<EAnswer> answers;         // scripted answers, taken from the front

  private:
    CMessageBoxHandler* m_previous;
};

}  // namespace tempa
