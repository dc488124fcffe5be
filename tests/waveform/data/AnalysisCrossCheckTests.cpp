// The zoom columns of a track against the colour overview the analysis
// writes into its .EXT file: both split the track into the same
// milliseconds, so each overview column's largest (smallest) byte is the
// largest (smallest) zoom peak over that column's milliseconds, / 256.

#include "ColumnTestSupport.h"

#include "tools/djanalyze/DjAnalyzeTestSupport.h"

#include "Source/analysis/Files/ColourOverviewFile.h"
#include "support/TemporaryFolder.h"
#include "support/ToolProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

constexpr int kOverviewColumns = db::kWholeWaveColumns;

// Builds one mono test signal, the same on each run because the random generator is seeded with
// the kind. Kind 0 peaks below 0.8 (0.5 + 0.3) and the noise below 0.5 x 1.0, so neither reaches
// full scale.
std::vector<float> generated (int kind, int rate, double seconds)
{
    const auto n = (std::size_t) (rate * seconds);
    std::vector<float> s (n, 0.0f);
    std::mt19937 random ((unsigned) kind);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    const auto clicks = testkit::clickTrack (124.0, rate, n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const double t = (double) i / rate;
        switch (kind)
        {
            case 0: s[i] = (float) (0.5 * std::sin (2.0 * M_PI * 220.0 * t) + 0.3 * std::sin (2.0 * M_PI * 3300.0 * t)); break;
            case 1: s[i] = clicks[i]; break;
            case 2: s[i] = noise (random) * (float) (0.6 + 0.4 * std::sin (0.7 * t)); break;
            // At 5.3 seconds this gives tone for 0-2 s, exact zeros for 2-4 s and tone again to
            // the end, so overview columns inside the gap must come out as zero.
            case 3: s[i] = std::fmod (t, 4.0) < 2.0 ? (float) (0.7 * std::sin (2.0 * M_PI * 80.0 * t)) : 0.0f; break;
            // The envelope restarts at 1 each second and has fallen to exp (-3), about 0.05, just
            // before the next, which puts sharp attacks beside quiet tails.
            default: s[i] = (float) (0.8 * std::sin (2.0 * M_PI * 1000.0 * t) * std::exp (-std::fmod (t, 1.0) * 3.0)); break;
        }
    }
    return s;
}

// Truncates toward zero instead of rounding down: 32767 gives 127, -32768 gives -128, and -300
// gives -1, not -2.
int toByte (float v) { return (int) std::trunc (v / 256.0f); }

} // namespace

TEST (WaveColumnsAgainstAnalysis, OverviewBytesAreTheZoomPeaksOfTheirMilliseconds)
{
    struct Track
    {
        const char* name;
        int kind, rate;
    };
    const Track tracks[] = { { "tones", 0, 44100 }, { "clicks", 1, 44100 }, { "noise", 2, 48000 },
                             { "gaps", 3, 44100 }, { "bursts", 4, 48000 } };
    testkit::TemporaryFolder temp;
    for (const auto& track : tracks)
    {
        const auto wav = temp.file (juce::String (track.name) + ".wav");
        ASSERT_TRUE (djanalyzetest::writeWav (wav, generated (track.kind, track.rate, 5.3), track.rate));
        // Each track gets its own documents folder, so the search below finds the single .EXT file
        // of this run and none from an earlier track.
        const auto documents = temp.file (juce::String (track.name) + "/Documents");
        const auto run = testkit::runTool (DJANALYZE_PATH, { wav.getFullPathName(), "--documents", documents.getFullPathName() },
                                           120000);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto exts = documents.getChildFile (".BrenmarDJ/Analyze").findChildFiles (juce::File::findFiles, true, "*.EXT");
        ASSERT_EQ (exts.size(), 1);
        std::array<db::sWholeWaveInfo, kOverviewColumns> overview {};
        int count = 0;
        ASSERT_EQ (db::readAnalyzeFileHeader (exts[0].getFullPathName(), overview.data(), count), 0);

        waveform::WaveFileReader reader (wav.getFullPathName(),
                                         vqxfrm::AudioReaderFactory::getInstance().createReaderFor (wav.getFullPathName()));
        waveform::WaveConverter converter;
        converter.init (&reader, waveform::kColumnRate, 1);
        const auto total = (int) converter.getTotalColumns();
        // With more milliseconds than overview columns, each overview column spans at least one
        // millisecond. Otherwise the loop below could leave largest and smallest at their starting
        // values.
        ASSERT_GT (total, kOverviewColumns);
        wavetest::Columns zoom (total);
        converter.produceColumns (0, zoom.outputs(), total);

        int off = 0, largestDifference = 0;
        for (int c = 0; c < kOverviewColumns; ++c)
        {
            // Both bounds round up, so one column's end is the next one's first and the last end
            // is total. With 10 milliseconds over 4 columns the bounds would be 0, 3, 5, 8, 10.
            // The product is taken in 64 bits before the division.
            const auto first = (int) (((std::int64_t) total * c + kOverviewColumns - 1) / kOverviewColumns);
            const auto end = (int) (((std::int64_t) total * (c + 1) + kOverviewColumns - 1) / kOverviewColumns);
            float largest = -32768.0f, smallest = 32767.0f;
            for (int ms = first; ms < end; ++ms)
            {
                largest = std::max (largest, zoom.at (waveform::kChannelMaximum, ms));
                smallest = std::min (smallest, zoom.at (waveform::kChannelMinimum, ms));
            }
            const int dMax = std::abs (toByte (largest) - overview[(std::size_t) c].maximum);
            const int dMin = std::abs (toByte (smallest) - overview[(std::size_t) c].minimum);
            largestDifference = std::max ({ largestDifference, dMax, dMin });
            // A column counts once even when both bytes are off. A difference of exactly 1 is
            // tolerated, but still shows in the printed largest difference.
            off += (dMax > 1 || dMin > 1) ? 1 : 0;
        }
        EXPECT_EQ (off, 0) << track.name << ": columns off by more than 1, largest difference " << largestDifference;
        std::printf ("%s (%d Hz): largest byte difference %d\n", track.name, track.rate, largestDifference);
    }
}
