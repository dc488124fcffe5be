/*
 * Implements the malloc-backed arrays and their stable sorts. Setting, resizing and copying go
 * through storageStep, which reuses the buffer when it is large enough and replaces it otherwise;
 * the operations around it differ in how they treat external views, old contents and zero filling.
 * The sorts share two helpers, one of which also reports through the index buffer where each
 * element came from. A pointer returned by an earlier call is no longer valid once a later call
 * replaces that buffer.
 */
#include "AnalysisArrays.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

template <typename Element>
void AnalysisArrayStorage<Element>::release (AnalysisArrayStorage& array) noexcept
{
    if (! array.isExternal)
    {
        std::free (array.data);
        std::free (array.sortIndex);
    }
    // Resetting every field lets the destructor release an already released array without freeing
    // anything twice.
    array.data = nullptr;
    array.sortIndex = nullptr;
    array.capacityBytes = 0;
    array.sortIndexBytes = 0;
    array.count = 0;
    array.isExternal = 0;
}

// Drops the view without freeing, so the next storageStep allocates memory of the array's own
// instead of writing into the viewed memory. Calling it on an array that owns its storage would
// leak that storage.
template <typename Element>
void AnalysisArrayStorage<Element>::forgetExternal() noexcept
{
    data = nullptr;
    sortIndex = nullptr;
    capacityBytes = 0;
    sortIndexBytes = 0;
    count = 0;
    isExternal = 0;
}

template <typename Element>
void AnalysisArrayStorage<Element>::freeIndex (AnalysisArrayStorage& array) noexcept
{
    std::free (array.sortIndex);
    array.sortIndex = nullptr;
    array.sortIndexBytes = 0;
}

// Makes the index buffer hold at least `bytes`. The old buffer is freed before the new one is
// allocated, so its contents are not carried over, and on failure the array has no index.
template <typename Element>
bool AnalysisArrayStorage<Element>::ensureIndexBytes (AnalysisArrayStorage& array, std::uint64_t bytes) noexcept
{
    if (array.sortIndex != nullptr && array.sortIndexBytes >= bytes)
        return true;
    freeIndex (array);
    array.sortIndex = std::malloc (static_cast<std::size_t> (bytes));
    if (array.sortIndex == nullptr)
        return false;
    array.sortIndexBytes = bytes;
    return true;
}

// Gives the array room for n elements and sets its count. Callers must rule out a negative n,
// which the cast would turn into a huge size, and must detach an external view first, since this
// may free `data`.
template <typename Element>
Element* AnalysisArrayStorage<Element>::storageStep (AnalysisArrayStorage& array, std::int32_t n, bool keepContents) noexcept
{
    const auto needed = static_cast<std::uint64_t> (n) * sizeof (Element);
    // Reuse leaves the index buffer alone, so positions from an earlier sort may no longer
    // describe the elements.
    if (array.data != nullptr && array.capacityBytes >= needed)
    {
        array.count = n;
        return array.data;
    }

    // An empty array still gets one element of storage, so that null can only mean failure.
    const auto bytes = n == 0 ? sizeof (Element) : needed;
    auto* fresh = static_cast<Element*> (std::malloc (static_cast<std::size_t> (bytes)));
    if (fresh != nullptr && keepContents && array.data != nullptr)
        std::memcpy (fresh, array.data, static_cast<std::size_t> (std::min (array.count, n)) * sizeof (Element));

    // The old block is freed only after its contents were copied, and also when the allocation
    // failed.
    std::free (array.data);
    freeIndex (array);
    array.data = fresh;
    if (fresh == nullptr)
    {
        array.count = 0;
        array.capacityBytes = 0;
        return nullptr;
    }
    array.count = n;
    array.capacityBytes = bytes;
    return fresh;
}

template <typename Element>
Element* AnalysisArrayStorage<Element>::setSize (AnalysisArrayStorage& array, std::int32_t n, bool zeroFill) noexcept
{
    // A negative count is refused before anything changes, so the array keeps its contents.
    if (n < 0)
        return nullptr;
    if (array.isExternal)
        array.forgetExternal();
    auto* elements = storageStep (array, n, false);
    if (elements != nullptr && zeroFill)
        std::memset (elements, 0, static_cast<std::size_t> (n) * sizeof (Element));
    return elements;
}

