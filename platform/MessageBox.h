#pragma once
// The two modal boxes through which the engine, the readers and the check run talk to
// the user. Callers only use InformationBox and QuestionBox; what shows them is a
// replaceable process-wide handler (console, recording for tests, Qt in the workbench).

#include <cstdint>
#include <string>

namespace tempa {

enum class EAnswer { Yes, No };

class CMessageBoxHandler {
  public:
    virtual ~CMessageBoxHandler() = default;
    // Shows text with one OK button; returns when the user has closed it.
    virtual void Information(const std::string& text) = 0;
    // Asks text with Yes and No; questionIcon asks for the question icon.
    virtual EAnswer Question(const std::string& text, bool questionIcon) = 0;
};

// Shows an information box through the installed handler.
void InformationBox(const std::string& text);
// Asks a Yes/No question through the installed handler.
EAnswer QuestionBox(const std::string& text, bool questionIcon = false);

// Milliseconds spent in the boxes so far (waiting for the user), over the process.
uint32_t BoxWaitMs();

// Installs handler (nullptr restores the default console handler, which answers No)
// and returns the one installed before. The handler is not owned.
CMessageBoxHandler* SetMessageBoxHandler(CMessageBoxHandler* handler);
CMessageBoxHandler* CurrentMessageBoxHandler();

}  // namespace tempa
