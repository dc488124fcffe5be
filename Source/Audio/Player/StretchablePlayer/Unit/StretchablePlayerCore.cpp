/*
 * Puts one stretching wrapper between the base player core and the track, and keeps master tempo,
 * key shift and engine mode consistent with each other. Control calls change the wrapper's engine
 * set and record the result in the shared state. The sample conversions and the fade-out length
 * read the speed back through that state. A change of master tempo type and a key shift affect
 * each other, so both go through the exec methods, which skip unchanged values and notify through
 * the base core's hooks.
 */
#include "StretchablePlayerCore.h"

#include "Source/Audio/DSP/Float2Module/TimeStretch/FGPR/dsp_PitchTimeStretchFGPR.h"
#include "Source/Audio/DSP/Float2Module/TimeStretch/FGPR/dsp_TimeStretchFGPR.h"
#include "Source/Common/Tools/CheckMessage.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace vqxfrm
{
namespace
{
// Rounds to the nearest whole number, ties to even in the default rounding mode, so 2.5 gives 2
// and 3.5 gives 4.
int roundedCount (double q) noexcept
{
    // The negated comparison also catches NaN, which would otherwise reach a cast with no defined
    // result.
    if (! (q < (double) INT_MAX))
        return INT_MAX;
    return (int) std::nearbyint (q);
}
} // namespace

StretchablePlayerCore::StretchablePlayerCore (std::unique_ptr<StretchablePlayerState> stateIn,
                                              AudioThreadCallbacker* callbacker, int ringBytes, int largestMessageBytes,
                                              bool useKeyShiftStretcher)
    : AudioPlayerCore (callbacker, ringBytes, largestMessageBytes)
{
    state = stateIn != nullptr ? std::move (stateIn) : std::make_unique<StretchablePlayerState>();

    std::unique_ptr<f2dsp::TimeStretch> engine;
    if (useKeyShiftStretcher)
        engine = std::make_unique<dsp::PitchTimeStretchFGPR>();
    else
        engine = std::make_unique<dsp::TimeStretchFGPR>();
    // The engine has started its "FGPR:" worker at priority 6.

    stretchable = new StretchableAudioSource (std::move (engine));
    // The holder keeps the wrapper alive for the core; the raw pointers here and in the state only
    // borrow it.
    stretchableHolder = stretchable;
    getStretchableState().stretchSource = stretchable;
}

StretchablePlayerCore::~StretchablePlayerCore()
{
    // The borrowed pointer is cleared while the wrapper still exists, then the state lets go of
    // its source, and the core's own reference goes last.
    getStretchableState().stretchSource = nullptr;
    state->setAudioSource (nullptr);
    stretchableHolder.reset();
}

void StretchablePlayerCore::doSetAudioSource (IControlClient* client, IStereoAudioSource* source,
                                              BeatGridHolderPtr holder, const KeyCode& key, IAudioSourceListener* listener)
{
    // While audio is heard, the base core fades out first and arms its
    // preallocated change-source task with these arguments; the task calls
    // this method again once the output is silent.
    if (state->isOutputingAudio() && attenuator.getLevel() != 0)
    {
        // Passes the track itself, not the wrapper: the later call wraps it, and a wrapper passed
        // here would become its own source.
        AudioPlayerCore::doSetAudioSource (client, source, holder, key, listener);
        return;
    }

    // The fade-out can put time between the request and this point, so the source is checked
    // again. Null is valid and means no track.
    if (source != nullptr && ! ExistenceConfirmable::confirm (source))
    {
        VQX_CHECK_FAILED ("doSetAudioSource");
        return;
    }
    // The wrapper is given null too, so it does not hold on to the old track, while the base core
    // sees no source at all rather than an empty wrapper.
    stretchable->setAudioSource (source);
    AudioPlayerCore::doSetAudioSource (client, source != nullptr ? stretchable : nullptr, holder, key, listener);
}

void StretchablePlayerCore::reqSetMasterTempoType (int type)
{
    class doSetMasterTempoTypeTask : public TaskOnAudioThread
    {
    public:
        doSetMasterTempoTypeTask (StretchablePlayerCore& c, int t) noexcept : core (c), type (t) {}
        void execute (const Float2*, Float2*, int) override { core.doSetMasterTempoType (type); }

    private:
        StretchablePlayerCore& core;
        int type;
    };

    requestTask<doSetMasterTempoTypeTask> ([&] { doSetMasterTempoType (type); }, *this, type);
}

void StretchablePlayerCore::doSetMasterTempoType (int type)
{
    auto& s = getStretchableState();
    // True means the type really changed, and a change in either direction drops the key shift.
    if (execSetMasterTempoType (type, false))
    {
        execShiftPlayKeySemitone (nullptr, 0);
        return;
    }
    if (s.masterTempoType.load (std::memory_order_relaxed) <= 0 || s.keyShift.load (std::memory_order_relaxed) == 0)
        return;

    // Confirming master tempo while a key shift is on clears the key shift and
    // keeps master tempo as the user's own choice.
    execShiftPlayKeySemitone (nullptr, 0);
    // Setting the same type again returns early and would leave the forced flag set. Going through
    // 0 first makes the next call count as a change: with type 1 forced, the steps 1 to 0 to 1 end
    // with the flag false.
    if (type > 0 && s.masterTempoForcedByKeyShift.load (std::memory_order_relaxed))
        execSetMasterTempoType (0, false);
    execSetMasterTempoType (type, false);
}

bool StretchablePlayerCore::execSetMasterTempoType (int type, bool forcedByKeyShift)
{
    auto& s = getStretchableState();
    if (! ExistenceConfirmable::confirm (&s) || ! ExistenceConfirmable::confirm (stretchable))
    {
        VQX_CHECK_FAILED ("execSetMasterTempoType");
        return false;
    }
    if (s.masterTempoType.load (std::memory_order_relaxed) == type)
        return false;

    s.masterTempoForcedByKeyShift.store (type > 0 && forcedByKeyShift, std::memory_order_relaxed);
    s.masterTempoType.store (type, std::memory_order_relaxed);
    // Any nonzero type selects the stretcher, and 0 goes back to the scratch engine.
    stretchable->getEngineSet()->setMode (type != 0 ? 1 : 0);
    onMasterTempoEnabled (nullptr);
    return true;
}

void StretchablePlayerCore::execShiftPlayKeySemitone (IControlClient* client, int semitones)
{
    auto& s = getStretchableState();
    if (! ExistenceConfirmable::confirm (&s) || ! ExistenceConfirmable::confirm (stretchable))
    {
        VQX_CHECK_FAILED ("execShiftPlayKeySemitone");
        return;
    }
    if (s.keyShift.load (std::memory_order_relaxed) == semitones)
        return;

    s.keyShift.store (semitones, std::memory_order_relaxed);
    // Twelve semitones double the pitch ratio: 12 gives 2.0, -12 gives 0.5 and 0 gives 1.0.
    if (auto* set = stretchable->getEngineSet(); set != nullptr && set->getTimeStretchEngine() != nullptr)
        set->getTimeStretchEngine()->setPitch (false, std::pow (2.0, semitones / 12.0));
    else
        CheckMessage::report ("Source/Audio/AudioSource/StretchableAudioSource", "shiftPlayKeySemitone");
    onPlayKeyChanged (client);
}

void StretchablePlayerCore::doSetStretchMode (int mode)
{
    if (! ExistenceConfirmable::confirm (stretchable))
    {
        VQX_CHECK_FAILED ("doSetStretchMode");
        return;
    }
    // The stretcher may only be chosen while master tempo is on; the other modes have no such
    // condition.
    if (mode == 1 && getStretchableState().masterTempoType.load (std::memory_order_relaxed) <= 0)
    {
        VQX_CHECK_FAILED ("doSetStretchMode");
        return;
    }
    stretchable->getEngineSet()->setMode (mode);
}

void StretchablePlayerCore::setExternalSpeedBuffer (bool enable, const double* speeds)
{
    // A null buffer is accepted only when switching the external speeds off.
    if (enable && speeds == nullptr)
    {
        VQX_CHECK_FAILED ("setExternalSpeedBuffer");
        return;
    }
    auto* set = stretchable->getEngineSet();
    set->getScratchEngine()->setExternalSpeedBuffer (enable, speeds);
    if (set->getTimeStretchEngine() != nullptr)
        set->getTimeStretchEngine()->setExternalSpeedBuffer (enable, speeds);
}

void StretchablePlayerCore::doRenderOutputAudio (const Float2* input, Float2* output, int numSamples)
{
    // A block that reads nothing (paused, not buffered) consumed nothing.
    if (auto* engines = stretchable != nullptr ? stretchable->getEngineSet() : nullptr)
        engines->clearScratchInputFrames();
    AudioPlayerCore::doRenderOutputAudio (input, output, numSamples);
}

// Divides by the speed without its sign, so reverse counts like forward: 1000 source samples last
// 500 output samples at speed 2 or -2. Near standstill they would never be used up, hence INT_MAX.
int StretchablePlayerCore::toOutputSampleCount (int sourceSamples)
{
    const float speed = std::abs (getStretchableState().getXSpeed());
    if (speed < FLT_EPSILON)
        return INT_MAX;
    return roundedCount ((double) sourceSamples / (double) speed);
}

// The inverse conversion: 1000 output samples at speed 0.5 use 500 source samples, and at
// standstill none.
int StretchablePlayerCore::toSourceSampleCount (int outputSamples)
{
    const float speed = std::abs (getStretchableState().getXSpeed());
    return roundedCount ((double) speed * (double) outputSamples);
}

// Treats the attenuator's level as output samples left to fade, so a level of 100 at speed 2 needs
// 200 source samples.
int StretchablePlayerCore::getFadeoutLength() { return toSourceSampleCount (attenuator.getLevel()); }

} // namespace vqxfrm
