#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace db
{

// The genre vocabulary: 34 keyword lists in bit order. List i is genre bit i
// of a genre category; its first entry is the genre's canonical name, the
// others spellings in other languages, sub-genres and neighbouring styles
// (Latin entries in lower case without blanks, hyphens, slashes or
// underscores). Bit 33 (unclassified) also marks a genre text that matched
// no list.
//
// Threads: read-only after first use; any thread.
struct GenreKeywordTable
{
    static constexpr int kGenreCount = 34;
    static constexpr int kUnclassifiedBit = 33;

    static const std::vector<juce::String>& keywords (int bit);

    // The genre category of a genre text: a stored non-zero category as it
    // is; otherwise, with every blank, "/", "-" and "_" removed, bit i for
    // each list with an entry the text contains (CollationRule), bit 33
    // alone for a text that matches none, 0 for an empty text.
    static std::uint64_t genreCategory (const juce::String& genreName, std::uint64_t storedCategory = 0);
};

} // namespace db
