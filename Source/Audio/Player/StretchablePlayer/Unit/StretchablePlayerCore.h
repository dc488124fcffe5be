#pragma once

#include "StretchablePlayerState.h"

#include "Source/Audio/AudioSource/Stretchable/StretchableAudioSource.h"
#include "Source/Audio/Player/AudioPlayer/Unit/AudioPlayerCore.h"

#include <memory>

namespace vqxfrm
{

// The player core extended with tempo, master tempo (tempo changes that keep
// the key), key shift, scratch and scan. It never plays a track directly: one
// StretchableAudioSource sits between the core and every track source and
// reads the track through the engine of the stretch mode (0 scratch, 1 the
// FGPR stretcher, 2 scan) at the speed the deck's behaviours set.
//
// Threads: reqSetMasterTempoType from any thread; every other operation on
// the audio thread (or under the renderer's lock while rendering is stopped),
// like the base core's do... operations. Construct and destroy off the audio
// thread: the constructor starts the FGPR worker ("FGPR:", priority 6).
class StretchablePlayerCore : public AudioPlayerCore
{
public:
    static constexpr int kEngineBlockSize = 1024;

    // `state` may be null (a plain StretchablePlayerState is made). With
    // `useKeyShiftStretcher` the master-tempo engine can also shift the key.
    StretchablePlayerCore (std::unique_ptr<StretchablePlayerState> state, AudioThreadCallbacker* callbacker, int ringBytes,
                           int largestMessageBytes, bool useKeyShiftStretcher);
    ~StretchablePlayerCore() override;

    // Replaces the track: the wrapper gets `source` and the base core always
    // plays the wrapper. While audio is heard it first fades out.
    void doSetAudioSource (IControlClient* client, IStereoAudioSource* source, BeatGridHolderPtr holder,
                           const KeyCode& key, IAudioSourceListener* listener) override;

    void reqSetMasterTempoType (int type);
    void doSetMasterTempoType (int type);
    // True when the type changed.
    bool execSetMasterTempoType (int type, bool forcedByKeyShift);
    void execShiftPlayKeySemitone (IControlClient* client, int semitones);
    void doSetStretchMode (int mode);
    void setExternalSpeedBuffer (bool enable, const double* speeds);

    int toOutputSampleCount (int sourceSamples) override;
    int toSourceSampleCount (int outputSamples) override;
    int getFadeoutLength() override;

    StretchablePlayerState& getStretchableState() noexcept { return static_cast<StretchablePlayerState&> (*state); }
    StretchableAudioSource& getStretchableSource() noexcept { return *stretchable; }

protected:
    // Clears the scratch reader's frame count, then renders the block.
    void doRenderOutputAudio (const Float2* input, Float2* output, int numSamples) override;

private:
    StretchableAudioSource* stretchable = nullptr; // the wrapper; held by `stretchableHolder`
    StereoAudioSourcePtr<StretchableAudioSource> stretchableHolder;
};

} // namespace vqxfrm
