#pragma once

#include "dsp_PitchSimpleCrossFade.h"
#include "dsp_SrcCore.h"
#include "dsp_TimeStretchFGPR.h"

#include <atomic>
#include <vector>

namespace dsp
{

// Key shift: the threaded FGPR stretcher whose worker time-stretches by
// speed / pitch and then resamples the result by the pitch ratio, so the
// speed and the pitch (0.5..2, an octave each way) change independently.
// Its lead-in and recovery engine is the pitch cross-fade stretcher.
//
// Diagnostic switch: when a file "debugPitchShift" exists in the folder
// "tessaloom" of the documents folder at construction, the stretcher's
// restarts are collected (real-time safely: preallocated lines, a lock the
// audio thread only tries) and written to "PitchShiftError.txt" in that
// folder when it is destroyed.
//
// Threads as TimeStretchFGPR; setPitch on the audio thread.
class PitchTimeStretchFGPR : public TimeStretchFGPR
{
public:
    static constexpr double kMinimumPitch = 0.5;
    static constexpr double kMaximumPitch = 2.0;

    PitchTimeStretchFGPR();
    ~PitchTimeStretchFGPR() override;

    // Pitch ratio (clamped to 0.5..2). With `restart` set, the next ready
    // test fails once, so the output restarts with a recovery fade.
    void setPitch (bool restart, double ratio) override;

    double getPitch() const noexcept { return pitch; }

protected:
    void onWorkerRestart() noexcept override;
    void beginRequest() noexcept override;
    double workerStretchRatio() const noexcept override { return (double) workerRatio / workerPitch; }
    int deliver (const vqxfrm::Float2* frames, const double* positions, int count) noexcept override;
    int readyThreshold() noexcept override;
    void giveInternalSpeed (double speed) noexcept override;
    void noteRestart (const char* what, int position) noexcept override;

private:
    PitchSimpleCrossFade& pitchInternal() noexcept { return static_cast<PitchSimpleCrossFade&> (internal()); }

    double pitch = 1.0;                       // audio thread
    std::atomic<double> handOffPitch { 1.0 }; // audio -> worker, relaxed
    bool parameterChanged = false;

    // Worker.
    double workerPitch = 1.0;
    SrcCore resampler;
    std::vector<double> stretchedPositions; // position after each stretched frame, by its index & mask
    std::vector<vqxfrm::Float2> resampled;
    std::vector<double> resampledPositions;

    const std::uint32_t instanceNumber;
};

} // namespace dsp
