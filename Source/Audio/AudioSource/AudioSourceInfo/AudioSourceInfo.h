#pragma once

#include "CountedEngineObject.h"
#include "EngineObjectDeleter.h"
#include "IAudioSourceGainInfo.h"
#include "IBeatGrid.h"
#include "IKeyInfo.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"
#include "Source/Common/Tools/RefCountedObjEx.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace vqxfrm
{

// The description of a track (or a sampler clip's file) that the UI side
// hands to the engine: which library track it is, where its audio lives, and
// the analysis results that come with it.
//
// Threads: built and filled on the message thread, then handed to the audio
// thread inside queued tasks by counted reference and only read there. The
// counted members are atomic slots filled with the safe take, so a copy made
// while a referenced object dies takes none rather than a dangling one. A
// record released last on the audio thread is destroyed away from it
// (EngineObjectDeleter).
class AudioSourceInfo : public virtual ExistenceConfirmable, public virtual RefCountedObjEx
{
public:
    AudioSourceInfo() = default;
    AudioSourceInfo (const AudioSourceInfo&) = delete;
    AudioSourceInfo& operator= (const AudioSourceInfo&) = delete;
    ~AudioSourceInfo() override;

    // An empty text for every record type.
    virtual juce::String getInfoText() const;

    // The fallback for every record type.
    virtual juce::var getInfoValue (const juce::String& key, const juce::var& fallback) const;

    // Copies every field of `other`; the record keeps its own liveness word
    // and count. Copying a record onto itself changes nothing.
    virtual void copyFrom (const AudioSourceInfo& other);

    // Kind of source as the UI side classifies the library item (1, 2 or 3).
    std::int32_t sourceKind = 0;

    // The library's key of the track; with the source kind, the track identity.
    std::int64_t libraryKey = 0;

    // The track identity the analysis and prepared-data managers use.
    AudioID getTrackIdentity() const noexcept { return { sourceKind, libraryKey, 0 }; }

    // A file path, an "ipod-library://" asset address or a streaming location.
    juce::String location;

    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> sharedData;
    float auxiliaryFactor = 1.0f;
    RefCountedObjExPtr<CountedEngineObject, EngineObjectDeleter> auxiliaryReference;

    // The track's stored beat grid; without one the deck builds an empty grid
    // at `tempo`.
    RefCountedObjExPtr<IBeatGrid, EngineObjectDeleter> beatGridData;

    // For the deck's automatic gain adjuster.
    RefCountedObjExPtr<IAudioSourceGainInfo, EngineObjectDeleter> gainInfo;

    std::int32_t auxiliaryValue = -1;

    // BPM of the empty grid used when there is no beat grid data.
    float tempo = 0.0f;

    IKeyInfo::KeyCode key;
};

} // namespace vqxfrm
