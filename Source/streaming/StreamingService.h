#pragma once

#include "StreamingListenerList.h"
#include "StreamingRecords.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

namespace streaming
{

class StreamingProgressInterface;

// One outside streaming service (SoundCloud, Beatport): set-up, log-in and
// log-out, the account, paged lists and the play reports of the decks. Each
// service is the list of its own listeners, which hear log-in changes and
// errors.
//
// Paging: SoundCloud takes `offset` as the number of items the caller holds
// and `limit` as the page size, and returns every remaining item; Beatport
// takes a 1-based page number and a page size.
//
// Threads: isServiceTrack, isLoggedIn and the notify… reports may be called
// from any thread; reportPlayPosition is called on the audio thread and
// returns at once without blocking. The list operations, getAccountInfo
// (with refresh), requestLogIn, logIn and refreshAccessToken block their
// caller for the requests they make and are never called on the audio thread.
// A service without one of these operations keeps the neutral answer below.
class StreamingService : public StreamingListenerList
{
public:
    ~StreamingService() override = default;

    virtual void initialise() {}
    virtual void shutdown() {}
    virtual juce::String getServiceName() const { return {}; }

    // Whether `location` names one of this service's tracks; no side effect.
    virtual bool isServiceTrack (const juce::String& location) const = 0;
    virtual bool isServiceImageUrl (const juce::String& url) const { return isServiceTrack (url); }

    virtual void requestLogIn (bool /*openWindow*/) {}
    virtual void logout() {}
    virtual bool refreshAccessToken() { return false; }
    // Whether a user is logged in; events are reported only then.
    virtual bool isLoggedIn() const { return false; }
    virtual bool isLoginWaiting() const { return false; }
    virtual void logIn (const char* /*codeUtf8*/) {}
    virtual bool isProbablyLoggedIn() { return false; }
    // What the last check of a stored log-in failed on when it got no usable
    // answer (a refused certificate, a host out of reach, a time-out, a
    // server error), as against a log-in that is missing or refused; empty
    // when that check succeeded, was refused or never ran.
    virtual juce::String getLogInCheckFailure() const { return {}; }
    virtual AccountInfo getAccountInfo (bool /*refresh*/) { return {}; }

    virtual TrackResult getTrack (const juce::String& /*location*/) { return {}; }
    virtual TrackListResult getRelatedTracks (const juce::String& /*location*/, int /*offset*/, int /*limit*/) { return {}; }
    virtual TrackListResult getTracks (int /*offset*/, int /*limit*/) { return {}; }
    virtual TrackListResult getPlaylistTracks (const juce::String& /*playlistId*/, int /*offset*/, int /*limit*/) { return {}; }
    virtual TrackListResult getUploadedTracks (int /*offset*/, int /*limit*/) { return {}; }
    virtual TrackListResult getLikedTracks (int /*offset*/, int /*limit*/) { return {}; }
    virtual TrackListResult getGenreTracks (const juce::StringArray& /*genres*/, int /*offset*/, int /*limit*/) { return {}; }
    virtual TrackListResult getTrendingTracks (const juce::String& /*kind*/, const juce::StringArray& /*genres*/,
                                               int /*offset*/, int /*limit*/)
    {
        return {};
    }
    virtual PlaylistListResult getPlaylists (int /*offset*/, int /*limit*/) { return {}; }
    virtual TrackListResult searchTracks (const juce::String& /*query*/, int /*offset*/, int /*limit*/) { return {}; }
    virtual GenreListResult getGenres (int /*offset*/, int /*limit*/) { return {}; }

    // The elapsed time of a deck's track, every audio block while the track
    // is loaded (audio thread: must not block, lock or allocate).
    virtual void reportPlayPosition (const juce::String& /*location*/, int /*elapsedMs*/) noexcept {}

    // How a deck plays one of the service's tracks (positions in ms). Called
    // on the thread that commands the deck; a service without reporting
    // ignores them.
    virtual void notifyPlay (const juce::String& /*location*/, int /*ms*/) {}
    virtual void notifyPause (const juce::String& /*location*/, int /*ms*/) {}
    virtual void notifySeek (const juce::String& /*location*/, int /*fromMs*/, int /*toMs*/) {}
    virtual void notifyStop (const juce::String& /*location*/, int /*ms*/) {}

    virtual bool isNeedDownload (const juce::String& /*location*/, int /*deck*/) { return false; }
    virtual void cancelDownload (int /*deck*/) {}
    // Starts fetching a deck's track and returns at once: `completion`
    // (owned from now on) is posted to `target` once the deck can load it,
    // progress goes to `sink` (held weakly). A service that fetches nothing
    // drops the message.
    virtual void requestDownload (const juce::String& /*location*/, int /*deck*/, juce::MessageListener* /*target*/,
                                  juce::Message* completion, StreamingProgressInterface* /*sink*/)
    {
        const juce::Message::Ptr owned (completion);
    }
};

} // namespace streaming
