// Play and pause: every transition of a full-scale 1 kHz sine follows the
// raised-cosine fade, also when a command lands inside a running fade.
#include "DeckTestRig.h"

#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

namespace
{
using decktest::DeckRig;

constexpr int kFade = 44;
constexpr double kOmega = 2.0 * M_PI * 1000.0 / 44100.0;

std::array<double, kFade> fadeTable()
{
    std::array<double, kFade> table {};
    for (int k = 0; k < kFade; ++k)
        table[static_cast<std::size_t> (k)] = 0.5 - 0.5 * std::cos (k * M_PI / kFade);
    return table;
}

struct Event
{
    int block;
    bool play;
};

TEST (DeckPlayPause, TransitionsFollowTheRaisedCosineFromThePresentLevel)
{
    // 16-frame blocks put commands inside the 44-sample fades; the fastest
    // vinyl rates let play and pause take the plain fades.
    constexpr int kBlock = 16;
    DeckRig rig (kBlock);
    const auto track = rig.writeSine ("a.wav", 1000.0, 20.0, 1.0);
    rig.command ("0 deck1 load " + track + "\n0 deck1 vinylrates 1000 1000\n");

    // Runs start from silence and are measured once the engine settled at
    // speed 1.0; inside a run pauses and plays follow closely (1 or 2 blocks
    // land inside the running fade, 3 or more let it end).
    std::mt19937 random (20261214);
    std::vector<Event> events { { 1, true } };
    std::vector<int> runStarts { 1 };
    int block = 1;
    bool playing = true;
    while (block < 20000)
    {
        const bool freshRun = playing && events.back().block == runStarts.back();
        const int gap = freshRun ? 160 : std::uniform_int_distribution<int> (1, 4) (random);
        block += gap;
        playing = ! playing;
        if (playing && gap >= 3)
            runStarts.push_back (block);
        events.push_back ({ block, playing });
    }

    std::vector<float> out;
    std::size_t next = 0;
    for (int b = 0; b <= block + 200; ++b)
    {
        if (next < events.size() && events[next].block == b)
            rig.command (events[next++].play ? "0 deck1 play" : "0 deck1 pause");
        rig.render (1, &out);
    }

    const auto table = fadeTable();
    int transitionsMeasured = 0;
    for (std::size_t r = 0; r < runStarts.size(); ++r)
    {
        // The run's sinusoid, fitted over 256 samples at full level.
        const std::size_t fitStart = static_cast<std::size_t> (runStarts[r] * kBlock + 1024);
        double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
        for (std::size_t n = fitStart; n < fitStart + 256; ++n)
        {
            const double s = std::sin (kOmega * n), c = std::cos (kOmega * n), y = out[n] / table[kFade - 1];
            ss += s * s, sc += s * c, cc += c * c, ys += y * s, yc += y * c;
        }
        const double det = ss * cc - sc * sc;
        const double a = (ys * cc - yc * sc) / det, bcoef = (yc * ss - ys * sc) / det;
        const double amplitude = std::hypot (a, bcoef);
        ASSERT_GT (amplitude, 0.9);

        const std::size_t runEnd = r + 1 < runStarts.size() ? static_cast<std::size_t> (runStarts[r + 1] * kBlock) : out.size();
        long lastIndex = -1;
        std::size_t lastSample = 0;
        bool sawFade = false;
        for (std::size_t n = fitStart; n < runEnd; ++n)
        {
            const double s = a * std::sin (kOmega * n) + bcoef * std::cos (kOmega * n);
            if (std::abs (s) < 0.5 * amplitude)
                continue;
            const double g = out[n] / s;
            long k = 0;
            for (long i = 1; i < kFade; ++i)
                if (std::abs (g - table[static_cast<std::size_t> (i)]) < std::abs (g - table[static_cast<std::size_t> (k)]))
                    k = i;
            ASSERT_NEAR (g, table[static_cast<std::size_t> (k)], 1e-4) << "sample " << n << " of run " << r;
            if (lastIndex >= 0)
            {
                ASSERT_LE (std::abs (k - lastIndex), static_cast<long> (n - lastSample)) << "sample " << n << " of run " << r;
            }
            sawFade = sawFade || (k > 0 && k < kFade - 1);
            lastIndex = k;
            lastSample = n;
        }
        transitionsMeasured += sawFade ? 1 : 0;
    }
    EXPECT_GE (transitionsMeasured, static_cast<int> (runStarts.size()) - 1);

    // Starts from silence glide up from standstill; no step is larger than
    // the full-scale sine's own.
    float largest = 0.0f;
    for (std::size_t n = 1; n < out.size(); ++n)
        largest = std::max (largest, std::abs (out[n] - out[n - 1]));
    EXPECT_LE (largest, 2.0 * std::sin (M_PI * 1000.0 / 44100.0) + 1e-3);
}

TEST (DeckPlayPause, APlayInsideAPausingFadeKeepsTheDeckPlaying)
{
    DeckRig rig (16);
    const auto track = rig.writeSine ("a.wav", 1000.0, 5.0, 1.0);
    rig.command ("0 deck1 load " + track + "\n0 deck1 vinylrates 1000 1000\n0 deck1 play\n");
    rig.render (200);

    rig.command ("0 deck1 pause");
    rig.render (1);
    EXPECT_GT (rig.deck (0).getCore().getFaderLevel(), 0);
    rig.command ("0 deck1 play");
    std::vector<float> out;
    rig.render (100, &out);

    EXPECT_TRUE (rig.deck (0).getPlayState()->playing.load());
    EXPECT_EQ (rig.deck (0).getCore().getFaderLevel(), kFade - 1);
    float tail = 0.0f;
    for (std::size_t n = out.size() - 256; n < out.size(); ++n)
        tail = std::max (tail, std::abs (out[n]));
    EXPECT_GT (tail, 0.9f);
}

} // namespace
