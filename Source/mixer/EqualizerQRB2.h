#pragma once

#include "Equalizer.h"

#include <atomic>
#include <vector>

namespace vqxfrm
{

// The hardware-model equaliser: a high shelf at 2.2 kHz, a peaking section
// at 1 kHz and a low shelf at 250 Hz in double precision; a knob change is
// interpolated over sub-blocks of 32 samples (64 above 64 kHz) within the
// block that sees it.
class EqualizerQRB2 : public ChannelToneControl
{
public:
    EqualizerQRB2();
    // Only the raw two-channel entry processes; the block form answers 1.
    int process (const MixerBlock&) override { return 1; }
    // Blocks larger than the prepared capacity are processed in pieces.
    int processStereo (float* left, float* right, int numSamples) override;
    int setParameter (int index, float value) override;
    float getParameter (int index) override;
    int setSampleRate() override { return prepare(); }
    int setBlockSize() override { return prepare(); }
    // No knob change waiting and the three sections resting: silence
    // passes as +0.0 and moves only the sections' history.
    bool restsOnSilence() const noexcept override;
    void takeSilence (int numSamples) noexcept override;

    // Redesigns every band for its target and clears the filter memory;
    // grows the work buffers when the block size exceeds them (so it
    // allocates only when the block size grew). 0, or 1 when allocation
    // failed.
    int prepare();

    // Shelf gain in dB of a knob value (bands 0 and 2).
    static double shelfGainDb (float knob) noexcept;

private:
    void design (int band, float value) noexcept;
    int processPiece (float* left, float* right, int n) noexcept;

    std::array<std::atomic<float>, 3> target;
    std::array<float, 3> previous { 127.0f, 127.0f, 127.0f };
    std::array<std::atomic<bool>, 3> changed;
    std::array<BiquadSection, 3> sections;
    int subBlockSize = 32;
    int capacity = 0;
    std::vector<double> workLeft, workRight;
};

} // namespace vqxfrm
