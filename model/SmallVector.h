#pragma once
// CSmallVector: a vector of trivially copyable elements that keeps up to N of them inside
// the object and moves to a heap block only beyond that. A state's arrays hold a handful of
// entries each, and every stored node and every successor copies them: with the elements
// inline, a copy is a memcpy instead of an allocation per array. Behaves like std::vector
// for the operations it offers (element order, value-initialised growth, value semantics).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <type_traits>
#include <vector>

namespace tempa {

template <typename T, uint32_t N>
class CSmallVector {
    static_assert(std::is_trivially_copyable_v<T>, "elements are copied as bytes");
    static_assert(N > 0, "at least one element inline");

  public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;

    // Empty, inline. The inline room starts zeroed so that whole-room copies read no
    // indeterminate bytes.
    CSmallVector() noexcept : m_inline{} {}
    // count copies of value (value-initialised elements without one).
    explicit CSmallVector(size_t count, const T& value = T()) : m_inline{} { assign(count, value); }
    CSmallVector(std::initializer_list<T> init) : m_inline{} { assign(init.begin(), init.end()); }
    template <typename It, typename = typename std::iterator_traits<It>::iterator_category>
    CSmallVector(It first, It last) : m_inline{} {
        assign(first, last);
    }
    // A copy holds exactly other's elements; beyond N its heap block fits them.
    CSmallVector(const CSmallVector& other) : m_inline{} { CopyFrom(other); }
    // Takes other's heap block, or copies its inline elements; other is left empty.
    CSmallVector(CSmallVector&& other) noexcept : m_inline{} { StealFrom(other); }
    ~CSmallVector() { Release(); }

    CSmallVector& operator=(const CSmallVector& other) {
        if (this != &other) CopyFrom(other);
        return *this;
    }
    CSmallVector& operator=(CSmallVector&& other) noexcept {
        if (this != &other) {
            Release();
            StealFrom(other);
        }
        return *this;
    }
    CSmallVector& operator=(std::initializer_list<T> init) {
        assign(init.begin(), init.end());
        return *this;
    }

    // ---- Size and capacity ----
    size_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    size_t capacity() const noexcept { return m_capacity; }
    // True while the elements live inside the object (for tests).
    bool IsInline() const noexcept { return m_capacity == N; }
    // Capacity at least n; elements kept.
    void reserve(size_t n) {
        if (n > m_capacity) Grow(n);
    }
    // Size n; new elements are value (or copies of value).
    void resize(size_t n) { resize(n, T()); }
    void resize(size_t n, const T& value) {
        if (n > m_capacity) Grow(std::max(n, Doubled()));
        T* d = data();
        for (size_t i = m_size; i < n; ++i) d[i] = value;
        m_size = static_cast<uint32_t>(n);
    }
    // Size 0; capacity and storage kept.
    void clear() noexcept { m_size = 0; }

    // ---- Elements ----
    T* data() noexcept { return IsInline() ? m_inline : m_heap; }
    const T* data() const noexcept { return IsInline() ? m_inline : m_heap; }
    T& operator[](size_t i) noexcept { return data()[i]; }
    const T& operator[](size_t i) const noexcept { return data()[i]; }
    T& front() noexcept { return data()[0]; }
    const T& front() const noexcept { return data()[0]; }
    T& back() noexcept { return data()[m_size - 1]; }
    const T& back() const noexcept { return data()[m_size - 1]; }
    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + m_size; }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + m_size; }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }

    // ---- Changes ----
    void push_back(const T& value) {
        // value may be an element of this vector: copy it before growing.
        const T v = value;
        if (m_size == m_capacity) Grow(Doubled());
        data()[m_size++] = v;
    }
    void pop_back() noexcept { --m_size; }
    // count copies of value.
    void assign(size_t count, const T& value) {
        const T v = value;
        m_size = 0;
        resize(count, v);
    }
    // The elements of [first, last), which must not lie inside this vector.
    template <typename It, typename = typename std::iterator_traits<It>::iterator_category>
    void assign(It first, It last) {
        m_size = 0;
        using Category = typename std::iterator_traits<It>::iterator_category;
        if constexpr (std::is_base_of_v<std::forward_iterator_tag, Category>)
            reserve(static_cast<size_t>(std::distance(first, last)));
        for (; first != last; ++first) push_back(*first);
    }
    // Inserts [first, last) before pos; returns the position of the first inserted
    // element. The range must not lie inside this vector.
    template <typename It, typename = typename std::iterator_traits<It>::iterator_category>
    iterator insert(const_iterator pos, It first, It last) {
        const size_t at = static_cast<size_t>(pos - begin());
        const size_t count = static_cast<size_t>(std::distance(first, last));
        if (m_size + count > m_capacity) Grow(std::max(m_size + count, Doubled()));
        T* d = data();
        std::memmove(d + at + count, d + at, (m_size - at) * sizeof(T));
        std::copy(first, last, d + at);
        m_size += static_cast<uint32_t>(count);
        return d + at;
    }

    friend bool operator==(const CSmallVector& a, const CSmallVector& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator!=(const CSmallVector& a, const CSmallVector& b) { return !(a == b); }
    // Equal elements in equal order as a std::vector (either side, either operator).
    friend bool operator==(const CSmallVector& a, const std::vector<T>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator<(const CSmallVector& a, const CSmallVector& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
    }

  private:
    size_t Doubled() const { return size_t{m_capacity} * 2; }

    // Moves the elements into a heap block of n (> capacity) elements.
    void Grow(size_t n) {
        T* block = static_cast<T*>(::operator new(n * sizeof(T)));
        if (m_size) std::memcpy(block, data(), m_size * sizeof(T));
        Release();
        m_heap = block;
        m_capacity = static_cast<uint32_t>(n);
    }
    // Frees a heap block; the storage becomes the inline array (size kept).
    void Release() noexcept {
        if (!IsInline()) ::operator delete(m_heap);
        m_capacity = N;
    }
    void CopyFrom(const CSmallVector& other) {
        const size_t n = other.m_size;
        if (IsInline() && other.IsInline()) {
            // The whole inline room at once: a fixed-size copy the compiler inlines.
            std::memcpy(m_inline, other.m_inline, sizeof m_inline);
            m_size = other.m_size;
            return;
        }
        if (n > m_capacity) {
            // A fresh block of exactly n elements (the old contents are not kept).
            m_size = 0;
            Grow(n);
        }
        if (n) std::memcpy(data(), other.data(), n * sizeof(T));
        m_size = static_cast<uint32_t>(n);
    }
    // Expects this to own no heap block.
    void StealFrom(CSmallVector& other) noexcept {
        m_size = other.m_size;
        m_capacity = other.m_capacity;
        if (other.IsInline()) {
            std::memcpy(m_inline, other.m_inline, sizeof m_inline);
        } else {
            m_heap = other.m_heap;
            other.m_capacity = N;
        }
        other.m_size = 0;
    }

    uint32_t m_size = 0;
    uint32_t m_capacity = N;  // N exactly while the elements are inline
    union {
        T m_inline[N];
        T* m_heap;
    };
};

}  // namespace tempa
