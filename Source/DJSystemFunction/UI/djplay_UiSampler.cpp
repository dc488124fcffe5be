/*
 * Links the sampler pads on screen and controller to the engine's clip tracks. A controller press
 * enters at eventBool, which finds the pad's index and asks its component to play once ready. The
 * component reports back through padStateChanged, which sets the controller light and tells the
 * listeners. Both pad vectors share one index, deck times 8 plus pad, and the code relies on their
 * order staying equal.
 */
#include "djplay_UiSampler.h"

#include "djplay_UiManager.h"

#include "Source/engine/DjEngineIF.h"
#include "Source/engine/TessaloomDjMobileSystem.h"

#include "Source/Audio/AudioDevice/MultiRouteAudioIODevice.h"
#include "Source/AudioWorkstation/MultiTrackPlayer/Unit/ClipSlotManager.h"
#include "Source/AudioWorkstation/MultiTrackPlayer/Unit/MultiTrackPlayerUnit.h"
#include "Source/mixer/DjMixerUnit.h"

#include <algorithm>

namespace djplay
{

namespace
{
constexpr float kMasterVolume = 0.36706114f; // about -8.7 dB
constexpr int kPadsPerDeck = 8;
} // namespace

UiSampler::UiSampler (UiManager& ownerIn) : DeviceComponent (0, "UiSampler", false), owner (ownerIn)
{
    auto* system = owner.getEngine().getSystem();
    engine = system != nullptr ? system->getSampler() : nullptr;
    for (int p = 0; p < kNumPads; ++p)
    {
        // Without an engine, or past its last clip track, a pad gets a null track, so the vector
        // still holds an entry for every index.
        auto* track = engine != nullptr && p < engine->getNumClipTracks() ? engine->getClipTrackPlayer (p) : nullptr;
        pads.push_back (std::make_unique<SamplerControlComp> (p, track));
        pads.back()->addListener (this);
    }
    // Index 9, for example, becomes "PAD2_Sampler" with 2 as its second argument: 9 % 8 + 1 and 9
    // / 8 + 1.
    for (int p = 0; p < kNumPads; ++p)
        controllerPads.push_back (makeChild ("PAD" + juce::String (p % kPadsPerDeck + 1) + "_Sampler", p / kPadsPerDeck + 1));
    if (engine != nullptr)
        engine->setMasterVolume (kMasterVolume);
}

UiSampler::~UiSampler()
{
    // The pads must stop reporting before controllerPads is cleared, because padStateChanged
    // indexes that vector.
    for (auto& pad : pads)
        pad->removeListener (this);
    controllerPads.clear();
    while (! pads.empty())
        pads.pop_back();
}

SamplerControlComp* UiSampler::getPad (int index) const noexcept
{
    return index >= 0 && index < (int) pads.size() ? pads[(size_t) index].get() : nullptr;
}

void UiSampler::addListener (Listener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void UiSampler::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void UiSampler::playWhenReady (int padIndex)
{
    auto* pad = getPad (padIndex);
    if (pad == nullptr)
        return;
    auto* system = owner.getEngine().getSystem();
    auto* devices = system != nullptr ? system->getDeviceManager() : nullptr;
    auto* device = devices != nullptr ? devices->getCurrentAudioDevice() : nullptr;
    // The cast gives null both for a missing device and for one without the multi-route extension,
    // so the pad component has to expect null.
    pad->playWhenReady (dynamic_cast<vqxfrm::MultiRouteAudioIODeviceExtension*> (device));
}

void UiSampler::eventBool (DeviceObject& sender, bool state)
{
    const auto found = std::find_if (controllerPads.begin(), controllerPads.end(),
                                     [&sender] (const auto& element) { return element.get() == &sender; });
    // Only the press starts a pad; the release arrives with false and does nothing.
    if (found != controllerPads.end() && state != 0)
        playWhenReady ((int) (found - controllerPads.begin()));
}

void UiSampler::padStateChanged (SamplerControlComp& pad)
{
    const bool playing = pad.isClipPlaying();
    const int p = pad.getPadIndex();
    if (p >= kNumPads)
        return;
    controllerPads[(size_t) p]->outputValueIfChanged (playing ? kLit : 0);
    // Pad index 11 is reported as deck 1, pad 3, both counted from 0.
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        (*it)->samplerPadChanged (p / kPadsPerDeck, p % kPadsPerDeck, playing);
}

void UiSampler::setVolume (double value)
{
    // Compared as floats, the precision the mixer is given, so a change too small for a float is
    // dropped.
    if ((float) value == (float) volume.getValue())
        return;
    volume.setValue (value);
    auto* system = owner.getEngine().getSystem();
    if (auto* mixer = system != nullptr ? system->getMixer() : nullptr)
        mixer->setSamplerVolume ((float) volume.normalised());
}

void UiSampler::loadSample (int deck, int pad, const juce::String& path)
{
    auto* component = getPad (deck * kPadsPerDeck + pad);
    // The pad needs its own range check: deck 0 with pad 9 would give the valid index 9, which is
    // pad 1 of deck 1.
    if (component == nullptr || pad < 0 || pad >= kPadsPerDeck)
        return;
    auto* track = component->getTrack();
    if (track != nullptr)
    {
        vqxfrm::ClipSlotState slot;
        track->getSlotState (0, slot);
        if (slot.state == 2)
        {
            track->stopClip (true, false);
            track->unloadClip (0);
            component->setClip ({});
        }
    }
    if (path.isEmpty())
        return;
    auto* clip = new vqxfrm::AudioClipInfo();
    // Holds the clip until the function returns, while the raw pointer is still in use below.
    const vqxfrm::ClipInfoPtr held (clip);
    // An absolute path is taken as it is; a relative one is resolved against the working
    // directory.
    const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (path));
    // A one-shot: the engine stops it and rewinds it at its end, so the pad
    // is reported stopped (and goes dark) when its sample has played. The
    // engine's stop-on-request one-shot would hold its end, still playing.
    clip->playMode = 0;
    clip->location = file.getFullPathName();
    clip->name = file.getFileNameWithoutExtension();
    clip->syncEnabled = false; // a file carries no beat grid
    component->setClip (held);
    // A pad without a track still keeps the clip in its component, but there is nothing to load it
    // into.
    if (track == nullptr)
        return;
    track->setTrackGain (1.0f);
    if (vqxfrm::ClipSlotManager::prepareToLoadClip (clip, (int) vqxfrm::MultiTrackPlayerUnit::kInitialSampleRate).get() != nullptr)
        track->loadClip (clip, 0);
}

} // namespace djplay
