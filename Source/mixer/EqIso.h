#pragma once

#include "Equalizer.h"
#include "EqualizerQRB2.h"
#include "Isolator.h"

#include "Source/Common/Tools/Smoother/GainRamp.h"

#include <atomic>

namespace vqxfrm
{

// The channel strip's tone control: runs one of the equaliser (mode 1), the
// isolator (modes 0 and 2) or the hardware-model equaliser (mode 3). A mode
// change fades the old control out over 3.3 ms, switches (restarting the new
// control's filters) and fades back in; a request made during a switch waits
// for it to finish. Knobs go to all three controls, so they always agree.
//
// Threads: process on the audio thread; setParameter and requestMode from
// the control thread (single relaxed stores).
class EqIso : public AbstractMixerComponent
{
public:
    enum Mode : int
    {
        isolatorMode = 0,
        equalizerMode = 1,
        isolatorModeAlt = 2,
        modelEqualizerMode = 3
    };

    EqIso (double sampleRate, int blockSize);

    int process (const MixerBlock& block) override;
    int setParameter (int index, float value) override;
    int getNumParameters() override { return current()->getNumParameters(); }
    float getParameter (int index) override { return current()->getParameter (index); }
    float getParameterMax (int index) override { return current()->getParameterMax (index); }
    float getParameterMin (int index) override { return current()->getParameterMin (index); }
    int setSampleRate() override;
    int setBlockSize() override;
    // No mode switch running or asked for, and the active control resting.
    bool restsOnSilence() const noexcept override;
    void takeSilence (int numSamples) noexcept override;

    void requestMode (int mode) noexcept { requestedMode.set (mode); }
    int getRequestedMode() const noexcept { return requestedMode.get(); }

private:
    void switchTo (int mode) noexcept;
    ChannelToneControl* current() const noexcept { return active.load (std::memory_order_relaxed); }
    void runActive (float* left, float* right, int n) noexcept;

    Equalizer equalizer;
    Isolator isolator;
    EqualizerQRB2 modelEqualizer;
    GainRamp crossFade { 3.3f };
    // Switched on the audio thread, read by the getters on the control
    // thread; relaxed: the three controls hold the same knobs, so either
    // answer is right.
    std::atomic<ChannelToneControl*> active { &equalizer };
    SharedInt requestedMode { equalizerMode };
    int activeMode = equalizerMode;
    int switchState = 0;   // 0 idle, 1 fading out, 2 fading in
    int switchRemaining = 0;
};

} // namespace vqxfrm
