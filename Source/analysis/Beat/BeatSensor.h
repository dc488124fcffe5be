#pragma once

#include "BeatInfoEntry.h"
#include "IirPassFilter.h"

#include <array>
#include <cstdint>
#include <vector>

// Six-band beat sensing: each band is filtered, rectified, averaged over
// groups of 8 samples and followed by an adaptive-threshold peak detector.
// Intervals between confirmed peaks are read as beat periods through two
// interval tables, a running BPM histogram across the bands agrees on the
// tempo, and every peak that fits it is reported to the sink.
//
// Threads: the analysis worker that owns the Analyzer.
namespace peakss
{

// Peak detector of one band. Times are frames.
struct BandPeakDetector
{
    std::int32_t state = 0; // 0 idle (threshold decaying), 1 inside a peak
    std::uint64_t hold = 0;
    float threshold = 0.0f;
    float slope = 0.0f;
    float decay = 0.0f;
    float floor = 0.001f;
    std::int32_t phase = 0;
    std::int32_t segmentLength = 0;
    float peakFactor = 0.75f;
    float firstTarget = 0.5f;
    float nextTarget = 0.5f;
    std::uint64_t holdOff = 0;
    std::uint64_t firstSegment = 0;
    std::uint64_t nextSegment = 0;
    std::uint64_t segmentStart = 0;
    std::uint64_t time = 0;
    std::int32_t step = 8;
    float peak = 0.0f;
    std::uint64_t peakTime = 0;
    std::uint64_t rate = 0;
    std::int32_t sourceBand = -1;
    bool meanRemoval = false;
    std::int32_t meanLength = 0;
    std::int32_t meanIndex = 0;
    std::vector<float> meanRing;
    float meanSum = 0.0f;

    // Hold 0.29 s, hold-off 1.7 s, both decay segments 1.3 s at `sampleRate`.
    void configure (std::int32_t sampleRate);
};

struct IntervalEntry
{
    std::int32_t frame = 0;
    float intervalMs = 0.0f; // 0 for the band's first peak
};

// The last 32 confirmed peaks of one band and the period found from them.
struct BandIntervalHistory
{
    static constexpr std::int32_t kCapacity = 32;

    std::int32_t band = 0;
    float period = 0.0f; // ms
    std::array<IntervalEntry, kCapacity> ring {};
    std::int32_t writeIndex = 0;
    std::int32_t count = 0;
    std::int32_t capacity = kCapacity;
    std::uint64_t lastPeak = 0;
    bool found = false;
    float deviation = 3.4028235e38f;
    std::int32_t support = 0;

    // Entry k steps back from the newest (k = 0 is the newest).
    const IntervalEntry& back (std::int32_t k) const noexcept
    {
        return ring[(std::size_t) (((writeIndex - 1 - k) % kCapacity + kCapacity) % kCapacity)];
    }
};

class BeatSensorSignal
{
public:
    virtual ~BeatSensorSignal() = default;
    virtual void onBeatSensed (float periodMs, const BandIntervalHistory& history) = 0;
};

// Keeps the time-ordered beat list of the Analyzer.
class BeatListSignal : public BeatSensorSignal
{
public:
    void attach (std::vector<BeatInfoEntry>* list) noexcept
    {
        beatList = list;
        counter = 0;
    }
    void onBeatSensed (float periodMs, const BandIntervalHistory& history) override;

private:
    void insert (const BeatInfoEntry& record, float periodMs, std::int32_t tempo10, float tolerance);

    std::vector<BeatInfoEntry>* beatList = nullptr;
    std::int32_t counter = 0;
};

struct IntervalRow
{
    float low, high, beats;
};

// Readings of an interval as a number of beats; the order decides which
// reading is tried first.
extern const std::array<IntervalRow, 9> kCurrentIntervalTable; // table A
extern const std::array<IntervalRow, 9> kOlderIntervalTable;   // table B

class BeatSensor
{
public:
    static constexpr std::int32_t kBandCount = 6;
    static constexpr std::int32_t kDecimation = 8;

    void setup (std::int32_t rate, std::int32_t total, BeatSensorSignal* sink);

    // Mono samples (sum of both channels / 65536).
    void process (const float* mono, std::int32_t count);

    const BandPeakDetector& detector (std::int32_t band) const { return detectors[(std::size_t) band]; }
    BandIntervalHistory& history (std::int32_t band) { return histories[(std::size_t) band]; }

    // The interval analysis of one band for a confirmed peak at frame `t`
    // (exposed for tests of the interval tables).
    void analyseInterval (BandIntervalHistory& h, std::uint64_t t);

    // Rows of table A that the interval analysis tried for the last peak.
    const std::vector<std::int32_t>& lastTriedRows() const noexcept { return triedRows; }

private:
    void envelopeStep (BandPeakDetector& d, BandIntervalHistory& h, float v);
    void reportStep();

    std::int32_t bandCount = kBandCount;
    std::array<std::vector<float>, kBandCount> bandBuffers;
    BeatSensorSignal* sink = nullptr;
    std::array<balib::IirPassFilter, kBandCount> filters;
    std::array<BandPeakDetector, kBandCount> detectors;
    std::array<BandIntervalHistory, kBandCount> histories;
    std::array<float, kBandCount> accumulators {};
    std::int32_t decimationCounter = 0;
    std::int32_t chunkLength = 0;
    std::int32_t frameCounter = 0;
    std::int32_t startFrame = 0;
    std::int32_t endFrame = 0;
    std::int32_t rate = 0;
    std::array<std::int32_t, 256> histogram {};
    std::int32_t histogramLow = 200;
    std::int32_t histogramHigh = 40;
    std::vector<std::int32_t> triedRows;
};

} // namespace peakss
