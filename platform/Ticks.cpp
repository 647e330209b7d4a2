#include "platform/Ticks.h"

#include <time.h>

namespace tempa {

namespace ticks_detail {

constinit thread_local uint32_t t_tick = 0;
// Starts at the refresh point, so that the first timer read of a thread reads the clock.
constinit thread_local uint32_t t_reads = kTimerRefreshCalls;

namespace {
// The coarse clock is read from the kernel's shared page without a system call; its
// resolution (one scheduler tick) is finer than what a millisecond timer needs.
uint32_t ReadClock() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    const uint64_t ms =
        static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}
}  // namespace

uint32_t RefreshedTick() {
    t_reads = 0;
    t_tick = ReadClock();
    return t_tick;
}

}  // namespace ticks_detail

uint32_t TickCount() {
    return ticks_detail::RefreshedTick();
}

void RefreshTicks() {
    ticks_detail::RefreshedTick();
}

}  // namespace tempa
