#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace db
{

// Puts the list in a random order, every order equally likely: from the
// last position k down to 1, the element at k changes place with one drawn
// uniformly from positions 0..k (a draw from the whole list at every step
// would favour some orders).
//
// Threads: the caller's; `random` belongs to it.
template <typename Element, typename Random>
void shuffle (std::vector<Element>& list, Random& random)
{
    for (std::size_t k = list.size(); k-- > 1;)
    {
        std::uniform_int_distribution<std::size_t> draw (0, k);
        const auto r = draw (random);
        if (r != k)
            std::swap (list[k], list[r]);
    }
}

// The same with the process's own random source, seeded from the system.
template <typename Element>
void shuffle (std::vector<Element>& list)
{
    thread_local std::mt19937_64 random { std::random_device {}() };
    shuffle (list, random);
}

} // namespace db
