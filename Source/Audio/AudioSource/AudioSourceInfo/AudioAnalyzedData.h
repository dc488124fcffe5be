#pragma once

#include "CountedEngineObject.h"
#include "EngineObjectDeleter.h"
#include "IAudioSourceGainInfo.h"
#include "IBeatGrid.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "Source/Common/Tools/RefCountedObjEx.h"

namespace vqxfrm
{

// What an analysis manager knows about one track, as it hands it to a deck's
// track loader: the beat grid and the gain information (the analysis object
// and the fourth object travel along unread by the deck).
//
// Copying takes a count on each carried object with the safe take, so a copy
// made while an object dies carries none rather than a dangling one.
struct AudioAnalyzedData
{
    AudioID track;

    // How far the analysis got, in percent (100: complete).
    float progress = 0.0f;

    RefCountedObjExPtr<CountedEngineObject, EngineObjectDeleter> analysis;
    RefCountedObjExPtr<IBeatGrid, EngineObjectDeleter> beatGridData;
    RefCountedObjExPtr<IAudioSourceGainInfo, EngineObjectDeleter> gainInfo;
    RefCountedObjExPtr<CountedEngineObject, EngineObjectDeleter> extra;

    // The reply speaks about the track's gain: gainInfo holds it, or the
    // track has none.
    bool gainPresent = false;
};

} // namespace vqxfrm
