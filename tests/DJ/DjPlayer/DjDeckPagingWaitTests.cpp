// The offline render waits for the paging source: a deck reading a track
// whose pages arrive far slower than blocks are rendered still plays every
// block from the file, forward and backward, never a block of silence
// standing in for a page not yet read.

#include "DeckTestRig.h"
#include "ForwardingTrackReader.h"

#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace
{
constexpr const char* kSlowSuffix = ".slow";

// A track reader that takes 1 ms for every 1,024 frames it reads (about 23
// times real time, far slower than the render), reading the file named by
// its location without the suffix.
class SlowReader : public decktest::ForwardingTrackReader
{
public:
    SlowReader() : ForwardingTrackReader (kSlowSuffix) {}

    void read (std::int64_t firstFrame, vqxfrm::Float2* destination, std::int32_t frameCount) override
    {
        std::this_thread::sleep_for (std::chrono::microseconds (1000LL * frameCount / 1024));
        ForwardingTrackReader::read (firstFrame, destination, frameCount);
    }
};

class SlowReaderFactory : public vqxfrm::IIndividualReaderFactory
{
public:
    vqxfrm::AbstractReader* createReader (const juce::String& location) override
    {
        return locationEndsWith (location, kSlowSuffix) ? new SlowReader() : nullptr;
    }
};

// Seeded noise: every stretch of the track differs from every other.
std::vector<float> noise (double seconds)
{
    std::vector<float> x (static_cast<std::size_t> (seconds * 44100.0));
    std::uint32_t state = 12345u;
    for (auto& v : x)
    {
        state = state * 1664525u + 1013904223u;
        v = (static_cast<float> (state >> 8) / 16777216.0f - 0.5f) * 0.8f;
    }
    return x;
}

double rms (const float* x, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return std::sqrt (sum / count);
}

// The normalised correlation of `a` and `b` over `count` samples.
double correlation (const float* a, const float* b, int count)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (int i = 0; i < count; ++i)
    {
        ab += static_cast<double> (a[i]) * b[i];
        aa += static_cast<double> (a[i]) * a[i];
        bb += static_cast<double> (b[i]) * b[i];
    }
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt (aa * bb) : 0.0;
}
} // namespace

TEST (DeckPagingWait, ATrackReadFarSlowerThanTheRenderPlaysEveryBlockFromTheFile)
{
    vqxfrm::AudioReaderFactory::getInstance().addFactory (new SlowReaderFactory());
    const auto track = noise (12.0);

    struct Case
    {
        const char* what;
        const char* commands;
        bool forward;
    };
    const Case cases[] = {
        { "forward from the start", "0 deck1 vinyl off\n0 deck1 play\n", true },
        { "backward from 10 s", "0 deck1 vinyl off\n0 deck1 seek 10000\n0 deck1 reverse\n0 deck1 play\n", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        decktest::DeckRig rig (512);
        const auto path = rig.writeSamples ("noise.wav", track);
        ASSERT_TRUE (juce::File (path).copyFileTo (juce::File (path + kSlowSuffix)));
        rig.command ("0 deck1 load " + path + kSlowSuffix + "\n" + c.commands);
        std::vector<float> out;
        // 7 s of play: over a second of the reader's own time, past the
        // reach the source keeps buffered ahead.
        const int blocks = 7 * 44100 / 512;
        rig.render (blocks, &out);
        ASSERT_EQ (out.size(), static_cast<std::size_t> (blocks) * 512u);

        // Where the file's samples sit in the output: the lag that best
        // matches a stretch well into the play.
        const int probe = 44100;
        int lag = 0;
        double best = 0.0;
        if (c.forward)
        {
            for (int shift = -2048; shift <= 2048; ++shift)
                if (const auto r = correlation (out.data() + probe, track.data() + probe + shift, 1024); r > best)
                    best = r, lag = shift;
        }

        // Every block after the start's fade is the track: loud, and, going
        // forward, the file's own samples at one steady lag.
        for (int b = 4; b < blocks; ++b)
        {
            const float* block = out.data() + static_cast<std::ptrdiff_t> (b) * 512;
            ASSERT_GT (rms (block, 512), 0.1) << "block " << b << " is silent; deck at " << decktest::position (rig.deck (0))
                                              << (decktest::playing (rig.deck (0)) ? ", playing" : ", stopped");
            if (c.forward)
            {
                ASSERT_GT (correlation (block, track.data() + b * 512 + lag, 512), 0.99) << "block " << b;
            }
        }
    }
}
