#pragma once
// CIndexIterator: reads a container of packed nodes in order through its operator[], which
// decodes a copy. The node store and the waiting queue share it.

#include <cstddef>
#include <iterator>

#include "engine/Node.h"

namespace tempa {

template <class Container>
class CIndexIterator {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = CNode;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = CNode;
    CIndexIterator(const Container* container, size_t i) : m_container(container), m_i(i) {}
    const CNode operator*() const { return (*m_container)[m_i]; }
    CIndexIterator& operator++() {
        ++m_i;
        return *this;
    }
    bool operator==(const CIndexIterator& o) const { return m_i == o.m_i; }
    bool operator!=(const CIndexIterator& o) const { return m_i != o.m_i; }

  private:
    const Container* m_container;
    size_t m_i;
};

}  // namespace tempa
