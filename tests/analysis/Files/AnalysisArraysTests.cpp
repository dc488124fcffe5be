/*
 * Checks the double, 32-bit integer and byte arrays, whose static functions take the array struct
 * by reference and report through their return value: a pointer to storage or to an index, or a
 * number for the plain sorts. The tests then read the public data, count, capacityBytes and
 * isExternal fields directly. Count and capacity are separate, so several tests depend on the
 * order of calls: grow, shrink, then reuse the same storage. The index a sort returns holds
 * one-based positions from before the sort, whereas removeAt takes a zero-based index.
 */
#include "Source/analysis/Files/AnalysisArrays.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Copies only the first count elements, so capacity left over from a shrink is not compared. T
// appears only in the return type and must be named by the caller, and the comma between the
// template arguments is why the calls inside EXPECT_EQ sit in extra parentheses.
template <typename Array, typename T>
std::vector<T> contents (const Array& array)
{
    return std::vector<T> (array.data, array.data + array.count);
}

// The index is a bare pointer without a length, so count must be the array's count when it was
// sorted, and callers rule out null first.
std::vector<int> positions (const std::int32_t* index, int count)
{
    return std::vector<int> (index, index + count);
}
} // namespace

TEST (AnalysisArrays, SetSizeZeroStillHasOneElementOfStorage)
{
    AnalysisDoubleArray doubles;
    ASSERT_NE (AnalysisDoubleArray::setSize (doubles, 0, false), nullptr);
    EXPECT_EQ (doubles.count, 0);
    // One element is reserved even for a count of 0, which makes 8 bytes for a double. A non-null
    // result can therefore mean success for an empty array too.
    EXPECT_EQ (doubles.capacityBytes, 8u);

    AnalysisIntArray ints;
    ASSERT_NE (AnalysisIntArray::setSize (ints, 0, true), nullptr);
    EXPECT_EQ (ints.capacityBytes, 4u);

    AnalysisByteArray bytes;
    ASSERT_NE (AnalysisByteArray::clear (bytes), nullptr);
    EXPECT_EQ (bytes.capacityBytes, 1u);
    // A negative count is refused with null, unlike the valid size 0 above.
    EXPECT_EQ (AnalysisDoubleArray::setSize (doubles, -1, false), nullptr);
}

TEST (AnalysisArrays, ShrinkingKeepsStorageAndGrowingBackReusesIt)
{
    AnalysisDoubleArray array;
    auto* first = AnalysisDoubleArray::setSize (array, 5, false);
    for (int i = 0; i < 5; ++i)
        first[i] = i + 0.5;
    EXPECT_EQ (AnalysisDoubleArray::setSize (array, 2, false), first);
    // Capacity stays at 5 * 8 = 40 bytes although count is now 2, so the last three values are
    // still in the block.
    EXPECT_EQ (array.capacityBytes, 40u);
    // Five elements fit in the 40 bytes kept, so the same pointer comes back and 2.5, 3.5 and 4.5
    // reappear.
    EXPECT_EQ (AnalysisDoubleArray::setSize (array, 5, false), first);
    EXPECT_EQ ((contents<AnalysisDoubleArray, double> (array)), (std::vector<double> { 0.5, 1.5, 2.5, 3.5, 4.5 }));
}

TEST (AnalysisArrays, ResizeKeepsTheFrontAndZeroFillsTheNewTail)
{
    AnalysisIntArray array;
    const std::int32_t values[] = { 4, 5, 6 };
    AnalysisIntArray::assign (array, values, 3);
    ASSERT_NE (AnalysisIntArray::resize (array, 5, true), nullptr);
    EXPECT_EQ ((contents<AnalysisIntArray, std::int32_t> (array)), (std::vector<std::int32_t> { 4, 5, 6, 0, 0 }));
}

