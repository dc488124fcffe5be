#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/screens/shell/Palette.h"
#include "Source/screens/shell/Texts.h"

#include <gtest/gtest.h>

#include <set>

TEST (Texts, AKeyWithoutATextShowsTheKey)
{
    EXPECT_EQ (shell::Texts::get ("NoSuchTextKey"), "NoSuchTextKey");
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

// Every key the screens ask for: the screens' key list, the literal keys of
// the screens' and their views' sources, and the keys they compose (hot-cue
// letters, help topics and their pages). Each has an English text of its
// own in the table, none empty.
TEST (Texts, EveryKeyTheScreensAskForHasAnEnglishText)
{
    std::set<juce::String> keys;
    for (const auto* list : { &shell::Texts::keys(), &shell::Texts::twiceLoadedKeys() })
        keys.insert (list->begin(), list->end());
    // The literal key of each call `Texts::get ("KEY")`, `loc ("KEY")`,
    // `compactFx::text ("KEY")` or `LocalizedString::get ("KEY")`.
    int literal = 0;
    const juce::File root (DJ_SOURCE_DIR);
    for (const auto* folder : { "Source/screens", "Source/waveform" })
        for (const auto& file : root.getChildFile (folder).findChildFiles (juce::File::findFiles, true, "*.cpp;*.h"))
        {
            const auto text = file.loadFileAsString();
            for (const auto* call : { "Texts::get (\"", "LocalizedString::get (\"", " loc (\"", "(loc (\"", "compactFx::text (\"" })
                for (int at = text.indexOf (call); at >= 0; at = text.indexOf (at + 1, call))
                {
                    const int from = at + juce::String (call).length();
                    const int to = text.indexOfChar (from, '"');
                    if (to > from && text.substring (to + 1).trimStart().startsWithChar (')'))
                    {
                        keys.insert (text.substring (from, to));
                        ++literal;
                    }
                }
        }
    EXPECT_GT (literal, 30);
    // The tutorial hands its keys to its boxes, balloons, buttons and movie
    // pages as literals: every "Tutorial…_…" and "TutorialUrl…" literal of
    // its sources (its view identifiers such as "TutorialView" have no
    // underscore).
    int tutorial = 0;
    for (const auto& file : root.getChildFile ("Source/screens/tutorial").findChildFiles (juce::File::findFiles, true, "*.cpp;*.h"))
    {
        const auto text = file.loadFileAsString();
        for (int at = text.indexOf ("\"Tutorial"); at >= 0; at = text.indexOf (at + 1, "\"Tutorial"))
        {
            const int to = text.indexOfChar (at + 1, '"');
            const auto key = text.substring (at + 1, to);
            if (key.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_")
                && (key.containsChar ('_') || key.startsWith ("TutorialUrl")))
            {
                keys.insert (key);
                ++tutorial;
            }
        }
    }
    EXPECT_GT (tutorial, 150);
    for (char letter = 'A'; letter <= 'H'; ++letter)
        keys.insert ("BasicHotCue" + juce::String::charToString (letter));
    for (int n = 1; n <= 13; ++n)
        keys.insert ({ "SettingHint" + juce::String (n), "URLHint" + juce::String (n) });
    for (int n = 1; n <= 7; ++n)
        keys.insert ({ "SettingHintTiko" + juce::String (n), "URLHintTiko" + juce::String (n) });
    EXPECT_GT (keys.size(), 350u);
    for (const auto& key : keys)
    {
        EXPECT_TRUE (platform::LocalizedString::has (key)) << key;
        EXPECT_TRUE (platform::LocalizedString::get (key).trim().isNotEmpty()) << key;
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
