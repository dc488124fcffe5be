#pragma once

#include "CueUpdateRecord.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <cstdint>
#include <memory>

namespace vqxfrm
{

class IPreparedDataListener;
struct PreparedDataRequest;

// Where a deck can ask for a track's prepared data (its stored hot cues) and
// store the changes the DJ makes to them. The screens' facade installs the
// library's on both decks (djplay::DeckLibraryAdapter).
//
// Threads: called from the message thread; replies reach the listeners from
// any thread.
class IPreparedDataManager : public virtual ExistenceConfirmable
{
public:
    virtual ~IPreparedDataManager() = default;

    // Takes `request` and answers its number (0 or more), or refuses it with
    // a negative number, leaving it to the caller.
    virtual std::int32_t requestPreparedData (PreparedDataRequest* request) = 0;

    // Changes of `track`'s prepared data go (or no longer go) to `listener`.
    virtual void follow (IPreparedDataListener* listener, const AudioID& track) = 0;
    virtual void stopFollowing (IPreparedDataListener* listener, const AudioID& track) = 0;

    // Stores a changed hot cue.
    virtual void storeCueUpdate (std::unique_ptr<CueUpdateRecord> update) = 0;
};

} // namespace vqxfrm
