/*
 * Passes messages and questions to the current handler and adds the time each one takes to a
 * running total. A recording handler installs itself when constructed and restores its predecessor
 * when destroyed, so nested ones must end in reverse order.
 */
#include "platform/MessageBox.h"

#include "platform/ConsoleMessageBox.h"
#include "platform/RecordingMessageBox.h"
#include "platform/Ticks.h"

namespace tempa {

namespace {
CConsoleMessageBox g_console;
// Null stands for the console. SetMessageBoxHandler may return null, and passing that back
// restores the console.
CMessageBoxHandler* g_handler = nullptr;
uint32_t g_waited = 0;
}  // namespace

CMessageBoxHandler* CurrentMessageBoxHandler() {
    return g_handler ? g_handler : &g_console;
}

CMessageBoxHandler* SetMessageBoxHandler(CMessageBoxHandler* handler) {
    CMessageBoxHandler* previous = g_handler;
    g_handler = handler;
    return previous;
}

// A box waits for the user: the timers' cached tick is stale when it returns.
void InformationBox(const std::string& text) {
    const uint32_t start = TickCount();
    CurrentMessageBoxHandler()->Information(text);
    // Unsigned subtraction stays right when the tick count wraps: from 4294967290 to 4 is 10.
    g_waited += TickCount() - start;
}

EAnswer QuestionBox(const std::string& text, bool questionIcon) {
    const uint32_t start = TickCount();
    const EAnswer answer = CurrentMessageBoxHandler()->Question(text, questionIcon);
    g_waited += TickCount() - start;
    return answer;
}

uint32_t BoxWaitMs() {
    return g_waited;
}

void CConsoleMessageBox::Information(const std::string& text) {
    std::fputs(text.c_str(), m_out);
    // The empty test comes first because back() needs at least one character.
    if (text.empty() || text.back() != '\n') std::fputc('\n', m_out);
    std::fflush(m_out);
}

EAnswer CConsoleMessageBox::Question(const std::string& text, bool) {
    std::fprintf(m_out, "%s %s\n", text.c_str(), m_answer == EAnswer::Yes ? "Yes" : "No");
    std::fflush(m_out);
    return m_answer;
}

CRecordingMessageBox::CRecordingMessageBox() : m_previous(SetMessageBoxHandler(this)) {}

CRecordingMessageBox::~CRecordingMessageBox() {
    SetMessageBoxHandler(m_previous);
}

EAnswer CRecordingMessageBox::Question(const std::string& text, bool questionIcon) {
    questions.push_back(text);
    questionIcons.push_back(questionIcon);
    // Prepared answers are used up in order; after the last one the answer is No.
    if (answers.empty()) return EAnswer::No;
    EAnswer a = answers.front();
    answers.pop_front();
    return a;
}

}  // namespace tempa
