#pragma once

#include <cstdint>

// The growable arrays in which every analysis kernel keeps its series. They
// are plain records handled by static operations that never throw: each
// returns the element pointer (or a success flag) and null on failure, and a
// kernel gives up with its own failure value when it sees null.
//
// Storage is allocated for exactly the count asked for (one element when the
// count is 0), reused unchanged whenever it is large enough and never made
// smaller. An array whose `isExternal` flag is set views memory it does not
// own: it never frees it, and the operations that would change it in place
// fail.
//
// Threads: none. An array belongs to one kernel call on one worker thread.

template <typename Element>
struct AnalysisArrayStorage
{
    Element* data = nullptr;
    // Filled by the sort-with-index operations: after a sort its first `count`
    // 32-bit entries are the 1-based original positions of the elements.
    void* sortIndex = nullptr;
    std::uint64_t capacityBytes = 0;
    std::int32_t count = 0;
    std::uint8_t isExternal = 0;
    // Bytes held by `sortIndex`, so a buffer left from a smaller count is
    // replaced before a sort writes into it.
    std::uint64_t sortIndexBytes = 0;

    AnalysisArrayStorage() = default;
    ~AnalysisArrayStorage() { release (*this); }
    AnalysisArrayStorage (const AnalysisArrayStorage&) = delete;
    AnalysisArrayStorage& operator= (const AnalysisArrayStorage&) = delete;

    // Frees the storage and the index buffer unless the storage is external,
    // and leaves the array empty.
    static void release (AnalysisArrayStorage& array) noexcept;

    // Count becomes n; the contents are not kept. Zero-fills when asked.
    static Element* setSize (AnalysisArrayStorage& array, std::int32_t n, bool zeroFill) noexcept;
    // Count becomes n keeping the first min(old, n) elements; with zeroFill
    // the added elements are 0. When a new allocation fails the old contents
    // are lost and the array is empty.
    static Element* resize (AnalysisArrayStorage& array, std::int32_t n, bool zeroFill) noexcept;
    static Element* copyFrom (AnalysisArrayStorage& array, const AnalysisArrayStorage& source) noexcept;
    static Element* assign (AnalysisArrayStorage& array, const Element* source, std::int32_t n) noexcept;

    // Building blocks of the operations above and of the sorts.
    static Element* storageStep (AnalysisArrayStorage& array, std::int32_t n, bool keepContents) noexcept;
    static void freeIndex (AnalysisArrayStorage& array) noexcept;
    static bool ensureIndexBytes (AnalysisArrayStorage& array, std::uint64_t bytes) noexcept;
    void forgetExternal() noexcept;
};

struct AnalysisDoubleArray : AnalysisArrayStorage<double>
{
    // Sorts largest first, equal values keeping their order, and returns the
    // 1-based original positions in sorted order (the index buffer).
    static std::int32_t* sortWithIndex (AnalysisDoubleArray& array) noexcept;
    // Stable sorts; false for external storage or an allocation failure,
    // true (and nothing done) for an empty array.
    static bool sortAscending (AnalysisDoubleArray& array) noexcept;
    static bool sortDescending (AnalysisDoubleArray& array) noexcept;
};

struct AnalysisIntArray : AnalysisArrayStorage<std::int32_t>
{
    // Smallest first, equal values keeping their order; 1-based positions.
    static std::int32_t* sortWithIndex (AnalysisIntArray& array) noexcept;
    // Largest first, equal values keeping their order; 1-based positions.
    static std::int32_t* sortWithIndexDescending (AnalysisIntArray& array) noexcept;
    // Stable ascending sort: 1 on success (also for an empty array), 0 when
    // there is no storage, it is external or memory runs out.
    static int sort (AnalysisIntArray& array) noexcept;
    static std::int32_t* removeAt (AnalysisIntArray& array, std::int32_t index) noexcept;
    static std::int32_t* insertAtFront (AnalysisIntArray& array, const std::int32_t* source, std::int32_t n) noexcept;
};

struct AnalysisByteArray : AnalysisArrayStorage<std::uint8_t>
{
    // Count becomes 0; the storage is kept, or one byte is allocated.
    static std::uint8_t* clear (AnalysisByteArray& array) noexcept;
};

extern template struct AnalysisArrayStorage<double>;
extern template struct AnalysisArrayStorage<std::int32_t>;
extern template struct AnalysisArrayStorage<std::uint8_t>;
