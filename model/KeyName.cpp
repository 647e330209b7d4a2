/*
 * Formats one name in a fixed 256-byte buffer; a formatting error yields an empty string.
 */
#include "model/KeyName.h"

#include <cstdarg>
#include <cstdio>

namespace tempa {

std::string KeyName(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return std::string();
    // vsnprintf returns the untruncated length, so a result of 300 must be reduced to the 255
    // bytes stored.
    const size_t len =
        static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1;
    return std::string(buffer, len);
}

}  // namespace tempa
