#pragma once

#include "Source/Audio/DSP/FloatModule/Delay/HistoryBuffer.h"
#include "Source/Audio/DSP/FloatModule/IIR/IirFilter.h"
#include "Source/Common/Tools/Smoother/GainRamp.h"

#include <memory>
#include <vector>

namespace vqxfrm
{

// A time-domain pitch shifter: two read heads on a short delay line
// (13..23 ms), splices placed on the signal's period (rising zero crossings
// of a 30..300 Hz analysis band) and a 3 ms smooth cross-fade between the
// heads. `targetSpeed` is the pitch ratio minus 1 (1 an octave up, -0.5 an
// octave down); the first 30 ms after prepare fill the delay line and fade
// in from the dry signal.
//
// Threads: prepare from the owner's prepare step (allocates); process on
// the owner's audio thread. Blocks longer than the prepared size are
// processed in pieces.
class PitchShifter
{
public:
    PitchShifter (int blockSize = 512, double sampleRate = 44100.0);

    void prepare (int blockSize, double sampleRate);
    // Clears the state as prepare does, keeping the buffers: safe on the
    // audio thread.
    void reset() noexcept;
    void process (float* left, float* right, int n) noexcept;

    float targetSpeed = 0.0f;
    bool muteBelowSpeed = false;

    float getSpeed() const noexcept { return speed; }
    float getReadDelay() const noexcept { return readDelay; }
    bool isWarmingUp() const noexcept { return warmingUp; }
    int getSpliceCount() const noexcept { return spliceCount; }

private:
    void processPiece (float* left, float* right, int n) noexcept;
    std::pair<float, float> readHistory (float delay) const noexcept;

    int blockSize = 512;
    double sampleRate = 44100.0;
    bool crossFading = false;
    bool warmingUp = true;
    float speed = 0.0f;
    std::vector<float> work[2];
    std::vector<float> analysis;
    std::unique_ptr<HistoryBuffer> history;
    IirLpf2ndOrder lowPass { 44100, 300.0f };
    IirHpf2ndOrder highPass { 44100, 30.0f };
    int direction = 0;
    float readDelay = 0.0f;
    int spliceJump = 0;
    int fadeLength = 0;
    float invFadeLength = 0.0f;
    int minDelay = 0, maxDelay = 0;
    int warmUpLength = 0;
    int sinceCrossing = 0;
    int fadeCounter = 0;
    int spliceCount = 0;
    GainRamp outputFade { 20.0f };
};

} // namespace vqxfrm
