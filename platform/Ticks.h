#pragma once
// Millisecond tick counter for the profiling timers.

#include <cstdint>

namespace tempa {

// Milliseconds of a steady clock, truncated to 32 bits. Differences of two readings are
// taken in unsigned 32-bit arithmetic, so they stay right across a wrap.
uint32_t TickCount();

// Adds the milliseconds between its construction and its destruction to a timer.
// Cancel() makes an exit add nothing (the exits that the counters' tables exempt).
class CScopedTimer {
public:
    explicit CScopedTimer(uint32_t& timer) : m_timer(&timer), m_start(TickCount()) {}
    ~CScopedTimer() {
        if (m_timer) *m_timer += TickCount() - m_start;
    }
    CScopedTimer(const CScopedTimer&) = delete;
    CScopedTimer& operator=(const CScopedTimer&) = delete;
    void Cancel() { m_timer = nullptr; }

private:
    uint32_t* m_timer;
    uint32_t m_start;
};

}  // namespace tempa
