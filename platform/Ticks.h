#pragma once
// Millisecond tick counter for the profiling timers.
//
// The engine times every operation, most of which take well under a microsecond, so a
// clock read per timer entry and exit would cost more than the operations themselves.
// The timers therefore read a cached tick (TimerTicks) that is refreshed from the
// monotonic coarse clock every kTimerRefreshCalls reads, and at every point where a long
// wait without timed operations may just have ended: each exact read (TickCount, which
// Generate uses for GenTime), each message box and each profile-file flush call
// RefreshTicks. Between two refreshes lie at most kTimerRefreshCalls timer reads of
// operations that each take microseconds at most, so a timer is off by far less than
// the coarse clock's own resolution (a few milliseconds).

#include <cstdint>

namespace tempa {

// Milliseconds of a monotonic clock, truncated to 32 bits, read now; also refreshes the
// timers' cached tick. Differences of two readings are taken in unsigned 32-bit
// arithmetic, so they stay right across a wrap.
uint32_t TickCount();

// Refreshes the timers' cached tick from the clock.
void RefreshTicks();

inline constexpr uint32_t kTimerRefreshCalls = 64;

namespace ticks_detail {
extern constinit thread_local uint32_t t_tick;
extern constinit thread_local uint32_t t_reads;
uint32_t RefreshedTick();
}  // namespace ticks_detail

// The timers' tick: the cached value, refreshed from the clock every kTimerRefreshCalls
// reads. Same unit and wrap rules as TickCount.
inline uint32_t TimerTicks() {
    if (++ticks_detail::t_reads >= kTimerRefreshCalls) return ticks_detail::RefreshedTick();
    return ticks_detail::t_tick;
}

// Adds the milliseconds (TimerTicks) between its construction and its destruction to a
// timer. Cancel() makes an exit add nothing (the exits that the counters' tables exempt).
class CScopedTimer {
  public:
    explicit CScopedTimer(uint32_t& timer) : m_timer(&timer), m_start(TimerTicks()) {}
    ~CScopedTimer() {
        if (m_timer) *m_timer += TimerTicks() - m_start;
    }
    CScopedTimer(const CScopedTimer&) = delete;
    CScopedTimer& operator=(const CScopedTimer&) = delete;
    void Cancel() { m_timer = nullptr; }

  private:
    uint32_t* m_timer;
    uint32_t m_start;
};

}  // namespace tempa
