#pragma once

#include "Source/Common/Tools/Smoother/GainRamp.h"

#include <cstdint>
#include <vector>

namespace vqxfrm
{

// A signal generator with a ramped output gain (3.3 ms).
//
// Threads: prepareToPlay from the owner's prepare step (allocates);
// process and processSoundWithRampedGain on the owner's audio thread.
class Oscilator
{
public:
    virtual ~Oscilator() = default;

    virtual void process (float* left, float* right, int n) noexcept = 0;
    virtual void reset() noexcept {}
    virtual float getPhase() const noexcept { return 0.0f; }
    virtual void setFrequency (float) noexcept {}
    virtual void setShape (int) noexcept {}
    virtual void onPrepared() {}

    // A rate that is not positive is taken as 44100, a block size below 1
    // as 512 (both reported).
    void prepareToPlay (int blockSize, double rate);

    // Fills left and right with the generator's output at a gain that
    // ramps to `gain`; a block longer than the prepared size is reported and
    // left unwritten.
    void processSoundWithRampedGain (float* left, float* right, int n, float gain) noexcept;

    // Sets the output gain at once (no ramp).
    void setGain (float gain) noexcept { ramp.setValue (gain); }
    float getGain() const noexcept { return ramp.getCurrent(); }

protected:
    GainRamp ramp { 3.3f };
    int blockSize = 512;
    double sampleRate = 44100.0;
    std::vector<float> scratch[2];
};

// White noise from a two-word xor-add generator, scaled to +-1.
class WhiteNoiseOSC : public Oscilator
{
public:
    void process (float* left, float* right, int n) noexcept override;

private:
    double scale = 4.656612875245797e-10;
    std::uint32_t a = 0x67452301u;
    std::uint32_t b = 0xEFCDAB89u;
};

} // namespace vqxfrm
