#include "compilers/core/CompiledProperty.h"

namespace tempa::compiler {

bool CPropAtom::IsComplementOf(const CPropAtom& other) const {
    CPropAtom flipped = other;
    flipped.negated = !flipped.negated;
    return *this == flipped;
}

int PropertyRelCode(ERel rel) {
    // Indexed by the relation code 1..6; the reader maps R 1..6 to 1, 4, 5, 2, 3, 6.
    static const int kCodes[] = {0, 1, 4, 5, 2, 3, 6};
    const int r = static_cast<int>(rel);
    return r >= 1 && r <= 6 ? kCodes[r] : 0;
}

}  // namespace tempa::compiler
