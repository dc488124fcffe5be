#pragma once

#include "dsp_SimpleCrossFade.h"
#include "dsp_SrcCore.h"

#include <memory>

namespace dsp
{

// The cross-fade stretcher with a pitch stage: it splices the source by the
// stretch factor speed / pitch and passes the result through the varispeed
// resampler at the pitch ratio, so the speed and the pitch change
// independently. The pitch-shifting phase-vocoder stretcher keeps one as its
// lead-in and recovery engine.
//
// Audio thread only; nothing allocates outside allocate.
class PitchSimpleCrossFade : public SimpleCrossFade
{
public:
    PitchSimpleCrossFade();
    ~PitchSimpleCrossFade() override;

    void reset (int position) override;
    void setSpeed (bool immediate, double speed) override;

    // Speed, pitch ratio and their quotient, given together by the owner.
    void setRatios (double speed, double pitchRatio) noexcept;

    void prepareSimpleToSimple (vqxfrm::Float2* dest, int n) noexcept override;

    double getPitch() const noexcept { return pitch; }

protected:
    double geometrySpeed() const noexcept override { return stretchFactor; }
    int cycleLength() const noexcept override;
    void emit (const vqxfrm::Float2* frames, int k) noexcept override;
    int framesToMake (int missing) const noexcept override;

private:
    double pitch = 1.0;
    double stretchFactor = 1.0;
    std::unique_ptr<SrcCore> resampler;
    std::vector<vqxfrm::Float2> resampled;
};

} // namespace dsp
