/*
 * Stands in for the streaming services and records what the facade does with them, so that tests
 * can drive the facade without a network. List calls go through one recording step, which logs the
 * call, takes the next scripted answer and may hold the calling thread; the answer is then turned
 * into made-up records. Deck fetches are only logged, and the completion message is kept for the
 * test to inspect, not sent. The fixture joins two such services, a private notification centre
 * and a settable amount of free space to a real facade. The take functions hand over a log and
 * empty it, so each check sees only what happened since the last one.
 */
#pragma once

#include "Source/streaming/Facade/YvqStreamingManager.h"

#include <future>
#include <mutex>
#include <vector>

// The streaming facade over two scripted services whose answers the tests
// write, with the notifications it posts recorded.
namespace streamingtest
{
using Facade = streaming::YvqStreamingManager;

// A service whose answers the test writes: every list call is recorded and
// answered by `answer` (result code and number of records). A call can be
// held until the test releases it.
struct ScriptedService : streaming::StreamingService
{
    struct Call
    {
        juce::String what;
        juce::String argument;
        int offset = 0, limit = 0;
    };

    struct Answer
    {
        // These defaults are also the answer to a call made when the script has run out: success
        // with an empty list.
        juce::int64 code = 200;
        int records = 0;
    };

    bool isServiceTrack (const juce::String&) const override { return false; }

    // The deck fetches asked for, in order: "cancel D" and "request D LOCATION";
    // the last request's receiver and message are kept.
    void cancelDownload (int deck) override { note ("cancel " + juce::String (deck)); }
    void requestDownload (const juce::String& location, int deck, juce::MessageListener* target, juce::Message* completion,
                          streaming::StreamingProgressInterface* sink) override
    {
        // The message arrives as a raw pointer. Taking a reference first gives it an owner, so it
        // is released with the last reference and stays readable through lastCompletion.
        const juce::Message::Ptr owned (completion);
        // note takes the same mutex, which is not recursive, so it has to run before the guard
        // below; inside it the thread would lock itself out.
        note ("request " + juce::String (deck) + " " + location);
        const std::lock_guard<std::mutex> guard (lock);
        lastTarget = target;
        lastCompletion = owned;
        lastSink = sink;
    }
    void note (const juce::String& what)
    {
        const std::lock_guard<std::mutex> guard (lock);
        downloads.add (what);
    }
    juce::StringArray takeDownloads()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return std::exchange (downloads, {});
    }

    streaming::TrackListResult tracks (const juce::String& what, const juce::String& argument, int offset, int limit)
    {
        const auto reply = record (what, argument, offset, limit);
        streaming::TrackListResult result;
        result.resultCode = reply.code;
        for (int i = 0; i < reply.records; ++i)
        {
            streaming::Track track;
            // Ids follow from the offset, so that pages do not repeat one another: offset 50 and i
            // = 1 give 3000000000 + 50000 + 1 = 3000050001. They are too large for 32-bit signed
            // integers.
            track.id = 3000000000LL + offset * 1000 + i;
            track.title = "t";
            result.tracks.add (track);
        }
        return result;
    }

    streaming::TrackListResult searchTracks (const juce::String& query, int offset, int limit) override
    {
        return tracks ("search", query, offset, limit);
    }
    streaming::TrackListResult getTracks (int offset, int limit) override { return tracks ("tracks", {}, offset, limit); }
    // Only the kind is recorded; the string list is dropped, so a test cannot check it through
    // takeCalls.
    streaming::TrackListResult getTrendingTracks (const juce::String& kind, const juce::StringArray&, int offset, int limit) override
    {
        return tracks ("trending", kind, offset, limit);
    }
    streaming::TrackListResult getRelatedTracks (const juce::String& location, int offset, int limit) override
    {
        return tracks ("related", location, offset, limit);
    }
    streaming::TrackListResult getPlaylistTracks (const juce::String& id, int offset, int limit) override
    {
        return tracks ("playlist", id, offset, limit);
    }
    streaming::TrackListResult getGenreTracks (const juce::StringArray& genres, int offset, int limit) override
    {
        // The genres are joined into the one argument field: "House" and "Techno" are logged as
        // "House,Techno".
        return tracks ("genre", genres.joinIntoString (","), offset, limit);
    }
    streaming::PlaylistListResult getPlaylists (int offset, int limit) override
    {
        const auto reply = record ("playlists", {}, offset, limit);
        streaming::PlaylistListResult result;
        result.resultCode = reply.code;
        for (int i = 0; i < reply.records; ++i)
            result.playlists.add ({ 5000000000LL + i, 0, {}, 0, "list", {} });
        return result;
    }
    // The two genres are returned whatever the answer says; only its result code is used, not its
    // number of records, and they come even with a failing code.
    streaming::GenreListResult getGenres (int offset, int limit) override
    {
        const auto reply = record ("genres", {}, offset, limit);
        streaming::GenreListResult result;
        result.resultCode = reply.code;
        result.genres.add ({ 8, "House", 0 });
        result.genres.add ({ 9, "Techno", 1 });
        return result;
    }

