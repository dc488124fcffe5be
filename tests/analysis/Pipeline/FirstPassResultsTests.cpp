// The first pass of the analysis worker over generated tracks, fed as the
// worker feeds it (two-second chunks on the 16-bit scale): beat analyser,
// colour overview, loudness and key signal, then the beat run and the key
// detection. Every value they give (each beat's position, interval and
// band, the tempo, the overview's bytes, the gain and peak, the key) goes
// into one digest, which must be the one recorded: a change that is meant
// to make the analysis cheaper must leave every result as it was, to the
// bit. The digests hold for this build's libraries (the signals' and the
// filter designs' sines come from the C library).

#include "support/Signals.h"

#include "Source/Common/Tools/LogSink.h"
#include "Source/analysis/Beat/Analyzer.h"
#include "Source/analysis/Kernels/KeyDetector.h"
#include "Source/analysis/Kernels/LoudnessMeter.h"
#include "Source/analysis/Kernels/WholeWaveAnalyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
// FNV-1a over the bytes of each value added.
struct Digest
{
    std::uint64_t value = 1469598103934665603ull;

    template <typename T>
    void add (const T& item)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (&item);
        for (std::size_t i = 0; i < sizeof (T); ++i)
            value = (value ^ bytes[i]) * 1099511628211ull;
    }
};

std::uint64_t firstPassDigest (const std::vector<float>& left, const std::vector<float>& right, int rate)
{
    const auto total = (std::int32_t) left.size() - 1;
    const auto seconds = (std::uint32_t) (total / rate);
    Analyzer beats;
    beats.setup ((std::uint32_t) rate, total, 32, 0);
    analyzer::WholeWaveAnalyzer overview;
    overview.setup (rate, total);
    LoudnessMeter meter (rate);
    KeyDetector key;
    const bool keyReady = key.prepare (total, rate, 2);
    const std::int32_t chunk = 2 * rate;
    std::vector<float> l ((std::size_t) chunk), r ((std::size_t) chunk);
    std::vector<double> mono ((std::size_t) chunk);
    std::uint32_t chunkIndex = 0;
    for (std::int32_t at = 0; at < total; at += chunk, ++chunkIndex)
    {
        const auto n = std::min (chunk, total - at);
        for (std::int32_t i = 0; i < n; ++i)
        {
            const float a = left[(std::size_t) (at + i)], b = right[(std::size_t) (at + i)];
            l[(std::size_t) i] = (float) (std::int16_t) std::clamp (a * 32768.0f, -32768.0f, 32767.0f);
            r[(std::size_t) i] = (float) (std::int16_t) std::clamp (b * 32768.0f, -32768.0f, 32767.0f);
            mono[(std::size_t) i] = (double) (std::int16_t) std::clamp (std::trunc ((a + b) * 0.5f * 32768.0f),
                                                                        -32768.0f, 32767.0f)
                                  * 3.0517578125e-05;
        }
        if (beats.acceptsInput())
        {
            beats.processBlock (l.data(), r.data(), n);
            if (! beats.acceptsInput())
                beats.run();
        }
        overview.append (mono.data(), n);
        meter.feed (chunkIndex, seconds, l.data(), r.data(), n);
        if (keyReady && ! key.isFull())
            key.collect (l.data(), r.data(), n, &beats);
    }

    Digest digest;
    digest.add (beats.getResultTempo());
    for (const auto& beat : beats.getResultBeats())
    {
        digest.add (beat.position);
        digest.add (beat.spanBeats);
        digest.add (beat.intervalMs);
        digest.add (beat.code);
        digest.add (beat.band);
        digest.add (beat.anchored);
    }
    std::vector<db::sWholeWaveInfo> columns (analyzer::WholeWaveAnalyzer::kColumns);
    overview.toBytes (columns.data());
    for (const auto& column : columns)
        digest.add (column);
    const auto levels = meter.results();
    digest.add (levels.gain);
    digest.add (levels.peak);
    digest.add (keyReady ? key.detect (&beats, [] (int) {}) : -2);
    std::printf ("first pass: %zu beats at %.3f BPM, digest %016llx\n", beats.getResultBeats().size(),
                 (double) beats.getResultTempo(), (unsigned long long) digest.value);
    return digest.value;
}
} // namespace

TEST (FirstPassResults, GeneratedTracksGiveTheRecordedResults)
{
    vqxfrm::LogSink::setEnabled (false);
    struct Case
    {
        int rate;
        double bpm;
        int keyRoot;
        bool minor;
        std::uint64_t digest;
    };
    for (const auto& c : { Case { 44100, 126.0, 3, false, 0x763092d31fa710f5ull },
                           Case { 48000, 122.0, 0, true, 0x368bdcfff7f15537ull } })
    {
        // A chord pad with a drum click track, the right channel a little
        // quieter and with its own level changes, so the channels differ.
        const int seconds = 40;
        auto left = testkit::chordPad (c.keyRoot, c.minor, c.rate, seconds, 440.0, 2.0, 0.3);
        const auto clicks = testkit::drumClickTrack (c.bpm, c.rate, left.size());
        std::vector<float> right (left.size());
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            const double t = (double) i / c.rate;
            const float level = t < 8.0 || (t >= 20.0 && t < 26.0) ? 0.2f : 1.0f;
            left[i] = level * (left[i] + 0.45f * clicks[i]);
            right[i] = (0.8f + 0.1f * (float) std::sin (t)) * left[i];
        }
        EXPECT_EQ (firstPassDigest (left, right, c.rate), c.digest) << c.rate << " Hz, " << c.bpm << " BPM";
    }
    vqxfrm::LogSink::setEnabled (true);
}
