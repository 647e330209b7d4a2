#pragma once
// The progress line of a long generation on a terminal: one line on stderr, redrawn in
// place, erased before any other output and at the end.

#include <cstdint>
#include <cstdio>

#include "engine/StateSpace.h"

namespace tempa {

class CProgressLine {
  public:
    // enabled: whether anything is drawn (only when the stream is a terminal).
    CProgressLine(std::FILE* out, bool enabled) : m_out(out), m_enabled(enabled) {}
    ~CProgressLine() { Erase(); }
    CProgressLine(const CProgressLine&) = delete;
    CProgressLine& operator=(const CProgressLine&) = delete;

    bool Enabled() const { return m_enabled; }
    // Draws "<label>: " with nodes stored, waiting, nodes per second and elapsed time, at
    // most once per 100 ms of generation time; label "generating" unless given.
    void Show(const SGenerationProgress& progress, const char* label = "generating");
    // Removes the line if it is shown.
    void Erase();

  private:
    static constexpr uint32_t kRefreshMs = 100;

    std::FILE* m_out;
    bool m_enabled;
    bool m_shown = false;
    bool m_drawnOnce = false;
    uint32_t m_lastMs = 0;
};

}  // namespace tempa