template <typename Element>
Element* AnalysisArrayStorage<Element>::resize (AnalysisArrayStorage& array, std::int32_t n, bool zeroFill) noexcept
{
    if (n < 0 || array.isExternal)
        return nullptr;
    // Read before storageStep overwrites the count. Growing from 3 to 5 with zeroFill then clears
    // elements 3 and 4, even when the buffer is reused and still holds older values there.
    const auto oldCount = array.data != nullptr ? array.count : 0;
    auto* elements = storageStep (array, n, true);
    if (elements != nullptr && zeroFill && n > oldCount)
        std::memset (elements + oldCount, 0, static_cast<std::size_t> (n - oldCount) * sizeof (Element));
    return elements;
}

template <typename Element>
Element* AnalysisArrayStorage<Element>::copyFrom (AnalysisArrayStorage& array, const AnalysisArrayStorage& source) noexcept
{
    // For an external array, forgetExternal below would otherwise wipe the very source being
    // copied.
    if (&array == &source)
        return array.data;
    if (source.count < 0)
        return nullptr;
    if (array.isExternal)
        array.forgetExternal();
    auto* elements = storageStep (array, source.count, false);
    if (elements == nullptr)
        return nullptr;
    if (source.count > 0)
    {
        if (source.data == nullptr)
            return nullptr;
        std::memmove (elements, source.data, static_cast<std::size_t> (source.count) * sizeof (Element));
    }
    return elements;
}

template <typename Element>
Element* AnalysisArrayStorage<Element>::assign (AnalysisArrayStorage& array, const Element* source, std::int32_t n) noexcept
{
    if (source == nullptr || n < 0)
        return nullptr;
    if (array.isExternal)
        array.forgetExternal();
    auto* elements = storageStep (array, n, false);
    // The source may overlap this array: n elements lying inside its own storage cannot exceed the
    // capacity, so storageStep has reused the buffer rather than freed it.
    if (elements != nullptr && n > 0)
        std::memmove (elements, source, static_cast<std::size_t> (n) * sizeof (Element));
    return elements;
}

// The member bodies are visible only in this source file, so a further element type needs an
// instantiation here and its extern declaration in the header.
template struct AnalysisArrayStorage<double>;
template struct AnalysisArrayStorage<std::int32_t>;
template struct AnalysisArrayStorage<std::uint8_t>;

