#pragma once
// Message boxes for the benchmarks: while it lives, every information box is dropped and
// every question answered No, so that nothing prints into the figures and no run waits.

#include <string>

#include "platform/MessageBox.h"

namespace tempa {

class CSilentBoxes : public CMessageBoxHandler {
  public:
    CSilentBoxes() : m_previous(SetMessageBoxHandler(this)) {}
    ~CSilentBoxes() override { SetMessageBoxHandler(m_previous); }
    CSilentBoxes(const CSilentBoxes&) = delete;
    CSilentBoxes& operator=(const CSilentBoxes&) = delete;

    void Information(const std::string&) override {}
    EAnswer Question(const std::string&, bool) override { return EAnswer::No; }

  private:
    CMessageBoxHandler* m_previous;
};

}  // namespace tempa
