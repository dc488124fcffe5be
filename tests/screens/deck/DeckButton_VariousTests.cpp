/*
 * Checks how recordings are named: a base name comes from the date, then a caller-supplied
 * predicate on full file names decides which suffix is free, so no disk is touched.
 */
#include "Source/screens/deck/DeckButton_Various.h"

#include <gtest/gtest.h>

#include <set>

using deck::DeckButton_Various;

TEST (DeckButton_Various, RecordingBaseNameIsTheLocalDate)
{
    // juce::Time counts months from 0, so 11 must print as 12 and, below, 0 as 01.
    EXPECT_EQ (DeckButton_Various::recordingBaseName (juce::Time (2026, 11, 16, 23, 59, 0, 0, true)), "Rec-2026-12-16");
    EXPECT_EQ (DeckButton_Various::recordingBaseName (juce::Time (2027, 0, 2, 0, 0, 0, 0, true)), "Rec-2027-01-02");
}

// A name is taken when it exists with either extension, so the next
// recording of the day gets the next suffix whatever format the earlier ones
// used.
TEST (DeckButton_Various, FreeRecordingNamesSkipANameTakenInEitherFormat)
{
    struct Case
    {
        std::set<juce::String> files;
        const char* stem;
    };
    const juce::String base = "Rec-2026-12-16";
    // The lowest free suffix wins, so a taken (2) with (1) free still gives (1). The set compares
    // case-sensitively, so ".wav" does not block ".WAV".
    for (const auto& c : { Case { {}, "Rec-2026-12-16" },
                           Case { { base + ".WAV" }, "Rec-2026-12-16(1)" },
                           Case { { base + ".m4a" }, "Rec-2026-12-16(1)" },
                           Case { { base + ".WAV", base + "(1).m4a" }, "Rec-2026-12-16(2)" },
                           Case { { base + ".WAV", base + "(2).WAV" }, "Rec-2026-12-16(1)" },
                           Case { { base + ".wav", "Rec-2026-12-15.WAV" }, "Rec-2026-12-16" } })
    {
        const auto names = DeckButton_Various::freeRecordingNames (base, [&] (const juce::String& n) { return c.files.count (n) > 0; });
        ASSERT_TRUE (names.has_value()) << c.stem;
        EXPECT_EQ (names->wav, juce::String (c.stem) + ".WAV");
        EXPECT_EQ (names->aac, juce::String (c.stem) + ".m4a");
    }
}

TEST (DeckButton_Various, TheSuffixStopsAt9999)
{
    const juce::String base = "Rec-2026-12-16";
    const auto upTo = [&] (int last) {
        // last is copied because the returned lambda outlives the call to upTo.
        return [&base, last] (const juce::String& name) {
            if (name.startsWith (base + "."))
                return true;
            // "Rec-2026-12-16(12).WAV" yields 12, which counts as taken when last is at least 12.
            const int n = name.fromFirstOccurrenceOf ("(", false, false).upToFirstOccurrenceOf (")", false, false).getIntValue();
            return n >= 1 && n <= last;
        };
    };
    const auto last = DeckButton_Various::freeRecordingNames (base, upTo (9998));
    ASSERT_TRUE (last.has_value());
    EXPECT_EQ (last->wav, base + "(9999).WAV");
    // With 1 to 9999 all taken, the result is an empty optional.
    EXPECT_FALSE (DeckButton_Various::freeRecordingNames (base, upTo (9999)).has_value());
}
