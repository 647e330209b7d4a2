/*
 * Supplies the arithmetic on linear expressions and relations that brings a comparison into its
 * normal form, and the lookups by name and file numbering of a network. MakeComparison rests on
 * CLinearExpr::Add to merge terms, so a comparison whose variables cancel out ends with no terms
 * and can be decided by ConstantHolds.
 */
#include "compilers/core/Network.h"

#include <algorithm>

namespace tempa::compiler {

ERel Swapped(ERel r) {
    switch (r) {
        case ERel::Lt:
            return ERel::Gt;
        case ERel::Le:
            return ERel::Ge;
        case ERel::Gt:
            return ERel::Lt;
        case ERel::Ge:
            return ERel::Le;
        // Eq and Ne are symmetric and stay as they are.
        default:
            return r;
    }
}

ERel Negated(ERel r) {
    switch (r) {
        case ERel::Eq:
            return ERel::Ne;
        case ERel::Ne:
            return ERel::Eq;
        case ERel::Lt:
            return ERel::Ge;
        case ERel::Le:
            return ERel::Gt;
        case ERel::Gt:
            return ERel::Le;
        case ERel::Ge:
            return ERel::Lt;
    }
    return r;
}

const char* RelText(ERel r) {
    static const char* const kTexts[] = {"==", "<", "<=", ">", ">=", "!="};
    // Codes start at 1 and the table at 0, so its order must follow ERel: Ne, code 6, reads entry
    // 5.
    const int i = static_cast<int>(r) - 1;
    return i >= 0 && i < 6 ? kTexts[i] : "?";
}

void CLinearExpr::Add(const CLinearExpr& other, int64_t factor) {
    constant += other.constant * factor;
    for (const CTerm& t : other.terms) {
        auto it = std::find_if(terms.begin(), terms.end(),
                               [&](const CTerm& mine) { return mine.var == t.var; });
        if (it == terms.end()) {
            if (t.coef * factor != 0) terms.push_back({t.coef * factor, t.var});
        } else {
            it->coef += t.coef * factor;
            // Erasing cancelled terms keeps IsConstant right, as it only tests for an empty list.
            if (it->coef == 0) terms.erase(it);
        }
    }
}

void CLinearExpr::Scale(int64_t factor) {
    constant *= factor;
    for (CTerm& t : terms) t.coef *= factor;
    // Terms with coefficient 0 must not remain, for the same reason as in Add.
    if (factor == 0) terms.clear();
}

// Subtracts right from left: x + 3 <= y + 5 gives x - y - 2, which is stored as x - y <= 2.
CComparison MakeComparison(const CLinearExpr& left, ERel rel, const CLinearExpr& right,
                           CSourcePos pos) {
    CLinearExpr diff = left;
    diff.Add(right, -1);
    CComparison c;
    c.terms = std::move(diff.terms);
    c.rel = rel;
    // The constant changes sides, so its sign flips.
    c.bound = -diff.constant;
    c.pos = pos;
    return c;
}

// For 3 < 5 the bound is 2, and 0 < 2 holds.
bool ConstantHolds(const CComparison& c) {
    const int64_t b = c.bound;
    switch (c.rel) {
        case ERel::Eq:
            return 0 == b;
        case ERel::Lt:
            return 0 < b;
        case ERel::Le:
            return 0 <= b;
        case ERel::Gt:
            return 0 > b;
        case ERel::Ge:
            return 0 >= b;
        case ERel::Ne:
            return 0 != b;
    }
    return false;
}

namespace {
template <class List>
int IndexByName(const List& list, std::string_view name) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name) return static_cast<int>(i);
    return -1;
}
}  // namespace

int CNetProcess::FindLocation(std::string_view n) const {
    return IndexByName(locations, n);
}
int CNetwork::FindVariable(std::string_view n) const {
    return IndexByName(variables, n);
}
int CNetwork::FindConstant(std::string_view n) const {
    return IndexByName(constants, n);
}
int CNetwork::FindRange(std::string_view n) const {
    return IndexByName(ranges, n);
}
int CNetwork::FindChannel(std::string_view n) const {
    return IndexByName(channels, n);
}
int CNetwork::FindProcess(std::string_view n) const {
    return IndexByName(processes, n);
}

std::vector<int> CNetwork::FileIds() const {
    std::vector<int> ids(variables.size(), 0);
    int next = 1;
    // One pass per kind with a shared counter: clock x, integer n, clock y get 2, 1, 3.
    for (EVarKind kind : {EVarKind::Int, EVarKind::Clock})
        for (size_t i = 0; i < variables.size(); ++i)
            if (variables[i].kind == kind) ids[i] = next++;
    return ids;
}

}  // namespace tempa::compiler
