#pragma once

#include "BeatInfoEntry.h"
#include "BeatSensor.h"
#include "UnitBeatAdjust.h"
#include "UnitEnvelopeMaker.h"

#include <cstdint>
#include <vector>

// The beat analysis of one track: set up for the analysis rate and mode,
// fed every decoded block in track order, then run once to find the tempo
// and the beat grid with bar numbers.
//
// Mode 0 assumes one constant tempo (half-beat check, fine tempo search and
// phase tune); mode 1 follows a varying tempo.
//
// Positions are frames at the analysis rate (44100 or 48000 Hz).
//
// Threads: one analysis worker owns the object; no locks.
class Analyzer
{
public:
    Analyzer() = default;
    virtual ~Analyzer() = default;

    Analyzer (const Analyzer&) = delete;
    Analyzer& operator= (const Analyzer&) = delete;

    // Refuses (and stays not set up) for a rate other than 44100 or 48000, a
    // total below 1 or a negative hint. A hint of 0 turns the sensing off.
    void setup (std::uint32_t rate, std::int32_t total, std::uint32_t blockHint, std::int32_t mode);

    // Left and right samples on the 16-bit scale.
    void processBlock (const float* left, const float* right, std::int32_t count);

    // Run on a thread asked to exit, leaves at its next yield point by
    // throwing AnalysisStopped (AnalysisStop.h).
    void run();

    bool isSetUp() const noexcept { return setUp; }
    bool hasRun() const noexcept { return ran; }
    // True while the object takes input: set up, not run, not all fed.
    bool acceptsInput() const noexcept { return setUp && ! ran && framesFed < total; }

    std::int32_t getRate() const noexcept { return rate; }
    std::int32_t getTotal() const noexcept { return total; }
    std::int32_t getMode() const noexcept { return mode; }
    std::int32_t getBpmWindow() const noexcept { return bpmWindow; }
    std::int32_t getFramesFed() const noexcept { return framesFed; }

    float getResultTempo() const noexcept { return resultTempo; }
    const std::vector<BeatInfoEntry>& getResultBeats() const noexcept { return resultBeats; }
    const std::vector<BeatInfoEntry>& getBeatList() const noexcept { return beatList; }

private:
    void checkEnvelope (float tempo);
    void searchTempo();
    void tunePhase();

    bool setUp = false;
    bool simpleEnvelopeSwitch = false;
    bool sensorSwitch = false;
    bool ran = false;
    std::int32_t rate = 0;
    std::int32_t blockLength = 0;
    std::int32_t total = 0;
    std::int32_t bpmWindow = 32;
    std::int32_t mode = 0;
    std::vector<float> monoBlock;
    std::vector<std::int16_t> stereoBlock;
    std::int32_t framesFed = 0;
    std::int32_t blockFill = 0;
    float resultTempo = 0.0f;
    std::vector<BeatInfoEntry> resultBeats;
    std::vector<BeatInfoEntry> beatList;
    peakss::BeatSensor sensor;
    peakss::BeatListSignal signal;
    SimpleEnvelopeMaker simpleEnvelope;
    UnitEnvelopeMaker unitEnvelope;
    UnitBeatAdjust adjust;
};
