#pragma once

#include "IBeatGrid.h"
#include "IFormattedBeatGrid.h"

#include <vector>

namespace vqxfrm
{

// The engine's beat grid. Built and filled on the loading side (message
// thread or the deck's loader) before it is shared; read-only afterwards.
//
// Beats whose tempo is 0 or less have no length of their own: wherever a
// beat's tempo would divide, the length of a beat at 130 BPM stands in.
class FormattedBeatGrid : public IFormattedBeatGrid
{
public:
    // Length of a beat at 130 BPM: the tempo assumed when none is known.
    static constexpr double kFallbackBeatLengthMs = 461.53846153846155;

    // Filled from `source`; empty when it is null or fails the liveness
    // check (then with a failed check).
    explicit FormattedBeatGrid (const IBeatGrid* source = nullptr);

    // An empty grid that moves by beats of `defaultBpm` (a track without a
    // stored grid).
    explicit FormattedBeatGrid (double defaultBpm);

    ~FormattedBeatGrid() override;

    // Replaces the beats with the source's. Loading side only, before the
    // grid is shared.
    void setBeatGrid (const IBeatGrid* source);

    bool hasBeats() const noexcept override { return ! beats.empty(); }
    int size() const noexcept override { return static_cast<int> (beats.size()); }
    std::int32_t getLastBeatSample() const noexcept override;

    int getBeatIndexAtMs (double ms, double ratio) const noexcept override;
    int getBeatIndexAtSample (std::int32_t sample, double ratio) const noexcept override;

    const FormattedBeat& operator[] (int index) const noexcept override;
    const FormattedBeat* getBeatAtMs (double ms, double ratio) const noexcept override;
    const FormattedBeat* getBeatAtSample (std::int32_t sample, double ratio) const noexcept override;

    double getBeatLengthMs (int index) const noexcept override;
    double getSectionBpm (int startIndex, int beatCount) const noexcept override;
    bool isTempoUneven (int startIndex, int beatCount, double ratio) const noexcept override;

    double relativelyQuantizedPosMs (double baseMs, double posMs, double offsetSteps, double* distanceOut, int,
                                     bool, Fraction<unsigned short> step) const noexcept override;
    std::int32_t relativelyQuantizedPosSample (std::int32_t baseSample, std::int32_t posSample, double* distanceOut,
                                               int, bool, Fraction<unsigned short> step,
                                               double offsetSteps) const noexcept override;

    std::int32_t getSamplePosAfterBeats (std::int32_t sample, Fraction<unsigned short> beats,
                                         bool useGrid) const noexcept override;
    std::int32_t getSamplePosBeforeBeats (std::int32_t sample, Fraction<unsigned short> beats,
                                          bool useGrid) const noexcept override;
    std::int32_t getSamplePosBeyondBeats (std::int32_t sample, Fraction<unsigned short> beats, bool useGrid,
                                          bool forward) const noexcept override;

    std::int32_t goodPlaceSample (std::int32_t sample, Fraction<unsigned short> unit, bool allowNegative,
                                  double margin, double latticeStart) const noexcept override;
    std::int32_t reflectSample (std::int32_t sample, Fraction<unsigned short> unit, double threshold,
                                double latticeStart) const noexcept override;
    std::int32_t adjustToBeContainedInLoopRange (std::int32_t sample, Fraction<unsigned short> unit,
                                                 std::int32_t loopIn, std::int32_t loopOut) const noexcept override;

    double positionMsToPpq (double ms, int originBeat) const noexcept override;
    double positionSampleToPpq (std::int32_t sample, int originBeat) const noexcept override;
    std::int32_t positionPpqToSample (double ppq, int originBeat, std::int32_t fallback) const noexcept override;

private:
    double timeOf (int index) const noexcept { return beats[static_cast<std::size_t> (index)].timeMs; }
    double bpmOf (int index) const noexcept { return beats[static_cast<std::size_t> (index)].bpm; }

    // A move of `beatFraction` beats of `beatLengthMs` each, in samples.
    static std::int32_t tempoOffset (double beatFraction, double beatLengthMs) noexcept;

    std::vector<FormattedBeat> beats;
    double defaultBpm = 0.0; // only for moves on an empty grid
};

} // namespace vqxfrm
