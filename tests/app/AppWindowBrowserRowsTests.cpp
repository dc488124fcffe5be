// The browser's track rows in the application's window (xvfb-run, xdotool):
// over twenty generated tracks the search narrows the rows, "analyse all"
// analyses every track under its done/total alert and the rows then show
// their BPM, the BPM sort and its reverse order the rows both ways, and ADD
// TRACKS imports the file the desktop's chooser picked into Files, with its
// library row.

#include "AppWindowSupport.h"

#include "support/TemporaryFolder.h"
#include "support/codec/CodecFixtures.h"
#include "support/ui/Snapshot.h"
#include "support/ui/XvfbRunner.h"
#include "support/ui/XwdReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <vector>

namespace
{
constexpr int kScale = 2;

// `seconds` of clicks on every beat of `bpm` over a quiet 220 Hz tone,
// stereo 16-bit at 44.1 kHz.
testkit::Pcm beatTrack (int seconds, double bpm)
{
    testkit::Pcm pcm;
    const int beat = (int) std::lround (44100.0 * 60.0 / bpm);
    for (int i = 0; i < 44100 * seconds; ++i)
    {
        const int inBeat = i % beat;
        double v = 2000.0 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / 44100.0);
        if (inBeat < 900)
            v += 20000.0 * std::exp (-inBeat / 150.0) * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * inBeat / 44100.0);
        const auto s = (std::int32_t) std::lround (v);
        pcm.samples.push_back (s);
        pcm.samples.push_back (s);
    }
    return pcm;
}

// A point of the 667 x 375-point window in pixels, as xdotool takes it.
juce::String at (double x, double y) { return juce::String (std::lround (x * kScale)) + " " + juce::String (std::lround (y * kScale)); }

bool isText (juce::Colour c) { return c.getRed() > 150 && c.getGreen() > 150 && c.getBlue() > 150; }

// The rows of the list drawn in a screenshot: the bands of text in the
// title column (100 to 269 points) below the search bar and above the tab
// bar, as [top, bottom) pixel lines.
std::vector<juce::Range<int>> rowBands (const juce::Image& image)
{
    std::vector<juce::Range<int>> bands;
    int gap = 1000;
    for (int y = 82 * kScale; y < 326 * kScale; ++y)
    {
        int bright = 0;
        for (int x = 100 * kScale; x < 269 * kScale; ++x)
            bright += isText (image.getPixelAt (x, y)) ? 1 : 0;
        if (bright < 2)
        {
            ++gap;
            continue;
        }
        if (gap > 12 || bands.empty())
            bands.push_back ({ y, y + 1 });
        else
            bands.back().setEnd (y + 1);
        gap = 0;
    }
    std::vector<juce::Range<int>> rows;
    for (const auto& band : bands)
        if (band.getLength() >= 8)
            rows.push_back (band);
    return rows;
}

// Bright pixels of the BPM column (503 to 545 points) beside a row.
int bpmPixels (const juce::Image& image, juce::Range<int> row)
{
    int bright = 0;
    for (int y = row.getStart() - 6; y < row.getEnd() + 6; ++y)
        for (int x = 503 * kScale; x < 545 * kScale; ++x)
            bright += isText (image.getPixelAt (x, y)) ? 1 : 0;
    return bright;
}

// Pixels that differ between row strip `a` of one picture and strip `b` of
// another (rows of 52.5 points from the list's top, no section headers),
// left of the section index at the list's right edge (its entries follow
// the order, not the rows).
int stripDifference (const juce::Image& one, int a, const juce::Image& other, int b)
{
    const int top = 81 * kScale, height = (int) std::lround (52.5 * kScale);
    int differing = 0;
    for (int y = 2; y < height - 2; ++y)
        for (int x = 0; x < 640 * kScale; ++x)
            differing += one.getPixelAt (x, top + a * height + y) != other.getPixelAt (x, top + b * height + y) ? 1 : 0;
    return differing;
}

juce::Image shot (const testkit::TemporaryFolder& folder, const juce::String& name)
{
    const auto read = testkit::readXwd (folder.file (name + ".xwd"));
    EXPECT_TRUE (read.error.isEmpty()) << name << ": " << read.error;
    if (! read.error.isEmpty())
        return juce::Image (juce::Image::RGB, 667 * kScale, 375 * kScale, true);
    const auto image = read.image.getClippedImage ({ 0, 0, 667 * kScale, 375 * kScale });
    testkit::writePng (image, juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("browser-rows-" + name + ".png"));
    return image;
}
} // namespace

