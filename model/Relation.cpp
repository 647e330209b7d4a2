#include "model/Relation.h"

namespace tempa {

namespace {
// Echo texts of the codes 1..6, double quotes included.
constexpr const char* kRelationTexts[] = {"\"==\"", "\"<\"", "\"<=\"", "\">\"", "\">=\"", "\"!=\""};
}  // namespace

const char* RelationText(int rel) {
    if (rel < kRelEqual || rel > kRelNotEqual) return nullptr;
    return kRelationTexts[rel - kRelEqual];
}

}  // namespace tempa
