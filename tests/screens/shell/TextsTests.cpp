#include "Source/screens/shell/Palette.h"
#include "Source/screens/shell/Texts.h"

#include <gtest/gtest.h>

#include <set>

TEST (Texts, AKeyWithoutATextShowsTheKey)
{
    EXPECT_EQ (shell::Texts::get ("BrowseBPM"), "BrowseBPM");
    EXPECT_EQ (shell::Texts::get ("Other"), "Other");
    EXPECT_EQ (shell::Texts::get ("CommonButtunOK"), "OK");
}

TEST (Texts, EveryKeyIsLoadedOnceAndTheTwiceLoadedKeysHoldOneText)
{
    const auto& keys = shell::Texts::keys();
    EXPECT_EQ (keys.size(), 335u);
    EXPECT_EQ (std::set<juce::String> (keys.begin(), keys.end()).size(), keys.size());
    EXPECT_EQ (keys.front(), "CommonButtunOK");
    EXPECT_EQ (keys.back(), "Settings_QuantizeBeat1");
    ASSERT_EQ (shell::Texts::twiceLoadedKeys().size(), 6u);
    for (const auto& key : shell::Texts::twiceLoadedKeys())
    {
        EXPECT_NE (std::find (keys.begin(), keys.end(), key), keys.end()) << key;
        EXPECT_EQ (shell::Texts::secondCopy (key), shell::Texts::get (key)) << key;
    }
}

TEST (Palette, TheColoursHoldTheirValuesAndCompareByValue)
{
    using namespace shell::Palette;
    struct Row
    {
        juce::Colour colour;
        int r, g, b;
        float alpha;
    };
    const Row rows[] = {
        { accent, 103, 92, 255, 1.0f }, { deck1, 255, 57, 136, 1.0f },  { deck2, 27, 196, 252, 1.0f },
        { hotCueA, 255, 11, 0, 1.0f },  { hotCueH, 243, 230, 21, 1.0f }, { loop, 250, 140, 0, 1.0f },
        { grey15, 15, 15, 15, 1.0f },   { whiteAlpha60, 255, 255, 255, 0.6f }, { stateYellowHalf, 255, 224, 0, 0.5f },
        { xyPadBackground, 4, 3, 23, 1.0f }, { shell::Palette::link, 0, 122, 255, 1.0f }, { grey5, 5, 5, 5, 1.0f },
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ (row.colour.getRed(), row.r);
        EXPECT_EQ (row.colour.getGreen(), row.g);
        EXPECT_EQ (row.colour.getBlue(), row.b);
        EXPECT_NEAR (row.colour.getFloatAlpha(), row.alpha, 1.0f / 255.0f);
    }
    // A label's colour made afresh equals the shared one.
    EXPECT_EQ (juce::Colour (255, 57, 136), deck1);
    EXPECT_NE (deck1, deck2);
    EXPECT_EQ (all().size(), 55u);
}
