/*
 * Checks how musical key spellings, a 24-row key index and the deck's oriented integer codes
 * translate into one another. A spelling is looked up to a row number, a row converts to a code
 * and back, and the deck's own name for that code must lead to the same row again. Row -1 stands
 * for no key throughout. The last test covers a separate lookup, track information, which is
 * answered by a replaceable callback shared by the whole process and therefore has to be cleared
 * again.
 */
#include "Source/ComLib/DB/main/KeyNames.h"
#include "Source/ComLib/DB/main/TrackInfo.h"
#include "Source/DJ/DjPlayer/Unit/KeySync/KeyWheel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST (KeyNames, EveryNotationOfTheTableFindsItsRowUnderTheLibraryComparison)
{
    struct Case
    {
        const char* name;
        int index;
    };
    // Lookup ignores case and takes an optional leading zero, so "1A", "01A", "abm" and "G#m" all
    // reach row 0. Nothing is trimmed: " Am" and "Am " give -1, as does the empty string.
    const Case cases[] = {
        { "1A", 0 },   { "01A", 0 },  { "Abm", 0 },  { "G#m", 0 },  { "abm", 0 }, { "12B", 23 }, { "E", 23 },
        { "Gbm", 20 }, { "F#m", 20 }, { "A#m", 4 },  { "Bbm", 4 },  { "am", 14 }, { "AM", 14 },
        { "\xEF\xBC\x98\xEF\xBC\xA1", 14 }, // full-width "8A"
        { "010A", -1 }, { "Cbm", -1 }, { "H", -1 }, { "", -1 },     { " Am", -1 }, { "Am ", -1 }, { "C minor", -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (db::keyNameToIndex (juce::String::fromUTF8 (c.name)), c.index) << c.name;
    EXPECT_EQ (db::keyNameToIndex ((const char*) nullptr), -1);

    for (int index = 0; index < 24; ++index)
        EXPECT_EQ (db::keyNameToIndex (db::classicKeyName (index)), index) << index;
    EXPECT_STREQ (db::classicKeyName (0), "Abm");
    EXPECT_STREQ (db::classicKeyName (18), "Bm");
    // One past the last row gives an empty string rather than a null pointer, which EXPECT_STREQ
    // would tell apart.
    EXPECT_STREQ (db::classicKeyName (24), "");
}

TEST (KeyNames, OrientedCodesAgreeWithTheDecksKeyWheel)
{
    // Row 14 becomes 8 and row 15 becomes 264, which is 8 + 256. The bare 256 means no key and is
    // returned for rows outside 0 to 23.
    EXPECT_EQ (db::wheelIndexToOrientedKeyCode (14), 8);
    EXPECT_EQ (db::wheelIndexToOrientedKeyCode (15), 264);
    EXPECT_EQ (db::wheelIndexToOrientedKeyCode (-1), 256);
    EXPECT_EQ (db::wheelIndexToOrientedKeyCode (24), 256);
    EXPECT_EQ (db::orientedKeyCodeToWheelIndex (264), 15);
    EXPECT_EQ (db::orientedKeyCodeToWheelIndex (256), -1);
    EXPECT_EQ (db::noKeyOrientedKeyCode, vqxfrm::KeyWheel::kNoKey);

    // The deck names each code by its wheel code, which is the row's first
    // name; its pitch order puts A minor (8A) and C major (8B) first.
    for (int index = 0; index < 24; ++index)
    {
        const auto code = db::wheelIndexToOrientedKeyCode (index);
        EXPECT_EQ (db::keyNameToIndex (vqxfrm::KeyWheel::name (code)), index) << index;
        EXPECT_EQ (db::orientedKeyCodeToWheelIndex (code), index);
    }
    // Positions count up in steps of two per semitone for the minor keys: A flat lies 11 semitones
    // above A, hence 22.
    EXPECT_EQ (vqxfrm::KeyWheel::chromaticPosition (db::wheelIndexToOrientedKeyCode (db::keyNameToIndex ("Am"))), 0);
    EXPECT_EQ (vqxfrm::KeyWheel::chromaticPosition (db::wheelIndexToOrientedKeyCode (db::keyNameToIndex ("C"))), 1);
    EXPECT_EQ (vqxfrm::KeyWheel::chromaticPosition (db::wheelIndexToOrientedKeyCode (db::keyNameToIndex ("Abm"))), 22);
}

TEST (KeyNames, SectionNamesAreTheThirtyTwoNamesInByteOrder)
{
    const auto& names = db::sortedKeyNames();
    ASSERT_EQ (names.size(), 32);
    EXPECT_EQ (names[0], "A");
    EXPECT_EQ (names[31], "Gm");
    // The strict comparison also rules out duplicate names, which would compare as 0.
    for (int i = 1; i < names.size(); ++i)
        EXPECT_LT (std::strcmp (names[i - 1].toRawUTF8(), names[i].toRawUTF8()), 0) << i;
    EXPECT_FALSE (names.contains ("A#"));
    EXPECT_FALSE (names.contains ("Gbm"));
}

TEST (TrackInfo, NoRecordUntilASourceAnswers)
{
    AudioID track;
    track.uniqueId = 7;
    EXPECT_EQ (db::getTrackInfo (track), nullptr);
    db::setTrackInfoSource ([] (const AudioID& id) {
        auto info = std::make_unique<db::TrackInfo>();
        info->keyName = "Em";
        info->beatCount = (std::int32_t) id.uniqueId;
        return info;
    });
    const auto info = db::getTrackInfo (track);
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (info->beatCount, 7);
    // The source outlives the test unless it is replaced, so an empty function takes it out and
    // lookups return null again.
    db::setTrackInfoSource ({});
    EXPECT_EQ (db::getTrackInfo (track), nullptr);
}
