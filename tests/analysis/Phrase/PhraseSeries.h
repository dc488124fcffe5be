/*
 * Carries test data from plain vectors into analysis arrays and copies the filled arrays back out
 * for comparison.
 */
#pragma once

#include "Source/analysis/Files/AnalysisArrays.h"

#include <type_traits>
#include <vector>

// Growable analysis arrays made from plain vectors, and back.
namespace phraseseries
{
template <typename Array, typename Value>
struct Filled : Array
{
    Filled (const std::vector<Value>& values) { Array::assign (*this, values.data(), (std::int32_t) values.size()); }
};
using DoubleSeries = Filled<AnalysisDoubleArray, double>;
using IntSeries = Filled<AnalysisIntArray, std::int32_t>;
using ByteSeries = Filled<AnalysisByteArray, std::uint8_t>;

template <typename Array>
auto asVector (const Array& a)
{
    // Dereferencing the data pointer yields a reference, possibly const, which cannot be a
    // vector's element type.
    return std::vector<std::remove_cvref_t<decltype (*a.data)>> (a.data, a.data + a.count);
}
} // namespace phraseseries