TEST (AnalysisArrays, SortWithIndexDoublesDescendingIntsAscendingBothStable)
{
    AnalysisDoubleArray doubles;
    // The two 5s, at positions 2 and 3, are the tie that shows stability: 2 must come before 3 in
    // the index.
    const double d[] = { 2, 5, 5, 1 };
    AnalysisDoubleArray::assign (doubles, d, 4);
    const auto* doubleIndex = AnalysisDoubleArray::sortWithIndex (doubles);
    ASSERT_NE (doubleIndex, nullptr);
    EXPECT_EQ ((contents<AnalysisDoubleArray, double> (doubles)), (std::vector<double> { 5, 5, 2, 1 }));
    EXPECT_EQ (positions (doubleIndex, 4), (std::vector<int> { 2, 3, 1, 4 }));

    AnalysisIntArray ints;
    const std::int32_t i[] = { 2, 5, 5, 1 };
    AnalysisIntArray::assign (ints, i, 4);
    const auto* intIndex = AnalysisIntArray::sortWithIndex (ints);
    ASSERT_NE (intIndex, nullptr);
    EXPECT_EQ ((contents<AnalysisIntArray, std::int32_t> (ints)), (std::vector<std::int32_t> { 1, 2, 5, 5 }));
    // The value 1 came from position 4, 2 from position 1, and the tied 5s from 2 and 3.
    EXPECT_EQ (positions (intIndex, 4), (std::vector<int> { 4, 1, 2, 3 }));

    // The sort above rearranged the values in place, so they are assigned again. Otherwise the
    // positions would refer to the sorted order 1, 2, 5, 5.
    AnalysisIntArray::assign (ints, i, 4);
    const auto* descending = AnalysisIntArray::sortWithIndexDescending (ints);
    ASSERT_NE (descending, nullptr);
    EXPECT_EQ ((contents<AnalysisIntArray, std::int32_t> (ints)), (std::vector<std::int32_t> { 5, 5, 2, 1 }));
    EXPECT_EQ (positions (descending, 4), (std::vector<int> { 2, 3, 1, 4 }));
}

TEST (AnalysisArrays, IndexBufferGrowsWithTheCount)
{
    AnalysisDoubleArray array;
    const double small[] = { 1, 2 };
    AnalysisDoubleArray::assign (array, small, 2);
    ASSERT_NE (AnalysisDoubleArray::sortWithIndex (array), nullptr);

    std::vector<double> large (1000);
    for (std::size_t k = 0; k < large.size(); ++k)
        large[k] = static_cast<double> (k % 7);
    // The storage is reallocated here, but a sort after a reuse must also fit.
    AnalysisDoubleArray::setSize (array, 1000, true);
    // Storage keeps room for 1000 doubles while count drops to 2. An index buffer sized from that
    // small count would be too short for the 1000 values assigned next.
    AnalysisDoubleArray::setSize (array, 2, false);
    ASSERT_NE (AnalysisDoubleArray::sortWithIndex (array), nullptr);
    AnalysisDoubleArray::assign (array, large.data(), 1000);
    const auto* index = AnalysisDoubleArray::sortWithIndex (array);
    ASSERT_NE (index, nullptr);
    EXPECT_EQ (array.data[0], 6.0);
    // The largest value of k % 7 is 6, first reached at k = 6, which is one-based position 7.
    EXPECT_EQ (index[0], 7);
    EXPECT_EQ (array.data[999], 0.0);
}

TEST (AnalysisArrays, SortsOfEmptyArrays)
{
    AnalysisIntArray ints;
    AnalysisIntArray::setSize (ints, 0, false);
    // An array sized to 0 has no index to return, yet the plain sort below reports success with 1.
    EXPECT_EQ (AnalysisIntArray::sortWithIndex (ints), nullptr);
    EXPECT_EQ (AnalysisIntArray::sort (ints), 1);

    AnalysisIntArray none;
    // This array was never given a size, and sort answers 0 instead of 1.
    EXPECT_EQ (AnalysisIntArray::sort (none), 0);

    AnalysisDoubleArray doubles;
    const double d[] = { 3, 1, 2, 1 };
    AnalysisDoubleArray::assign (doubles, d, 4);
    EXPECT_TRUE (AnalysisDoubleArray::sortAscending (doubles));
    EXPECT_EQ ((contents<AnalysisDoubleArray, double> (doubles)), (std::vector<double> { 1, 1, 2, 3 }));
    EXPECT_TRUE (AnalysisDoubleArray::sortDescending (doubles));
    EXPECT_EQ ((contents<AnalysisDoubleArray, double> (doubles)), (std::vector<double> { 3, 2, 1, 1 }));
}

