#pragma once

#include "Source/Audio/AudioSource/IStereoAudioSource.h"
#include "Source/Common/SIMD/Float2.h"

#include <memory>

namespace vqxfrm::f2dsp
{

// An engine that turns a stereo source into output frames at a signed speed:
// the scratch and scan readers, the cross-fade stretchers and the threaded
// phase-vocoder stretchers. The base holds the counted source reference, the
// speed with its per-sample ramp (or an external per-sample speed buffer) and
// the fractional read phase, and offers the ramp fill and the position
// advance to the engines' operate.
//
// Threads: every operation is called by one thread at a time, the audio
// thread through the stretchable source; the source pointer is read and
// exchanged atomically. operate, updateSpeedBuffer and advancePosition never
// allocate; prepare does (call it before rendering).
class TimeStretch
{
public:
    static constexpr double kSpeedEpsilon = 1.1920928955078125e-7; // 2^-23

    TimeStretch() = default;
    virtual ~TimeStretch();

    TimeStretch (const TimeStretch&) = delete;
    TimeStretch& operator= (const TimeStretch&) = delete;

    // Restarts reading at `position` (after a mode switch or a source change).
    virtual void reset (int position) = 0;

    // Writes count frames reading the source from position; returns the
    // source position after the block and appends the output offsets of the
    // block's jumps to info.
    virtual int operate (int position, Float2* out, int count, ReadInfo* info, bool jump) = 0;

    virtual void beginChunk (int) {}

    // Sizes the per-sample speed buffer for blocks of up to maxBlockSize,
    // then the engine's own buffers (allocate).
    virtual void prepare (int maxBlockSize);

    virtual void setSampleRate (int) {}
    virtual void setAudioSource (IStereoAudioSource* source);

    virtual bool setForceOperate (bool force)
    {
        forceOperate = force;
        return true;
    }

    // Signed source frames stepped during the last operate (scratch reader only).
    virtual int getMovedFrames() { return 0; }

    // Per-sample speeds written by the caller before each operate, at least
    // one block long. Enabling with no array fails the check and keeps the ramp.
    virtual void setExternalSpeedBuffer (bool enable, const double* speeds);

    virtual void setPitch (bool, double) {}

    virtual void allocate (int maxBlockSize) = 0;
    virtual void setSpeed (bool immediate, double speed) = 0;

    // Fills the speed buffer's first count entries with the ramp towards
    // targetSpeed (a change completes within 512 samples, at least 1/32767 per sample).
    void updateSpeedBuffer (int count) noexcept;

    // Where the source position stands after count frames of the ramp, and
    // at which output offset the source's warp point is passed (or, when it
    // lies beyond the block, the offset at which it will be; -1 when none).
    int advancePosition (int position, int count, int* warpIndex) noexcept;

    double getTargetSpeed() const noexcept { return targetSpeed; }
    double getCurrentSpeed() const noexcept { return currentSpeed; }
    void setRampTarget (double speed) noexcept { rampTarget = speed; }
    double getPhase() const noexcept { return phase; }
    void setPhase (double newPhase) noexcept { phase = newPhase; }
    IStereoAudioSource* getAudioSource() const noexcept { return source.get(); }

protected:
    // Phase alignment at exact forward unit speed: a fractional excess decays
    // by 1/16 per sample and snaps to whole frames within 0.0001.
    static double alignPhaseAtUnitSpeed (double speed, double phase) noexcept;

    double targetSpeed = 1.0;
    double currentSpeed = 1.0;
    std::unique_ptr<double[]> speedBuffer;
    int speedBufferSize = 0;
    double appliedSpeed = 1.0;
    double phase = 0.0;
    double rampTarget = 1.0;
    double rampStep = 0.0;
    bool forceOperate = false;
    StereoAudioSourcePtr<> source;
    bool useExternalSpeed = false;
    const double* externalSpeed = nullptr;
};

} // namespace vqxfrm::f2dsp
