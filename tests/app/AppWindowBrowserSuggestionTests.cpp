// The browser's SUGGESTION page in the application's window (xvfb-run):
// with a 124-BPM track on deck 1, the page opened from deck 2's cover lists
// the tracks `djlibrary related` lists for that track, in its order.

#include "AppWindowSupport.h"

#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/MediaLibrary/MediaLibrary.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/deck/JogMainViewController.h"

#include "support/ui/XwdReader.h"

#include <gtest/gtest.h>

namespace
{
// Deck 2's cover in a 667 × 375 window at scale 1, from the screen laid out
// headless.
juce::Point<int> deckTwoCover (const testkit::TemporaryFolder& folder)
{
    platform::UserDefaults::setStandardFile (folder.file ("headless-defaults.json"));
    ui::Clock::shared().setManual (true);
    ui::Screen::setMain ({ 0.0, 0.0, 667.0, 375.0 }, 1.0);
    auto window = std::make_shared<ui::Window> (ui::Rect (0.0, 0.0, 667.0, 375.0), 1.0);
    auto screen = deck::JogMainViewController::sharedInstance();
    window->setRootViewController (screen);
    window->makeKey();
    window->layoutIfNeeded();
    // The screen is shared: one laid out for a larger window by an earlier
    // case keeps that layout, which scales to this window's width.
    const auto& deck = *screen->JogaView_;
    const double scale = 667.0 / deck.convertRectTo (deck.getBounds(), nullptr).getWidth();
    const auto& cover = *deck.CoverArtBtn_[1];
    const auto c = cover.convertPointTo (cover.getBounds().getCentre(), nullptr);
    return { (int) (c.x * scale), (int) (c.y * scale) };
}
} // namespace

