#pragma once
// What the fuzz target bodies share: a message-box handler that answers without showing
// anything and checks that every text is one the system documents.

#include <string>

#include "engine/StateSpace.h"
#include "platform/MessageBox.h"

namespace tempa::fuzz {

// True when text is one of the messages the readers, the engine, the check run and the
// profile store show (verdicts, errors naming the operation or the key, notes, the
// stopped-generation and write-failure reports).
bool IsKnownMessage(const std::string& text);

// Bounds a generation for one fuzz input: at most nodeLimit nodes and about a quarter
// of a second, so that one node's delay line of 10^8 states (constants of 10^8) is
// stopped before it fills the memory.
void BoundGeneration(CStateSpace& space, int nodeLimit);

// Whether a check run of the compiled model at path fits one fuzz input's time: no
// clock ceiling above 100,000 (the property checker walks every delay step of a node,
// and a delay line of 10^8 steps takes minutes). Reads the model silently.
bool CheckFitsFuzzTime(const std::string& path);

// Installs itself while it lives; every information box is counted and must be a known
// message; questions get the preset answer.
class CSilentBoxes : public CMessageBoxHandler {
  public:
    explicit CSilentBoxes(EAnswer answer = EAnswer::No);
    ~CSilentBoxes() override;
    CSilentBoxes(const CSilentBoxes&) = delete;
    CSilentBoxes& operator=(const CSilentBoxes&) = delete;

    void Information(const std::string& text) override;
    EAnswer Question(const std::string& text, bool questionIcon) override;

    long infos = 0;
    long questions = 0;

  private:
    EAnswer m_answer;
    CMessageBoxHandler* m_previous;
};

}  // namespace tempa::fuzz
