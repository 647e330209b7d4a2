#pragma once
// Seeded random closed networks for the oracle tests, as compiled model files: 2-3
// processes of 2-3 locations with 1-3 jumps each, 1-3 clocks (each local to one process,
// compared with constants 0-3 by ==, <=, >=), up to two bounded integers (guarded
// increments and decrements, constants, now and then a value above the bound), binary and
// broadcast channels (at most one broadcast receiver per process and channel, as the
// compilers allow; now and then a binary jump that both sends and receives, and an integer
// guard over two variables), upper-bound invariants (0 among them), resets to 0 or 1, and three
// properties of type 0 or 1 over a target, a conjunction of location, integer and clock
// atoms whose states are closed (E<> target or target, A[] not target). A clock is
// active in every location of its process, or (in about a third of the models) only where
// it is read there or later, as the compiler's clock reduction makes it; clocks that
// properties compare stay active. The same seed gives the same file on every platform.
//
// Also the small helpers the oracle tests use to turn texts into CSystem values.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/System.h"

namespace tempa::test {

// The sizes a model is drawn from (each range inclusive); the defaults are those above.
struct SClosedModelShape {
    std::pair<int, int> processes{2, 3};
    std::pair<int, int> locations{2, 3};  // per process
    std::pair<int, int> jumps{1, 3};      // per location
    std::pair<int, int> clocks{1, 3};
    int largestConstant = 3;  // each clock is compared with 0 .. its own limit of 1..this
};

class CRandomClosedModel {
  public:
    explicit CRandomClosedModel(uint64_t seed, const SClosedModelShape& shape = {});

    // The text of the compiled model file, properties included.
    const std::string& ObjText() const { return m_text; }

  private:
    std::string m_text;
};

// Reads the compiled model file path into system (ImportSystem, then ReadProperties),
// with the reader's message boxes recorded into messages (when given) instead of shown.
void ReadCompiledModel(const std::string& path, CSystem& system,
                       std::vector<std::string>* messages = nullptr);

// Writes text as folder/name.obj and reads it as above; returns the path.
std::string ReadObjText(const std::string& folder, const std::string& name, const std::string& text,
                        CSystem& system, std::vector<std::string>* messages = nullptr);

// Compiles a TChecker-text model (folder/name.txt) with its properties (folder/name.pro)
// by the built model compiler and reads the result as above. Returns "" on success, else
// what went wrong (the compiler's output).
std::string CompileTchecker(const std::string& folder, const std::string& name,
                            const std::string& model, const std::string& properties,
                            CSystem& system);

}  // namespace tempa::test
