// The libFuzzer entry of one fuzz program; TEMPA_FUZZ_BODY names its body in
// FuzzTargets.h.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tempa::fuzz::TEMPA_FUZZ_BODY(data, size);
}
