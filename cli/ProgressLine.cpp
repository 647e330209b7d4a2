/*
 * Keeps one terminal line redrawn in place: each drawing returns to column one and clears what a
 * longer earlier text left, while m_shown lets Erase do nothing when no line stands.
 */
#include "cli/ProgressLine.h"

namespace tempa {

void CProgressLine::Show(const SGenerationProgress& progress, const char* label) {
    if (!m_enabled) return;
    if (m_drawnOnce && progress.elapsedMs - m_lastMs < kRefreshMs) return;
    m_drawnOnce = true;
    m_lastMs = progress.elapsedMs;
    const double seconds = progress.elapsedMs / 1000.0;
    // At zero elapsed time the rate is 0, avoiding a division by zero.
    const double rate = seconds > 0 ? progress.stored / seconds : 0.0;
    std::fprintf(m_out, "\r%s: %d nodes stored, %d waiting, %.0f nodes/s, %.1f s\033[K", label,
                 progress.stored, progress.waiting, rate, seconds);
    std::fflush(m_out);
    m_shown = true;
}

void CProgressLine::Erase() {
    if (!m_shown) return;
    std::fputs("\r\033[K", m_out);
    std::fflush(m_out);
    m_shown = false;
}

}  // namespace tempa