TEST (AnalysisArrays, RemoveAtAndInsertAtFront)
{
    AnalysisIntArray array;
    const std::int32_t values[] = { 1, 2, 3 };
    AnalysisIntArray::assign (array, values, 3);
    // Index 3 is one past the end of three elements and is refused; index 2 is the last valid one.
    EXPECT_EQ (AnalysisIntArray::removeAt (array, 3), nullptr);
    ASSERT_NE (AnalysisIntArray::removeAt (array, 2), nullptr);
    EXPECT_EQ ((contents<AnalysisIntArray, std::int32_t> (array)), (std::vector<std::int32_t> { 1, 2 }));

    AnalysisIntArray::assign (array, values, 3);
    const std::int32_t front[] = { 7, 8 };
    ASSERT_NE (AnalysisIntArray::insertAtFront (array, front, 2), nullptr);
    EXPECT_EQ ((contents<AnalysisIntArray, std::int32_t> (array)), (std::vector<std::int32_t> { 7, 8, 1, 2, 3 }));
    EXPECT_EQ (AnalysisIntArray::insertAtFront (array, front, 0), nullptr);
    EXPECT_EQ (AnalysisIntArray::insertAtFront (array, nullptr, 1), nullptr);

    // A source inside the array itself survives the reallocation.
    ASSERT_NE (AnalysisIntArray::insertAtFront (array, array.data + 3, 2), nullptr);
    // Before the call the array held 7, 8, 1, 2, 3, so data + 3 pointed at 2 and 3. The result
    // also shows that the two refused calls above changed nothing.
    EXPECT_EQ ((contents<AnalysisIntArray, std::int32_t> (array)), (std::vector<std::int32_t> { 2, 3, 7, 8, 1, 2, 3 }));
}

TEST (AnalysisArrays, ExternalStorageIsNeverFreedOrChangedInPlace)
{
    std::int32_t borrowed[] = { 9, 8, 7 };
    AnalysisIntArray array;
    array.data = borrowed;
    array.count = 3;
    array.capacityBytes = sizeof (borrowed);
    // From here on the struct points at a local array that it does not own and must not free.
    array.isExternal = 1;

    EXPECT_EQ (AnalysisIntArray::resize (array, 4, true), nullptr);
    EXPECT_EQ (AnalysisIntArray::sort (array), 0);
    EXPECT_EQ (AnalysisIntArray::sortWithIndex (array), nullptr);
    EXPECT_EQ (AnalysisIntArray::removeAt (array, 0), nullptr);
    const std::int32_t one = 1;
    EXPECT_EQ (AnalysisIntArray::insertAtFront (array, &one, 1), nullptr);
    EXPECT_EQ (borrowed[0], 9);

    // Unlike the refused calls above, setSize succeeds by moving to storage of its own, 4 * 4 = 16
    // bytes, and clears isExternal. The borrowed values stay as they were.
    auto* owned = AnalysisIntArray::setSize (array, 4, true);
    ASSERT_NE (owned, nullptr);
    EXPECT_NE (owned, borrowed);
    EXPECT_EQ (array.isExternal, 0);
    EXPECT_EQ (array.capacityBytes, 16u);
    EXPECT_EQ (borrowed[2], 7);

    std::uint8_t bytes[] = { 1 };
    AnalysisByteArray byteArray;
    byteArray.data = bytes;
    byteArray.count = 1;
    byteArray.isExternal = 1;
    EXPECT_EQ (AnalysisByteArray::clear (byteArray), nullptr);
    // The struct is detached from the local bytes before it goes out of scope.
    byteArray.data = nullptr;
    byteArray.isExternal = 0;
}
