/*
 * Puts one player core behind a small command and state interface and renders it as a graph node.
 * Commands become requests to the core, and the getters read the state the core publishes, so a
 * getter may still show the old value just after a command. Core events come back through the stat
 * listener interface and are passed on to the unit's own listeners. Audio goes from the core into
 * an interleaved work buffer and from there into the output channels. The work buffer gets its
 * size in prepareToPlay, so blocks before that call come out silent.
 */
#include "AudioPlayerUnit.h"

#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vqxfrm
{

namespace
{
constexpr double kDefaultSampleRate = 44100.0;
constexpr int kDefaultBlockSize = 256;
} // namespace

// The work buffer stays empty here. Setting the default rate matters because JUCE starts a
// processor at rate 0, and a load before prepareToPlay passes getSampleRate() to the new source.
AudioPlayerUnit::AudioPlayerUnit (AudioThreadCallbacker* callbacker)
    : IAudioProcessUnit (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      core (std::make_unique<AudioPlayerCore> (callbacker, kCoreRingBytes, kCoreMessageBytes)),
      listeners (this)
{
    core->addStatListener (this);
    setRateAndBufferSizeDetails (kDefaultSampleRate, kDefaultBlockSize);
}

AudioPlayerUnit::~AudioPlayerUnit()
{
    // The core is destroyed in the body, not left to member destruction. Members go in reverse
    // order of declaration, so listeners would be gone before the core, yet the notifications the
    // core delivers while it is destroyed use listeners.
    workBuffer.clear();
    core.reset();
    source.reset();
}

//==============================================================================
bool AudioPlayerUnit::play()
{
    // The null client means that no control client caused the change; the unit's other requests
    // pass null as well.
    core->reqPlay (nullptr);
    return true;
}

bool AudioPlayerUnit::pause()
{
    core->reqPause (nullptr);
    return true;
}

bool AudioPlayerUnit::setPlayingTimeMs (int milliseconds)
{
    return setPlayingTimeMs (milliseconds, isPlaying());
}

// Position and play flag travel in one request, so a seek needs no separate play or pause. The
// overload without a flag fills it in from the published state.
bool AudioPlayerUnit::setPlayingTimeMs (int milliseconds, bool play)
{
    core->reqMovePlayingPos (nullptr, UnitOfTime::msToSamples (milliseconds), play);
    return true;
}

bool AudioPlayerUnit::load (const juce::String& filePath)
{
    loadedFile = filePath;

    if (filePath.isNotEmpty())
    {
        // The source is built for the rate known now; prepareToPlay passes a later rate on to it.
        StereoAudioSourcePtr<PagingAudioSource> created (
            new PagingAudioSource (static_cast<int> (getSampleRate()), kPageFrames, kPageCount, nullptr, kTaskRingBytes,
                                   kBufferingThreadPriority));

        // Opened here, before the audio thread can read it; a file that does
        // not open leaves the source empty and the player silent.
        created->load (filePath, &AudioReaderFactory::getInstance(), nullptr);
        source = created;
    }
    else
    {
        source.reset();
    }

    // The member is replaced before the request is made, so the raw pointer passed here is backed
    // by the unit's own reference. After an unload it is null, which removes the source from the
    // core.
    core->reqSetAudioSource (nullptr, source.get());
    return true;
}

bool AudioPlayerUnit::unload()
{
    return load ({});
}

void AudioPlayerUnit::addAudioPlayerStatListener (IAudioPlayerStatListener* listener)
{
    if (! ExistenceConfirmable::confirm (listener))
    {
        VQX_CHECK_FAILED ("addAudioPlayerStatListener");
        return;
    }
    listeners.addListener (listener);
}

// The listener must still be alive when it is removed, since one that fails the liveness check is
// left registered.
void AudioPlayerUnit::removeAudioPlayerStatListener (IAudioPlayerStatListener* listener)
{
    if (! ExistenceConfirmable::confirm (listener))
    {
        VQX_CHECK_FAILED ("removeAudioPlayerStatListener");
        return;
    }
    listeners.removeListener (listener);
}

//==============================================================================
bool AudioPlayerUnit::isPlaying()
{
    auto& state = core->getState();
    if (! ExistenceConfirmable::confirm (&state))
    {
        VQX_CHECK_FAILED ("isPlaying");
        return false;
    }
    return state.playing.load (std::memory_order_relaxed);
}

int AudioPlayerUnit::getPlayingTimeMs()
{
    auto& state = core->getState();
    if (! ExistenceConfirmable::confirm (&state))
    {
        VQX_CHECK_FAILED ("getPlayingTimeMs");
        return 0;
    }
    // Rounding up undoes the rounding down of a seek. At 44100 Hz, 1 ms is 44.1 samples and the
    // seek goes to sample 44; that is 0.998 ms, which reads back as 1 where truncation would give
    // 0.
    return static_cast<int> (std::ceil (UnitOfTime::getMsPerSample() * state.playingPos.load (std::memory_order_relaxed)));
}

int AudioPlayerUnit::getTotalTimeMs()
{
    auto& state = core->getState();
    if (! ExistenceConfirmable::confirm (&state))
    {
        VQX_CHECK_FAILED ("getTotalTimeMs");
        return 0;
    }
    // A started millisecond counts in full: 100 samples at 44100 Hz are 2.27 ms and give 3.
    // Without a source the length is 0 and so is the result.
    return static_cast<int> (std::ceil (UnitOfTime::getMsPerSample() * state.getTotalLengthInSample()));
}

bool AudioPlayerUnit::isLoaded()
{
    auto& state = core->getState();
    if (! ExistenceConfirmable::confirm (&state))
    {
        VQX_CHECK_FAILED ("isLoaded");
        return false;
    }
    // Asks the core's state, not the unit's own source member, so the answer changes when the core
    // has carried out the request. It tests just the pointer and says nothing about whether the
    // file could be opened.
    return state.source.get() != nullptr;
}

//==============================================================================
void AudioPlayerUnit::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    if (! ExistenceConfirmable::confirm (core.get()))
    {
        VQX_CHECK_FAILED ("prepareToPlay");
        return;
    }

    core->setOutputSampleRateAndBlockSize (static_cast<int> (sampleRate), maximumExpectedSamplesPerBlock);
    if (source.get() != nullptr)
        source->setSamplingRate (static_cast<int> (sampleRate));

    // The buffer grows but does not shrink, so its size may exceed the latest maximum block. This
    // is the allocation that processBlock relies on having been done.
    if (static_cast<int> (workBuffer.size()) < maximumExpectedSamplesPerBlock)
        workBuffer.assign (static_cast<size_t> (maximumExpectedSamplesPerBlock), Float2());

    setRateAndBufferSizeDetails (sampleRate, maximumExpectedSamplesPerBlock);
    // Restores the layout of no inputs and two outputs if it has been changed.
    if (getTotalNumInputChannels() != 0 || getTotalNumOutputChannels() != 2)
        setPlayConfigDetails (0, 2, sampleRate, maximumExpectedSamplesPerBlock);
}

void AudioPlayerUnit::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Repeated for each block, so a callback that moves to another thread is registered again.
    SystemThreadIdentifier::setAudioThreadId();

    const int total = buffer.getNumSamples();
    if (total <= 0)
    {
        VQX_CHECK_FAILED ("processBlock");
        return;
    }

    const int capacity = static_cast<int> (workBuffer.size());
    if (capacity == 0)
    {
        // Not prepared: nothing is sized for rendering.
        VQX_CHECK_FAILED ("processBlock");
        buffer.clear();
        return;
    }

    auto* left = buffer.getNumChannels() > 0 ? buffer.getWritePointer (0) : nullptr;
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    // A block larger than prepared is rendered in pieces of the prepared
    // size rather than by growing the buffer on the audio thread.
    for (int done = 0; done < total;)
    {
        // With 256 frames prepared, a block of 600 is rendered as 256, 256 and 88, and done places
        // each piece behind the one before.
        const int count = std::min (capacity, total - done);
        // Clears what the previous piece left, so frames the core does not write are silent.
        std::memset (static_cast<void*> (workBuffer.data()), 0, sizeof (Float2) * static_cast<size_t> (count));
        core->render (nullptr, workBuffer.data(), count);

        for (int i = 0; i < count; ++i)
        {
            // A mono buffer gets the left channel alone, without a downmix.
            if (left != nullptr)
                left[done + i] = workBuffer[static_cast<size_t> (i)].left;
            if (right != nullptr)
                right[done + i] = workBuffer[static_cast<size_t> (i)].right;
        }
        done += count;
    }
}

//==============================================================================
void AudioPlayerUnit::onAudioSourceChanged (IControlClient*, bool)
{
    // The source was opened before it was handed over, so every installed
    // source (or none) is news for the listeners.
    listeners.notifyToListeners (&IAudioPlayerStatListener::onAudioPlayerSourceChanged);
}

// None of this unit's commands asks for a beat grid change, so the event is reported as a failed
// check and the listeners are not told.
void AudioPlayerUnit::onBeatGridChanged (IControlClient*)
{
    VQX_CHECK_FAILED ("onBeatGridChanged");
}

void AudioPlayerUnit::onPlayStateChanged (IControlClient*)
{
    listeners.notifyToListeners (&IAudioPlayerStatListener::onAudioPlayerStateChanged);
}

} // namespace vqxfrm
