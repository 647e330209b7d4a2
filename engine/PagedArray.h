#pragma once
// CPagedArray<Narrow, Wide>: an array numbered from 0, kept in fixed pages of kPage
// cells, so that growing never copies or moves a cell and carries no unused half of a
// doubled array.
//
// With Wide different from Narrow (both unsigned, Narrow the smaller) its cells start
// Narrow and widen: a page becomes a page of Wide cells, for good, exactly when a value
// at or above NarrowLimit() is written into it. A small array so stays compact while a
// huge one still holds every value, and a page's width is decided once per access from
// the page itself. Cells are read and written by value (Get, Set).
//
// With Wide equal to Narrow (the default) the cells never widen and may be of any
// default-constructible type; they are read and changed in place through operator[].
//
// Cells added by Resize are value-initialised (0 for integers). Debug builds assert the
// cheap contracts: every index below size(), every value read back as written, a page
// widened exactly when a value did not fit.

#include <cassert>
#include <cstddef>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace tempa {

template <typename Narrow, typename Wide = Narrow>
class CPagedArray {
    static constexpr bool kWidens = !std::is_same_v<Narrow, Wide>;
    static_assert(!kWidens || (std::is_unsigned_v<Narrow> && std::is_unsigned_v<Wide> &&
                               sizeof(Narrow) < sizeof(Wide)),
                  "widening cells are unsigned integers that grow");

  public:
    static constexpr int kPageBits = 12;
    static constexpr size_t kPage = size_t{1} << kPageBits;

    CPagedArray() = default;
    // An array whose narrow cells take only the values below narrowLimit (1 .. the
    // largest Narrow + 1): a small array then widens as a huge one does.
    explicit CPagedArray(Wide narrowLimit) requires kWidens : m_narrowLimit(narrowLimit) {
        assert(narrowLimit >= 1 && narrowLimit <= kNarrowRange);
    }
    CPagedArray(const CPagedArray&) = delete;
    CPagedArray& operator=(const CPagedArray&) = delete;
    // A move leaves other empty (and usable, with its narrow limit).
    CPagedArray(CPagedArray&& other) noexcept { *this = std::move(other); }
    CPagedArray& operator=(CPagedArray&& other) noexcept {
        if (this == &other) return *this;
        m_pages = std::exchange(other.m_pages, {});
        m_size = std::exchange(other.m_size, 0);
        m_widePages = std::exchange(other.m_widePages, 0);
        m_narrowLimit = other.m_narrowLimit;
        return *this;
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    // Appends value as cell size(); its page is made wide when it opens with a value
    // that does not fit.
    void push_back(const Wide& value) {
        if ((m_size & (kPage - 1)) == 0) {
            m_pages.emplace_back();
            if constexpr (kWidens) {
                if (value >= m_narrowLimit) {
                    m_pages.back().wide = std::make_unique<Wide[]>(kPage);
                    ++m_widePages;
                } else {
                    m_pages.back().narrow = std::make_unique<Narrow[]>(kPage);
                }
            } else {
                m_pages.back().narrow = std::make_unique<Narrow[]>(kPage);
            }
        }
        ++m_size;
        if constexpr (kWidens)
            Set(m_size - 1, value);
        else
            (*this)[m_size - 1] = value;
    }
    // Grows the array to size cells (size >= size()), the new ones value-initialised.
    void Resize(size_t size) {
        assert(size >= m_size);
        while (m_pages.size() * kPage < size) {
            m_pages.emplace_back();
            m_pages.back().narrow = std::make_unique<Narrow[]>(kPage);
        }
        m_size = size;
    }
    // Forgets every cell and releases the pages; the narrow limit stays.
    void clear() {
        std::vector<SPage>().swap(m_pages);
        m_size = 0;
        m_widePages = 0;
    }

    // Cell n (n < size()), in place.
    Narrow& operator[](size_t n) requires(!kWidens) {
        assert(n < m_size);
        return m_pages[n >> kPageBits].narrow[n & (kPage - 1)];
    }
    const Narrow& operator[](size_t n) const requires(!kWidens) {
        assert(n < m_size);
        return m_pages[n >> kPageBits].narrow[n & (kPage - 1)];
    }

    // The value of cell n (n < size()).
    Wide Get(size_t n) const requires kWidens {
        assert(n < m_size);
        const SPage& page = m_pages[n >> kPageBits];
        const size_t i = n & (kPage - 1);
        return page.wide ? page.wide[i] : Wide{page.narrow[i]};
    }
    // Cell n (n < size()) becomes value; its page widens first when value does not fit
    // a narrow cell.
    void Set(size_t n, Wide value) requires kWidens {
        assert(n < m_size);
        SPage& page = m_pages[n >> kPageBits];
        const size_t i = n & (kPage - 1);
        if (!page.wide && value >= m_narrowLimit) Widen(page);
        if (page.wide)
            page.wide[i] = value;
        else
            page.narrow[i] = static_cast<Narrow>(value);
        assert(Get(n) == value);
    }
    // The values a narrow cell takes are those below this.
    Wide NarrowLimit() const requires kWidens { return m_narrowLimit; }
    // How many pages have widened.
    size_t WidePages() const requires kWidens { return m_widePages; }

  private:
    // The narrow limit's type: none where the cells never widen.
    struct SNoLimit {};
    using Limit = std::conditional_t<kWidens, Wide, SNoLimit>;
    // The largest Narrow + 1, the default narrow limit.
    static constexpr Limit kNarrowRange = [] {
        if constexpr (kWidens)
            return static_cast<Wide>(Wide{std::numeric_limits<Narrow>::max()} + 1);
        else
            return SNoLimit{};
    }();
    struct SNarrowPage {
        std::unique_ptr<Narrow[]> narrow;
    };
    // A page holds narrow cells until it widens, then wide ones only.
    struct SWidePage {
        std::unique_ptr<Narrow[]> narrow;
        std::unique_ptr<Wide[]> wide;
    };
    using SPage = std::conditional_t<kWidens, SWidePage, SNarrowPage>;

    // The page again in wide cells, its values kept.
    void Widen(SPage& page) {
        page.wide = std::make_unique_for_overwrite<Wide[]>(kPage);
        for (size_t i = 0; i < kPage; ++i) page.wide[i] = page.narrow[i];
        page.narrow.reset();
        ++m_widePages;
    }

    std::vector<SPage> m_pages;
    size_t m_size = 0;
    size_t m_widePages = 0;
    [[no_unique_address]] Limit m_narrowLimit = kNarrowRange;
};

}  // namespace tempa
