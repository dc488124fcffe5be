// The deck screen's chrome in the application's window on an X display of
// its own (xvfb-run): the transition effect chosen on the chooser outlives
// a restart, and a recording made over a crossfade leaves a cue sheet of the
// tracks that went on air.

#include "AppWindowSupport.h"

#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/TransitionFxViewController.h"
#include "Source/screens/deck/layouts/JogcView.h"
#include "Source/recording/CueSheetTrackList.h"

#include "support/ui/Snapshot.h"
#include "support/ui/XwdReader.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{
// Where the centre panel's controls and the chooser's "ECHO SPIN CUT IN"
// lie in the jog layout of a 1334 × 750 window (window pixels at scale 1),
// and the transition button as it reads "FILTER MIX" and "ECHO SPIN CUT
// IN", from the screen drawn headless.
struct ChromePoints
{
    juce::Point<int> edit, echoSpinCutIn;
    juce::Rectangle<int> crossFader, transitionButton;
    juce::Image filterMix, echoSpin;
};

ChromePoints chromePoints (const testkit::TemporaryFolder& folder)
{
    auto window = headlessWindow (folder, "headless-chrome.json");
    auto screen = deck::JogMainViewController::sharedInstance();
    window->layoutIfNeeded();
    const auto rect = [] (const ui::View& v) { return v.convertRectTo (v.getBounds(), nullptr).getSmallestIntegerContainer(); };
    ChromePoints points;
    auto& panel = *screen->centrePanel();
    points.edit = rect (*panel.TransitionEditBtn_).getCentre();
    points.crossFader = rect (*panel.CrossFader_);
    points.transitionButton = rect (*panel.TransitionBtn_);
    points.filterMix = window->snapshot().getClippedImage (points.transitionButton);
    deck::TransitionFxViewController::chgEffect (*screen, 7);
    points.echoSpin = window->snapshot().getClippedImage (points.transitionButton);
    deck::TransitionFxViewController::chgEffect (*screen, deck::TransitionFxViewController::kDefaultIndex);
    auto navigation = deck::TransitionFxViewController::presentChooser (*screen);
    ui::Clock::shared().advance (1.0);
    window->layoutIfNeeded();
    auto* chooser = dynamic_cast<deck::TransitionFxViewController*> (navigation->viewControllers().front().get());
    points.echoSpinCutIn = rect (*chooser->tfxBtns[7]).getCentre();
    screen->dismiss (false);
    navigation.reset();
    window->setRootViewController (nullptr);
    platform::UserDefaults::setStandardFile ({});
    return points;
}

// Pixels of `shot` at `area` that differ from `expected` by more than a few
// levels.
int pixelsDiffering (const juce::Image& shot, juce::Rectangle<int> area, const juce::Image& expected)
{
    int off = 0;
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto a = shot.getPixelAt (area.getX() + x, area.getY() + y), b = expected.getPixelAt (x, y);
            if (differsVisibly (a, b))
                ++off;
        }
    return off;
}

} // namespace

