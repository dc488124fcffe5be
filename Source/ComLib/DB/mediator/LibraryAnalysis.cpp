/*
 * Offers text-oriented callers a way to queue, cancel and replay analyses and to print what the
 * library holds. Commands go to the database facade or its mediator and return without waiting for
 * results. These come back later through the delegate methods, which addLine() turns into lines
 * kept until takeResultLines() collects them. Stored values are read directly from the library
 * instead, by rowLine() and infoLines().
 */
#include "LibraryAnalysis.h"

#include "Source/ComLib/DB/main/TrackInfoReader.h"
#include "Source/Platform/MediaLibrary/MediaLibrary.h"
#include "Source/analysis/Pipeline/AnalyzerCallback.h"

namespace djlibrary
{
namespace
{
// Writes a fixed number of decimals, so 128 with two decimals becomes 128.00.
std::string fixed (double value, int decimals) { return juce::String (value, decimals).toStdString(); }
} // namespace

LibraryAnalysis::LibraryAnalysis (db::DatabaseIF& facadeToUse) : facade (facadeToUse)
{
    analyzer::AnalyzerCallback::getInstance().addDelegate (this);
}

// The callback was given a plain pointer to this object, so it has to be removed before the object
// goes.
LibraryAnalysis::~LibraryAnalysis() { analyzer::AnalyzerCallback::getInstance().removeDelegate (this); }

std::optional<AudioID> LibraryAnalysis::parseTrack (const std::string& text)
{
    const juce::String value (text);
    const auto type = value.upToFirstOccurrenceOf (":", false, false);
    const auto id = value.fromFirstOccurrenceOf (":", false, false);
    // Nine digits at most keep the type within 32 bits, and twenty are enough for the largest
    // unsigned 64-bit id, 18446744073709551615. Text such as "2:" or "2:5:7" is refused, the
    // latter because the id part still contains a colon.
    if (! value.contains (":") || type.isEmpty() || id.isEmpty() || ! type.containsOnly ("0123456789")
        || ! id.containsOnly ("0123456789") || type.length() > 9 || id.length() > 20)
        return std::nullopt;
    AudioID track;
    track.audioType = type.getIntValue();
    track.uniqueId = (std::int64_t) std::strtoull (id.toRawUTF8(), nullptr, 10);
    // The mediator's requestStoredAnalysis() turns away any other kind.
    track.kind = 1;
    return track;
}

std::string LibraryAnalysis::trackText (const AudioID& track)
{
    // Ids are stored signed but written unsigned, so an id above the signed range, held as a
    // negative number, prints as it was typed.
    return std::to_string (track.audioType) + ":" + std::to_string ((std::uint64_t) track.uniqueId);
}

juce::String LibraryAnalysis::locationOf (const AudioID& track)
{
    return db::expandStoredLocation (facade.getFilePath (track));
}

std::vector<AudioID> LibraryAnalysis::importMusic()
{
    std::vector<AudioID> items, queued;
    juce::StringArray locations;
    for (const auto& item : platform::MediaLibrary::getInstance().getItems())
    {
        AudioID track;
        track.audioType = (std::int32_t) db::kAudioTypeMusicLibrary;
        track.uniqueId = (std::int64_t) item.persistentId;
        track.kind = 1;
        items.push_back (track);
        const auto row = db::readTrackInfoRow (facade.getLibrary(), track);
        if (row != nullptr && row->analysed && row->songStructureAnalysed)
            continue;
        queued.push_back (track);
        locations.add (item.assetUrl);
    }
    // Both lists were filled in step, which pairs each location with its track. The mediator
    // inserts at the front, so the last item queued is analysed first.
    if (! queued.empty())
        facade.getMediator().requestAnalyze (queued, locations, false, true, true);
    return items;
}

std::string LibraryAnalysis::analyze (const std::vector<AudioID>& tracks)
{
    juce::StringArray locations;
    for (const auto& track : tracks)
    {
        const auto location = locationOf (track);
        // Every location is looked up before anything is queued, so one unknown track leaves the
        // whole call without effect.
        if (location.isEmpty())
            return "no such track: " + trackText (track);
        locations.add (location);
    }
    facade.getMediator().requestAnalyze (tracks, locations, false, true, true);
    return {};
}

void LibraryAnalysis::cancel (const std::optional<AudioID>& track)
{
    if (track)
        facade.cancelAnalyze (*track);
    else
        facade.cancelAllAnalyze();
}

std::string LibraryAnalysis::replay (const AudioID& track)
{
    const auto location = locationOf (track);
    if (location.isEmpty())
        return "no such track: " + trackText (track);
    facade.requestStoredAnalysis (track, location);
    return {};
}

bool LibraryAnalysis::isIdle() { return facade.getMediator().isIdle(); }

std::string LibraryAnalysis::rowLine (const AudioID& track)
{
    const auto rows = facade.getLibrary().getDataListForTrack (db::kTableMain, db::LBDBData::formatUniqueID ((std::uint64_t) track.uniqueId),
                                                               track.audioType);
    if (rows.size() != 1)
        return {};
    const auto& row = rows.front();
    // The tempo is written as stored, 12800 for 128.00 BPM, whereas infoLines() divides it by 100.
    return trackText (track) + "\t" + row.title.toStdString() + "\t" + std::to_string (row.bpm) + "\t" + row.key.toStdString()
         + "\t" + fixed (row.gain, 6) + "\t" + fixed (row.peak, 6) + "\t" + std::to_string (row.analyzeStatus);
}

std::vector<std::string> LibraryAnalysis::infoLines (const AudioID& track)
{
    const auto info = db::readTrackInfo (facade.getLibrary(), track);
    if (info == nullptr)
        return {};
    std::vector<std::string> out;
    out.push_back ("bpm\t" + fixed (info->bpm / 100.0, 2));
    out.push_back ("key\t" + info->keyName);
    out.push_back ("gain\t" + fixed (info->gain, 6));
    out.push_back ("genre\t" + std::to_string (info->genreCategory));
    out.push_back ("beats\t" + std::to_string (info->beatGrid.size()));
    out.push_back ("firstbeat\t" + (info->beatGrid.empty() ? std::string ("-1") : std::to_string (info->beatGrid.front().timeMs)));
    // Only a cue with display code 36 has its out time written; the others get -1.
    for (const auto& cue : info->cues)
        out.push_back ("hotcue\t" + std::to_string (cue->hotCueNumber) + "\t" + std::to_string (cue->inTimeMs) + "\t"
                       + (cue->displayCode == 36 ? std::to_string (cue->outTimeMs) : std::string ("-1")));
    return out;
}

std::vector<std::string> LibraryAnalysis::takeResultLines()
{
    const std::lock_guard<std::mutex> hold (linesLock);
    // Taking the lines and emptying the list happen under one lock, so a line added meanwhile is
    // kept for the next call.
    return std::exchange (lines, {});
}

void LibraryAnalysis::addLine (const AudioID* track, const std::string& text)
{
    // The counter is atomic and read without the lock. Taking the lines does not reset it, so it
    // only grows.
    ++steps;
    const std::lock_guard<std::mutex> hold (linesLock);
    lines.push_back ((track != nullptr ? trackText (*track) : std::string ("-")) + "\t" + text);
}

void LibraryAnalysis::updateWholewaveData (const AudioID* track, const std::int32_t*, const std::int32_t*,
                                           const std::int32_t*, const std::int32_t*, const std::int32_t*,
                                           const std::int32_t*, std::int32_t validCount, std::int32_t)
{
    addLine (track, "overview\t" + std::to_string (validCount));
}

void LibraryAnalysis::updateSongStructData (const AudioID* track, std::int32_t, std::int32_t phraseCount, bool, bool,
                                            std::int32_t, const db::PhraseInfo*)
{
    addLine (track, "structure\t" + std::to_string (phraseCount));
}

void LibraryAnalysis::updateAnalyzeData (const AudioID* track, const db::sBeatInfo* beats, std::uint64_t count)
{
    // The first beat is read only when there is one; an empty grid may come without an array and
    // gives -1.
    addLine (track, "grid\t" + std::to_string (count) + "\t" + (count > 0 ? std::to_string (beats[0].timeMs) : std::string ("-1")));
}

void LibraryAnalysis::updateAnalyzeData (const AudioID* track, std::int32_t bpm, const juce::String& key, float gain,
                                         float peak)
{
    addLine (track, "tempo\t" + std::to_string (bpm) + "\t" + key.toStdString() + "\t" + fixed (gain, 6) + "\t" + fixed (peak, 6));
}

void LibraryAnalysis::completeAnalyze (const AudioID* track) { addLine (track, "complete"); }

// A fail line does not prove that the track has left the queue: the mediator reports status -129
// as a failure too, but keeps that request.
void LibraryAnalysis::failAnalyze (const AudioID* track) { addLine (track, "fail"); }

} // namespace djlibrary
