#pragma once
// Relation codes shared by constraints, property atoms and the echo file.

#include <cstdint>

namespace tempa {

enum : int {
    kRelEqual = 1,
    kRelLess = 2,
    kRelLessEqual = 3,
    kRelGreater = 4,
    kRelGreaterEqual = 5,
    kRelNotEqual = 6,
};

// 1 when (left rel right) holds, 0 when it does not; outsideValue for a code outside 1..6.
inline int Compare(int64_t left, int rel, int64_t right, int outsideValue) {
    switch (rel) {
        case kRelEqual:
            return left == right;
        case kRelLess:
            return left < right;
        case kRelLessEqual:
            return left <= right;
        case kRelGreater:
            return left > right;
        case kRelGreaterEqual:
            return left >= right;
        case kRelNotEqual:
            return left != right;
        default:
            return outsideValue;
    }
}

// The echo text of a code, double quotes included ("\"==\"" ...); nullptr outside 1..6.
const char* RelationText(int rel);

}  // namespace tempa