// EDIT on the centre panel opens the chooser; "ECHO SPIN CUT IN" selects
// effect 7 in the engine and is kept: after a restart the transition button
// reads it and the engine has it again. With both decks playing, deck 1
// alone heard, a recording over a crossfade to deck 2 ends with a cue sheet
// beside the file: two tracks, the second on air when the crossfade was.
TEST (AppWindow, TheChosenTransitionEffectOutlivesARestartAndARecordingLeavesItsCueSheet)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    ASSERT_TRUE (writeTone (folder.file ("one.wav"), 40));
    ASSERT_TRUE (writeTone (folder.file ("two.wav"), 40));
    const auto points = chromePoints (folder);
    const auto at = [] (juce::Point<int> p) { return juce::String (p.x) + " " + juce::String (p.y); };
    // The crossfader moves by the distance dragged: from one end of the
    // slider past the other, in steps (each waits for a frame).
    const auto slide = [&] (bool toRight) {
        const auto& fader = points.crossFader;
        const int from = toRight ? fader.getX() + 2 : fader.getRight() - 2, to = toRight ? fader.getRight() + 30 : fader.getX() - 30;
        juce::String s;
        s << "xdotool mousemove --sync " << from << " " << fader.getCentreY() << " mousedown 1\n";
        for (int step = 1; step <= 10; ++step)
            s << "xdotool mousemove --sync " << from + (to - from) * step / 10 << " " << fader.getCentreY()
              << "; drawn=$(frames); waitForFrames $((drawn + 1))\n";
        return s + "xdotool mouseup 1\n";
    };
    const juce::String start = juce::String (kFrameFunctions) + kStatusFunctions + kTapFunction
                             + "unset XDG_CONFIG_HOME XDG_DATA_HOME\nmkfifo in\n\"$APP\" --audio-device null --window --stdin --verbose < in > out.txt 2>&1 &\n"
                               "pid=$!\nexec 3> in\necho 'events on' >&3\n"
                             + kWaitForDecks + "xdotool search --sync --class '^BrenmarDJ$' > /dev/null\n";
    const juce::String end = "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n";
    // The recording's milliseconds and the frames rendered by the last
    // status reply; `renderedTo N` holds once N frames are.
    const juce::String recordedMs = "recordedMs() { said | sed -n 's/.*; recording \\([0-9]*\\) ms.*/\\1/p'; }\n"
                                    "rendered() { said | sed -n 's/.*; \\([0-9]*\\) frames rendered.*/\\1/p'; }\n"
                                    "renderedTo() { [ \"$(rendered)\" -ge \"$1\" ]; }\n";
    {
        SCOPED_TRACE ("first start");
        const auto run = underXvfb (folder, start + recordedMs
                                                + "echo 'load 1 one.wav 120 0' >&3\necho 'load 2 two.wav 120 0' >&3\n"
                                                  "poll 600 \"said | grep -q 'deck1 paused at 0 ms' && said | grep -q 'deck2 paused at 0 ms'\"\n"
                                                + "tap " + at (points.edit) + "\ntap " + at (points.echoSpinCutIn) + "\n"
                                                + "poll 60 \"said | grep -q '; transition 7'\"\nsaid > chosen.txt\n"
                                                  "echo 'deck1 play' >&3\necho 'deck2 play' >&3\n"
                                                  "poll 60 \"said | grep -q 'deck1 playing' && said | grep -q 'deck2 playing'\"\n"
                                                + slide (false)
                                                + "poll 60 \"said | grep -q 'xfader 0.000'\"\n"
                                                  // The mixer hears both decks for 0.3 s after the
                                                  // crossfader reached its end.
                                                  "poll 60 \"renderedTo $(( $(rendered) + 44100 ))\"\n"
                                                  "echo 'record start' >&3\npoll 120 'recordedFor 2000'\n"
                                                  "echo \"$(recordedMs)\" > before.txt\n"
                                                + slide (true)
                                                + "poll 60 \"said | grep -q 'xfader 1.000'\"\n"
                                                  "after=$(recordedMs)\necho \"$after\" > after.txt\n"
                                                  "poll 120 \"recordedFor $((after + 2000))\"\n"
                                                  "echo 'record stop' >&3\npoll 120 \"said | grep -q 'not recording'\"\n"
                                                  "for i in $(seq 1 600); do ls .local/share/BrenmarDJ/Documents/Recording/*.cue > /dev/null 2>&1 && break; sleep 0.1; done\n"
                                                + end);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto out = folder.file ("out.txt").loadFileAsString();
        EXPECT_TRUE (out.contains ("exit 0")) << out;
        EXPECT_TRUE (folder.file ("chosen.txt").loadFileAsString().contains ("; transition 7")) << out;
        const auto settings = folder.file (".config/BrenmarDJ/UserDefaults.json").loadFileAsString();
        EXPECT_EQ (juce::JSON::parse (settings).getProperty ("FILTER MIX", {}).toString(), "ECHO SPIN CUT IN") << settings;

        const auto sheets = folder.file (".local/share/BrenmarDJ/Documents/Recording").findChildFiles (juce::File::findFiles, false, "*.cue");
        ASSERT_EQ (sheets.size(), 1) << out;
        const auto sheet = sheets[0].loadFileAsString();
        EXPECT_TRUE (sheets[0].withFileExtension ("WAV").existsAsFile()) << sheets[0].getFullPathName();
        EXPECT_EQ (juce::StringArray::fromLines (sheet).indexOf ("FILE \"" + sheets[0].withFileExtension ("WAV").getFileName() + "\" WAVE"), 4)
            << sheet;
        // Read back as the upload reads it.
        const auto tracks = vqxfrm::CueSheetTrackList::parse (sheet);
        ASSERT_EQ (tracks.size(), 2u) << sheet;
        const int before = folder.file ("before.txt").loadFileAsString().getIntValue();
        const int after = folder.file ("after.txt").loadFileAsString().getIntValue();
        ASSERT_GT (after, before) << out;
        const int first = (int) vqxfrm::CueSheetTrackList::startSeconds (tracks[0].index);
        const int second = (int) vqxfrm::CueSheetTrackList::startSeconds (tracks[1].index);
        std::cout << "on air at " << tracks[0].index << " and " << tracks[1].index << "; the crossfade ran from " << before << " to " << after
                  << " ms of the recording" << std::endl;
        // The recording time label counts whole seconds.
        EXPECT_GE (first, 0) << sheet;
        EXPECT_LE (first, 1) << sheet;
        EXPECT_GE (second - first, before / 1000 - 1) << sheet;
        EXPECT_LE (second - first, after / 1000 + 1) << sheet;
    }
    {
        SCOPED_TRACE ("second start");
        folder.file ("out.txt").deleteFile();
        folder.file ("in").deleteFile();
        const auto run = underXvfb (folder, start + "ask\nsaid > status.txt\ndrawn=$(frames)\nwaitForFrames $((drawn + 2))\n"
                                                    "xwd -root -silent -out restarted.xwd\n"
                                                + end);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto out = folder.file ("out.txt").loadFileAsString();
        EXPECT_TRUE (folder.file ("status.txt").loadFileAsString().contains ("; transition 7")) << out;
        const auto shot = testkit::readXwd (folder.file ("restarted.xwd"));
        ASSERT_TRUE (shot.error.isEmpty()) << shot.error;
        testkit::writePng (shot.image.getClippedImage (points.transitionButton.expanded (40)),
                           juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("deck-screen-transition-button.png"));
        const int offEcho = pixelsDiffering (shot.image, points.transitionButton, points.echoSpin);
        const int offFilter = pixelsDiffering (shot.image, points.transitionButton, points.filterMix);
        std::cout << "transition button: " << offEcho << " pixels off \"ECHO SPIN CUT IN\", " << offFilter << " off \"FILTER MIX\"" << std::endl;
        EXPECT_LE (offEcho, 4);
        EXPECT_GT (offFilter, 40);
    }
}