namespace
{
// Pairs a value with its 1-based position. The pairs are laid out in the
// array's index buffer; after a stable sort the positions are packed into
// the buffer's first `count` 32-bit entries. Packing front to back is safe:
// entry k lies at byte 4k, inside or before pair k, which has been read.
template <typename Element, typename Less>
std::int32_t* sortPairsWithIndex (AnalysisArrayStorage<Element>& array, Less less) noexcept
{
    struct Pair
    {
        Element value;
        std::int32_t position;
    };

    // An empty array gives null just as a failure does, so callers must look at the count to tell
    // them apart.
    if (array.data == nullptr || array.isExternal || array.count <= 0)
        return nullptr;

    const auto n = static_cast<std::size_t> (array.count);
    if (! AnalysisArrayStorage<Element>::ensureIndexBytes (array, n * sizeof (Pair)))
        return nullptr;

    auto* pairs = static_cast<Pair*> (array.sortIndex);
    for (std::size_t k = 0; k < n; ++k)
        pairs[k] = Pair { array.data[k], static_cast<std::int32_t> (k + 1) };

    // These functions are noexcept, so an escaping exception would end the program. The elements
    // are written back only after the sort, so a failure here leaves them in their old order.
    try
    {
        std::stable_sort (pairs, pairs + n, [&less] (const Pair& a, const Pair& b) { return less (a.value, b.value); });
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }

    auto* positions = static_cast<std::int32_t*> (array.sortIndex);
    for (std::size_t k = 0; k < n; ++k)
    {
        // Copied out first because writing position k overwrites bytes of the pairs; for k = 0 it
        // lands on pair 0 itself.
        const Pair pair = pairs[k];
        array.data[k] = pair.value;
        positions[k] = pair.position;
    }
    return positions;
}

// Sorts the elements without tracking positions. An external array fails even when empty, while an
// owned empty one succeeds.
template <typename Element, typename Less>
bool sortInPlace (AnalysisArrayStorage<Element>& array, Less less) noexcept
{
    if (array.isExternal)
        return false;
    if (array.count <= 0)
        return true;
    if (array.data == nullptr)
        return false;
    // Positions from an earlier sort would not match the new order.
    AnalysisArrayStorage<Element>::freeIndex (array);
    try
    {
        std::stable_sort (array.data, array.data + array.count, less);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}
} // namespace

// {5, 9, 5} becomes {9, 5, 5} and returns {2, 1, 3}. NaN must not occur, as it breaks the ordering
// std::stable_sort relies on.
std::int32_t* AnalysisDoubleArray::sortWithIndex (AnalysisDoubleArray& array) noexcept
{
    return sortPairsWithIndex<double> (array, [] (double a, double b) { return a > b; });
}

bool AnalysisDoubleArray::sortAscending (AnalysisDoubleArray& array) noexcept
{
    return sortInPlace<double> (array, [] (double a, double b) { return a < b; });
}

bool AnalysisDoubleArray::sortDescending (AnalysisDoubleArray& array) noexcept
{
    return sortInPlace<double> (array, [] (double a, double b) { return a > b; });
}

std::int32_t* AnalysisIntArray::sortWithIndex (AnalysisIntArray& array) noexcept
{
    return sortPairsWithIndex<std::int32_t> (array, [] (std::int32_t a, std::int32_t b) { return a < b; });
}

std::int32_t* AnalysisIntArray::sortWithIndexDescending (AnalysisIntArray& array) noexcept
{
    return sortPairsWithIndex<std::int32_t> (array, [] (std::int32_t a, std::int32_t b) { return a > b; });
}

int AnalysisIntArray::sort (AnalysisIntArray& array) noexcept
{
    // sortInPlace reports success for an empty array without storage, so that case is turned into
    // 0 here.
    if (array.data == nullptr || array.isExternal)
        return 0;
    return sortInPlace<std::int32_t> (array, [] (std::int32_t a, std::int32_t b) { return a < b; }) ? 1 : 0;
}

std::int32_t* AnalysisIntArray::removeAt (AnalysisIntArray& array, std::int32_t index) noexcept
{
    if (array.isExternal || array.data == nullptr || index < 0 || index >= array.count)
        return nullptr;
    freeIndex (array);
    // Closes the gap: removing index 1 from {4, 7, 9} moves one element and leaves {4, 9}. The
    // capacity stays the same.
    std::memmove (array.data + index, array.data + index + 1, static_cast<std::size_t> (array.count - index - 1) * sizeof (std::int32_t));
    --array.count;
    return array.data;
}

std::int32_t* AnalysisIntArray::insertAtFront (AnalysisIntArray& array, const std::int32_t* source, std::int32_t n) noexcept
{
    if (array.isExternal || source == nullptr || n < 1 || array.count < 0)
        return nullptr;
    const auto oldCount = array.data != nullptr ? array.count : 0;
    // Added in 64 bits, since the sum of two 32-bit counts could overflow before the comparison.
    if (static_cast<std::int64_t> (oldCount) + n > INT32_MAX)
        return nullptr;

    // The source may lie inside this array's storage, which resize can move.
    auto* copy = static_cast<std::int32_t*> (std::malloc (static_cast<std::size_t> (n) * sizeof (std::int32_t)));
    if (copy == nullptr)
        return nullptr;
    std::memcpy (copy, source, static_cast<std::size_t> (n) * sizeof (std::int32_t));

    auto* elements = resize (array, oldCount + n, false);
    if (elements != nullptr)
    {
        // Old and new places can overlap, hence memmove. Putting {1, 2, 3} before {7, 8} first
        // moves 7 and 8 to places 3 and 4.
        std::memmove (elements + n, elements, static_cast<std::size_t> (oldCount) * sizeof (std::int32_t));
        std::memcpy (elements, copy, static_cast<std::size_t> (n) * sizeof (std::int32_t));
    }
    std::free (copy);
    return elements;
}

std::uint8_t* AnalysisByteArray::clear (AnalysisByteArray& array) noexcept
{
    // An external view is refused here, not detached as setSize does.
    if (array.isExternal)
        return nullptr;
    return storageStep (array, 0, false);
}
