#pragma once
// Helpers of the workbench's Qt tests: a main window without a user's settings, command
// states read from the actions, and a scripted file dialog.

#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <vector>

#include "workbench/FileDialogs.h"
#include "workbench/MainFrame.h"
#include "workbench/SavePrompt.h"

namespace tempa::test {

// Settings go to an INI file in a temporary folder of this test process's own, and start
// empty. Call once in initTestCase.
void UseTestSettings();

// A created and shown main window with no editor window.
std::unique_ptr<CMainFrame> MakeFrame();

// Whether the actions of id are enabled (checked); fails the test when they disagree.
bool Enabled(const CMainFrame& frame, int id);
bool Checked(const CMainFrame& frame, int id);

// Answers the file dialogs from a script (paths; "" cancels; cancel when used up) and
// keeps every request. Restores the real dialogs when destroyed.
class CDialogScript {
  public:
    CDialogScript();
    ~CDialogScript();
    CDialogScript(const CDialogScript&) = delete;
    CDialogScript& operator=(const CDialogScript&) = delete;

    std::deque<QString> answers;
    std::vector<SFileDialogRequest> requests;

  private:
    FileDialogFunction m_previous;
};

// Answers the save prompt from a script (Cancel when used up) and keeps the document
// titles it was asked about. Restores the real prompt when destroyed.
class CSavePromptScript {
  public:
    CSavePromptScript();
    ~CSavePromptScript();
    CSavePromptScript(const CSavePromptScript&) = delete;
    CSavePromptScript& operator=(const CSavePromptScript&) = delete;

    std::deque<ESaveAnswer> answers;
    QStringList titles;

  private:
    SavePromptFunction m_previous;
};

}  // namespace tempa::test
