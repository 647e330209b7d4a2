#pragma once
// Section and key names of the model files are built from printf formats holding only
// decimal numbers ("Jump%d", "K%d-%d-%d"); KeyName formats one.

#include <string>

namespace tempa {

// The name that format gives with its arguments (each a %d int, or %s for the few
// texts that name a section). Names longer than 255 bytes are cut there.
std::string KeyName(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tempa