    // Logs the call and picks its answer in one locked step, so that with several threads calling,
    // each answer is used once and calls keep the order in which they took the lock.
    Answer record (const juce::String& what, const juce::String& argument, int offset, int limit)
    {
        std::shared_future<void> hold;
        Answer reply;
        {
            const std::lock_guard<std::mutex> guard (lock);
            calls.push_back ({ what, argument, offset, limit });
            // Answers are used up from the front, one per call, whichever kind of list is asked
            // for.
            reply = answers.empty() ? Answer {} : answers.front();
            if (! answers.empty())
                answers.erase (answers.begin());
            // The copy is made under the lock but waited on outside it. Waiting inside would block
            // the test's own takeCalls and script for as long as the call is held.
            hold = held;
        }
        if (hold.valid())
        {
            // Tells the test that the call has arrived and is now waiting. A promise can be set
            // only once, so a second held call needs a new promise or this throws.
            entered.set_value();
            hold.wait();
        }
        return reply;
    }

    std::vector<Call> takeCalls()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return std::exchange (calls, {});
    }

    // Replaces answers that are still unused; it does not add to them.
    void script (std::vector<Answer> replies)
    {
        const std::lock_guard<std::mutex> guard (lock);
        answers = std::move (replies);
    }

    // Guards the logs, the answers and the last request's details, as the facade may call from its
    // own threads while the test reads.
    std::mutex lock;
    std::vector<Call> calls;
    std::vector<Answer> answers;
    // Empty by default, which means calls are not held.
    std::shared_future<void> held;
    std::promise<void> entered;
    juce::StringArray downloads;
    juce::MessageListener* lastTarget = nullptr;
    juce::Message::Ptr lastCompletion;
    streaming::StreamingProgressInterface* lastSink = nullptr;
};

struct Posted
{
    juce::String name;
    juce::NamedValueSet info;
};

struct FacadeFixture
{
    FacadeFixture()
    {
        // One observer per notification name, all registered under this fixture's address, so the
        // destructor can remove them in a single call.
        for (const auto* name : { Facade::DidUpdateTrack, Facade::DidUpdateTrackList, Facade::DidUpdateSuggestionTrackList,
                                  Facade::DidUpdateSearchTrackList, Facade::DidUpdateGenreList,
                                  Facade::DidUpdateTracksListInGenre, Facade::DidUpdatePlayList,
                                  Facade::DidUpdateTracksListInPlaylist, Facade::DidLogIn, Facade::DidLogInError,
                                  Facade::DidLoginCancel, Facade::DidLogOut, Facade::DidDownloadErrorOccured })
            centre.addObserver (this, name, nullptr, [this] (const platform::Notification& n)
            {
                const std::lock_guard<std::mutex> guard (lock);
                posted.push_back ({ n.name, n.userInfo });
            });
    }

    // Runs before the members are destroyed. The log and its mutex go before the facade does, so
    // an observer still registered then could write into a destroyed vector.
    ~FacadeFixture() { centre.removeObserver (this); }

    std::vector<Posted> takePosted()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return std::exchange (posted, {});
    }

    ScriptedService soundCloud, beatport;
    platform::NotificationCenter centre;
    // 2^40 bytes, one tebibyte, far above the 200 MiB a fetch needs, so storage plays no part
    // unless a test lowers it.
    juce::int64 freeBytes = 1LL << 40;
    // Declared after the services, the centre and freeBytes because it uses them: members are
    // destroyed in reverse order, so the facade goes first, while they still exist.
    Facade facade { &soundCloud, &beatport, centre, [this] { return freeBytes; } };
    std::mutex lock;
    std::vector<Posted> posted;
};

} // namespace streamingtest