TEST (AppWindowBrowserRows, TwentyTracksAreSearchedAnalysedSortedAndAFileIsAdded)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    // Twenty tracks, four of them with "Bass" in their titles, each at its
    // own tempo.
    const auto music = folder.get().getChildFile ("Music");
    ASSERT_TRUE (music.createDirectory());
    juce::StringArray titles;
    for (int i = 1; i <= 20; ++i)
    {
        const bool bass = i == 4 || i == 9 || i == 13 || i == 18;
        const auto title = (bass ? "Bass Line " : "Track ") + juce::String (i).paddedLeft ('0', 2);
        titles.add (title);
        ASSERT_TRUE (testkit::writeWav (music.getChildFile (title + ".wav"), beatTrack (5, 80.0 + 4.0 * i)));
    }
    int bassTitles = 0;
    for (const auto& title : titles)
        bassTitles += title.containsIgnoreCase ("bass") ? 1 : 0;
    // The file the chooser picks; the desktop's chooser is zenity, here a
    // script that answers with that file and keeps what it was asked.
    const auto picked = folder.get().getChildFile ("picked/Zebra Import.wav");
    ASSERT_TRUE (picked.getParentDirectory().createDirectory());
    ASSERT_TRUE (testkit::writeWav (picked, beatTrack (2, 120.0)));
    const auto zenity = folder.get().getChildFile ("bin/zenity");
    ASSERT_TRUE (zenity.getParentDirectory().createDirectory());
    ASSERT_TRUE (zenity.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$HOME/zenity-args.txt\"\nprintf '%s\\n' '"
                                         + picked.getFullPathName() + "'\n",
                                         false, false, "\n"));
    ASSERT_TRUE (zenity.setExecutePermission (true));

    // `shown` waits for the frames drawn after an action; `said LINE N` until
    // out.txt holds LINE N times (at most 600 s).
    // (The pop-ups and alerts slide for a quarter of a second: half a second
    // more, then a frame drawn after it.)
    const juce::String helpers = "shown() { drawn=$(frames); \"$@\"; waitForFrames $((drawn + 3)); sleep 0.5; drawn=$(frames); waitForFrames $((drawn + 1)); }\n"
                                 "said() { for i in $(seq 1 6000); do [ \"$(grep -c \"$1\" out.txt)\" -ge \"$2\" ] && return 0; sleep 0.1; done; return 1; }\n"
                                 "click() { xdotool mousemove --sync $1 $2 click 1; }\n"
                               + juce::String (kSearchFunctions);
    const juce::String search = "shown click " + at (280, 63) + "\n";
    const juce::String sortBy = "shown click " + at (590, 63) + "\nshown click " + at (500, 154) + "\n"; // BPM
    const auto run = underXvfb (
        folder,
        juce::String (kFrameFunctions) + helpers
            + "export PATH=\"$HOME/bin:$PATH\"\nunset XDG_CONFIG_HOME XDG_DATA_HOME\nrm -f out.txt\nmkfifo in\n"
              "\"$APP\" --audio-device null --window --screen 667x375 --scale 2.00 --stdin --verbose --music Music < in > out.txt 2>&1 &\n"
              "pid=$!\nexec 3> in\n"
            + kWaitForDecks
            + "xdotool search --sync --class '^BrenmarDJ$' > /dev/null\n"
              // Deck 1's cover opens the browser.
              "click " + at (157.5, 45) + "\nsaid 'the browser is open' 1\nshown true\n"
              // Two tracks analysed: the list narrowed to them, analysed.
            + "searchFor " + at (280, 63) + " 'bass line 1'\nxwd -root -silent -out two.xwd\n"
            + "click " + at (639, 63) + "\nsaid 'the analysis of all tracks ended' 1\n"
            + search + "erased 11\n"
              // "bass" narrows the rows.
            + "searchFor " + at (280, 63) + " bass\nxwd -root -silent -out bass.xwd\n"
              "erased 4\n"
              // Analyse all: to 20/20, then the rows show their BPM.
              "click " + at (639, 63) + "\nsaid 'the analysis of all tracks ended' 2\nshown true\nxwd -root -silent -out analysed.xwd\n"
              "xdotool mousemove --sync " + at (300, 200) + "\nshown xdotool click --repeat 40 --delay 20 5\nxwd -root -silent -out bottom.xwd\n"
              "shown xdotool click --repeat 40 --delay 20 4\n"
              // The BPM sort and its reverse over the bass tracks.
            + "searchFor " + at (280, 63) + " bass\n" + sortBy + "xwd -root -silent -out bpm.xwd\n" + sortBy
            + "xwd -root -silent -out reversed.xwd\n" + search + "erased 4\n"
              // Files, narrowed to the name of the file to add; ADD TRACKS.
              "shown click " + at (44, 350) + "\nxwd -root -silent -out libraries.xwd\nshown click " + at (100, 273) + "\n"
            + "searchFor " + at (280, 63) + " zebra\nxwd -root -silent -out before.xwd\n"
            + "click " + at (195.5, 351) + "\n"
              "for i in $(seq 1 600); do [ -f zenity-args.txt ] && break; sleep 0.1; done\n"
              "for i in $(seq 1 600); do echo 'library list' >&3; sleep 0.1; grep -q 'Zebra Import' out.txt && break; done\n"
              "shown true\nxwd -root -silent -out after.xwd\n"
              "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("exit 0")) << out;
    // The chooser that answered is gone by the end.
    EXPECT_FALSE (out.contains ("Leaked objects")) << out;

    // The two analysed first; then the run over all twenty starts at 4/20
    // (two analysed, two queued) and reaches 20/20.
    EXPECT_TRUE (out.contains ("Browser: analysing all tracks 2/2")) << out;
    EXPECT_TRUE (out.contains ("Browser: analysing all tracks 4/20")) << out;
    EXPECT_TRUE (out.contains ("Browser: analysing all tracks 20/20")) << out;
    EXPECT_FALSE (out.contains ("Browser: analysing all tracks 21/20")) << out;

    const auto two = shot (folder, "two");
    EXPECT_EQ (rowBands (two).size(), 2u);
    // As many rows as titles with "bass".
    const auto bass = shot (folder, "bass");
    EXPECT_EQ ((int) rowBands (bass).size(), bassTitles);

    // Every row shown, at the top of the list and at its end, has a BPM.
    for (const char* name : { "analysed", "bottom" })
    {
        const auto image = shot (folder, name);
        const auto rows = rowBands (image);
        EXPECT_GE (rows.size(), 3u) << name;
        for (const auto& row : rows)
            EXPECT_GT (bpmPixels (image, row), 20) << name << " row at " << row.getStart();
    }

    // BPM ascending, then descending: the same four rows in reverse.
    const auto bpm = shot (folder, "bpm"), reversed = shot (folder, "reversed");
    ASSERT_EQ ((int) rowBands (bpm).size(), bassTitles);
    for (int k = 0; k < bassTitles; ++k)
    {
        EXPECT_LT (stripDifference (bpm, k, reversed, bassTitles - 1 - k), 20) << k;
        if (2 * k + 1 != bassTitles)
        {
            EXPECT_GT (stripDifference (bpm, k, reversed, k), 200) << k;
        }
    }

    // The chooser was asked for several audio files; the picked one was
    // copied (beside the picked one, a second file of its name) with its
    // library row, an imported file's ("7:ID TITLE" in the session's list),
    // and its row shows under Files.
    const auto asked = folder.file ("zenity-args.txt").loadFileAsString();
    EXPECT_TRUE (asked.contains ("--multiple")) << asked;
    EXPECT_TRUE (asked.contains ("*.wav")) << asked;
    EXPECT_EQ (folder.get().findChildFiles (juce::File::findFiles, true, "Zebra Import.wav").size(), 2) << out;
    bool registered = false;
    for (const auto& line : juce::StringArray::fromLines (out))
        registered = registered
                     || (line.contains (" Zebra Import")
                         && line.upToFirstOccurrenceOf (" Zebra Import", false, false).fromLastOccurrenceOf (" ", false, false).startsWith ("7:"));
    EXPECT_TRUE (registered) << out;
    shot (folder, "libraries");
    EXPECT_EQ (rowBands (shot (folder, "before")).size(), 0u);
    EXPECT_EQ (rowBands (shot (folder, "after")).size(), 1u);
}
