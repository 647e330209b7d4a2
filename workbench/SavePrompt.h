#pragma once
// CSavePrompt: the question asked before a modified document's last window closes,
// "是否保存修改？" with the question icon, naming the document, with Yes, No and Cancel.
// Cancel keeps the window (and with it the application) open. The function that shows
// it can be replaced, so tests answer it without a window.

#include <QString>
#include <functional>

class QWidget;

namespace tempa {

enum class ESaveAnswer { Save, Discard, Cancel };

// Shows the prompt for the document named title; closing the box answers Cancel.
using SavePromptFunction = std::function<ESaveAnswer(QWidget* parent, const QString& title)>;

class CSavePrompt {
  public:
    static ESaveAnswer Ask(QWidget* parent, const QString& title);
    // Replaces the function behind Ask (an empty one restores the Qt box); returns the one
    // before.
    static SavePromptFunction SetPromptFunction(SavePromptFunction function);
};

}  // namespace tempa
