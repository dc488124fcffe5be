/*
 * Holds one track identity for a deck and, when the timer expires, writes it to the played list
 * and the history table. setTrack has to come before restart, because restart without a held track
 * leaves the timer untouched.
 */
#include "djplay_PlayHistoryManager.h"

#include "Source/ComLib/DB/main/LBDBData.h"
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/ComLib/DB/main/LibraryTables.h"
#include "Source/ComLib/DB/mediator/DatabaseIF.h"

#include <algorithm>

namespace djplay
{

namespace
{
// Sources whose plays are history: the music library, Beatport, type 4,
// SoundCloud and imported files. Recordings (5), demo tracks (8) and
// unknown sources are not.
bool entersHistory (std::int32_t audioType) noexcept
{
    return audioType == 1 || audioType == 2 || audioType == 4 || audioType == 6 || audioType == 7;
}
} // namespace

PlayHistoryManager::PlayHistoryManager (int number, db::DatabaseIF* libraryToUse)
    : deckNumber (number), library (libraryToUse)
{
}

PlayHistoryManager::~PlayHistoryManager()
{
    stopTimer();
}

void PlayHistoryManager::setTrack (const AudioID& id, const juce::String& path)
{
    track = id;
    location = path;
}

void PlayHistoryManager::clearTrack()
{
    track = {};
    location.clear();
}

void PlayHistoryManager::restart()
{
    // Starting a running timer begins its interval again, so an earlier partial minute is not
    // carried over.
    if (holdsTrack())
        startTimer (kPlayedForMs);
}

void PlayHistoryManager::timerCallback()
{
    // A JUCE timer repeats until stopped; stopping it first makes this one-shot, also on the early
    // return below.
    stopTimer();
    if (! entersHistory (track.audioType))
        return;
    auto* facade = library != nullptr ? library : db::DatabaseIF::getInstance();
    if (facade != nullptr)
    {
        auto& played = facade->getMediator().getPlayedList();
        // A track played again this session adds no second list entry, yet its row is still passed
        // to insert below.
        if (std::none_of (played.begin(), played.end(), [this] (const AudioID& p) { return p.sameTrack (track); }))
            played.push_back (track);
        db::LBDBData row;
        row.uniqueID = db::LBDBData::formatUniqueID ((std::uint64_t) track.uniqueId);
        row.audioType = track.audioType;
        facade->getLibrary().insert (db::kTableHistory, row, true);
    }
    // Runs even without a facade, so such a play is dropped and not tried again.
    clearTrack();
}

} // namespace djplay
