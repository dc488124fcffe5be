#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/BeatGridHolder.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/IKeyInfo.h"
#include "Source/Audio/AudioSource/IStereoAudioSource.h"

#include <atomic>

namespace vqxfrm
{

class IControlClient;

// The published state of one player core: the loaded source and its beat
// grid, whether it plays, in which direction and at which sample, and the key
// it is oriented to. It also answers the questions the core asks before
// rendering.
//
// Threads: the core is the only writer, on the audio thread (or under its
// renderer's lock while rendering is stopped). Any thread reads; plain values
// are relaxed atomics whose readers accept a value of the previous block, and
// the source and grid holder are counted pointers that readers take their own
// reference from.
class AudioPlayerState : public virtual ExistenceConfirmable
{
public:
    AudioPlayerState();
    virtual ~AudioPlayerState();

    AudioPlayerState (const AudioPlayerState&) = delete;
    AudioPlayerState& operator= (const AudioPlayerState&) = delete;

    // Whether the core renders at all.
    virtual bool needsRendering();

    // Playing inside the source, or at its end with a warp point that carries
    // the play head back.
    virtual bool isOutputingAudio();

    // Playing with the play head moving within the source.
    virtual bool isPlayingNormaly();

    virtual bool isReverse();

    // Installs a source (null unloads): stops playing and takes the reserved
    // position. Audio thread; allocates nothing.
    virtual void setAudioSource (IStereoAudioSource* source);

    // The length of the loaded source in samples; 0 without one. Any thread.
    int getTotalLengthInSample();

    // A counted reference to the loaded track's beat grid (empty when none).
    // A player whose grid lives elsewhere (the sampler's clip slots) answers
    // from there.
    virtual FormattedBeatGridPtr getFormattedBeatGrid() const;

    std::atomic<bool> playing { false };
    std::atomic<bool> reverse { false };
    std::atomic<int> playingPos { 0 };  // samples of the source
    std::atomic<int> reservedPos { 0 }; // where the next installed source starts
    StereoAudioSourcePtr<> source;
    BeatGridHolderPtr beatGridHolder;
    std::atomic<IControlClient*> sourceClient { nullptr }; // who installed the source
    // Written on the audio thread; read anywhere (key sync reads it on the
    // message thread).
    std::atomic<IKeyInfo::KeyCode> orientedKeyCode {};
};

} // namespace vqxfrm