// A music folder of six analysed tracks (tempos and keys apart) and the
// 124-BPM one loaded on deck 1: the browser opened on SUGGESTION from deck
// 2's cover lists the same tracks as `djlibrary related`, in its order, and
// draws them under the strip.
TEST (AppWindow, TheSuggestionPageListsWhatTheLibraryRelatesToTheOtherDecksTrack)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    const auto music = folder.get().getChildFile ("Music");
    ASSERT_TRUE (music.createDirectory());
    struct Made { const char* name; double bpm, rootHz; };
    const Made tracks[] = { { "Base.wav", 124.0, 220.0 },  { "Near.wav", 125.0, 220.0 }, { "Close.wav", 123.0, 329.63 },
                            { "Slow.wav", 90.0, 246.94 },  { "Fast.wav", 150.0, 293.66 }, { "Other.wav", 126.0, 185.0 } };
    for (const auto& t : tracks)
        ASSERT_TRUE (testkit::writeWav (music.getChildFile (t.name), clickedTone (12, t.bpm, t.rootHz))) << t.name;
    const auto base = "1:" + juce::String (platform::MediaLibrary::persistentIdFor ("Base.wav"));
    const auto cover = deckTwoCover (folder);
    // The browser opens on the tab it last showed: SUGGESTION.
    const auto config = folder.get().getChildFile (".config/BrenmarDJ");
    ASSERT_TRUE (config.createDirectory());
    ASSERT_TRUE (config.getChildFile ("UserDefaults.json").replaceWithText ("{ \"BrowseCurrentTabIndex\": 8, \"BrowseCurrentTabModeIndex\": 0 }"));
    const auto run = underXvfb (
        folder, juce::String (kFrameFunctions) + kStatusFunctions
                    + "unset XDG_CONFIG_HOME XDG_DATA_HOME\nexport DJLIBRARY='" DJLIBRARY_PATH "'\n"
                      "\"$DJLIBRARY\" --music Music import > import.txt 2>&1 || echo 'import failed' >> import.txt\n"
                      "rm -f out.txt\nmkfifo in\n\"$APP\" --audio-device null --window --screen 667x375 --scale 1.00 --stdin --verbose --music Music < in > out.txt 2>&1 &\n"
                      "pid=$!\nexec 3> in\n"
                    + kWaitForDecks
                    + "echo 'load 1 library:" + base + "' >&3\n"
                      "poll 60 \"said | grep -q 'deck1 paused at 0 ms'\"\n"
                      "xdotool search --sync --class '^BrenmarDJ$' > /dev/null\n"
                      "xdotool mousemove --sync " + juce::String (cover.x) + " " + juce::String (cover.y) + " click 1\n"
                      "for i in $(seq 1 600); do grep -q 'the browser is open' out.txt && break; sleep 0.1; done\n"
                      "for i in $(seq 1 1800); do grep -q 'SUGGESTION for deck 2 lists [1-9]' out.txt && break; sleep 0.1; done\n"
                      "drawn=$(frames)\nwaitForFrames $((drawn + 3))\nsleep 1\n"
                      "xwd -root -silent -out suggestion.xwd\n"
                      "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n"
                      // The same library (the demo tracks the start installed too).
                      "\"$DJLIBRARY\" --music Music related " + base + " > related.txt 2> related.err\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("exit 0")) << out;
    const auto imported = folder.file ("import.txt").loadFileAsString();
    ASSERT_FALSE (imported.contains ("import failed")) << imported;

    // `djlibrary related`: rank, TYPE:ID, title, artist, BPM, key.
    juce::StringArray expected, titles;
    for (const auto& line : juce::StringArray::fromLines (folder.file ("related.txt").loadFileAsString().trim()))
    {
        const auto fields = juce::StringArray::fromTokens (line, "\t", "");
        ASSERT_GE (fields.size(), 5) << line;
        expected.add (fields[1]);
        titles.add (fields[2] + " " + fields[4]);
    }
    ASSERT_FALSE (expected.isEmpty()) << imported;
    EXPECT_FALSE (expected.contains (base));
    // The folder's tracks within a BPM of the base lead those 34 and 26
    // BPM away.
    const auto rankOf = [&] (const juce::String& title) {
        for (int at = 0; at < titles.size(); ++at)
            if (titles[at].startsWith (title + " "))
                return at;
        return (int) titles.size();
    };
    for (const char* near : { "Near", "Close" })
        for (const char* far : { "Slow", "Fast" })
            EXPECT_LT (rankOf (near), rankOf (far)) << near << " " << far << ": " << titles.joinIntoString (", ");
    std::cout << "related: " << titles.joinIntoString (", ") << std::endl;

    // The page's own list, the last one it showed for deck 2.
    const auto listed = out.fromLastOccurrenceOf ("SUGGESTION for deck 2 lists ", false, false).upToFirstOccurrenceOf ("\n", false, false);
    auto rows = juce::StringArray::fromTokens (listed.fromFirstOccurrenceOf ("rows: ", false, false), ",", "");
    rows.trim();
    EXPECT_EQ (rows.joinIntoString (","), expected.joinIntoString (",")) << out;

    // Drawn: the strip names the base track's title and each row that
    // fits above the tab bar (52.5 points each, under the 44-point bar and
    // the 53-point strip) carries its title.
    const auto shot = testkit::readXwd (folder.file ("suggestion.xwd"));
    ASSERT_TRUE (shot.error.isEmpty()) << shot.error;
    const auto image = shot.image.getClippedImage ({ 0, 0, 667, 375 });
    testkit::writePng (image, juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("browser-suggestion.png"));
    const auto textIn = [&] (juce::Rectangle<int> area) {
        int text = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                text += c.getRed() > 90 || c.getGreen() > 90 || c.getBlue() > 90 ? 1 : 0;
            }
        return text;
    };
    EXPECT_GT (textIn ({ 60, 68, 200, 22 }), 30) << "the strip's title";
    for (int row = 0; row < std::min (4, rows.size()); ++row)
        EXPECT_GT (textIn ({ 130, 44 + 53 + (int) (52.5 * row) + 14, 250, 24 }), 30) << row;
}
