/*
 * Loads tracks onto the decks and drives the preview player. load() picks the source from the form
 * of its argument, and uiLoad() does the same work through the deck screen. Both check what they
 * can first and then go through startLoad(), which clears the deck's entry in loadedUrls. The
 * condition they leave in pending holds once loadedTrackChanged has stored the same location
 * there. preview() is separate and works on a player of its own.
 */
#include "EngineSession.h"

#include "EngineSessionWords.h"

namespace vqxfrm
{

std::string EngineSession::load (const std::vector<std::string>& words, const std::string& line)
{
    const std::string usage = "usage: load DECK FILE [BPM [FIRST_BEAT_MS]], load DECK library:TYPE:ID or load DECK /v4/catalog/tracks/ID/";
    const int deck = words.size() >= 3 ? deckOf (words[1]) : -1;
    if (deck < 0)
        return error (usage);
    // rfind with position 0 is a test for the prefix, and substr (8) drops the eight characters of
    // "library:".
    if (words.size() == 3 && words[2].rfind ("library:", 0) == 0)
        return loadFromLibrary (deck, words[2].substr (8));
    if (words.size() == 3 && words[2].rfind ("soundcloud:", 0) == 0)
        return loadStreamed (deck, streaming::YvqStreamingManager::soundCloud, words[2]);
    if (words.size() == 3 && isBeatportTrack (juce::String (words[2])))
        return loadStreamed (deck, streaming::YvqStreamingManager::beatport, words[2]);

    // Trailing numbers are the tempo and the first beat; the rest is the path.
    std::vector<std::string> rest (words.begin() + 2, words.end());
    // The path is cut from the raw line and not joined from the words, so spaces inside a file
    // name stay as typed.
    std::string pathText = restAfter (line, 2);
    double numbers[2] = { 0.0, 0.0 };
    int count = 0;
    // Numbers are taken from the end, the last into numbers[1] and the one before it into
    // numbers[0]. For "my song.wav 128 350" that gives 128 BPM and 350 ms, and the path is left as
    // "my song.wav". One word must remain, so a file named only 128 is still a path.
    while (count < 2 && rest.size() > 1 && numberOf (rest.back(), numbers[1 - count]))
    {
        // rfind finds the last occurrence, which is the trailing number even when the same digits
        // also appear in the path.
        pathText = pathText.substr (0, pathText.rfind (rest.back()));
        pathText = pathText.substr (0, pathText.find_last_not_of (" \t") + 1);
        rest.pop_back();
        ++count;
    }
    double bpm = 0.0, firstBeatMs = 0.0;
    if (count == 2)
    {
        bpm = numbers[0];
        firstBeatMs = numbers[1];
    }
    else if (count == 1)
        bpm = numbers[1];
    // Checked only when a number was given, as bpm stays 0 without one and would fail the range.
    if (count > 0 && (bpm < 20.0 || bpm > 999.0 || firstBeatMs < 0.0))
        return error ("the tempo is 20..999 BPM and the first beat from 0 ms");

    // The file is checked first: a deck goes on playing when the new track
    // cannot be opened.
    const auto file = fileOf (pathText);
    double lengthMs = 0.0;
    if (const auto problem = tools::checkTrack (file, &lengthMs); problem.isNotEmpty())
        return error (pathText + ": " + problem.toStdString());
    // A first beat at or past the end would leave no beat in the track, and the grid count below
    // needs a positive length.
    if (firstBeatMs >= lengthMs)
        return error ("the first beat is from 0 ms to the track's end (" + std::to_string (std::llround (lengthMs)) + " ms)");

    // The track's grid and hot cues come from its analysis file beside it
    // (the track's name with .DAT); a given tempo replaces the file's grid.
    const auto location = file.getFullPathName();
    const auto id = djplay::TrackTable::identityOf (location);
    djplay::TrackTable::Entry entry;
    entry.location = location;
    entry.analysisFile = file.withFileExtension (".DAT");
    // The grid runs from the first beat to the last one that fits, and the 1 added is the first
    // beat itself. For 60000 ms, 120 BPM and a first beat at 250 ms, 59750 * 120 / 60000 is 119.5,
    // so there are 120 beats and the last is at 59750 ms.
    if (bpm > 0.0)
        entry.grid = djplay::TrackTable::steadyGrid (bpm, firstBeatMs,
                                                     (int) std::floor ((lengthMs - firstBeatMs) * bpm / 60000.0) + 1);
    // Registered before the load starts, so the entry is in the table by the time the deck is
    // given the id.
    bridge->getTrackTable().registerTrack (id, entry);
    if (! startLoad (deck, id, location))
        return error ("the deck refused the load of " + pathText);
    // Answered once the deck's UI player reports the track.
    pending.inForce = [this, deck, location] { return loadedUrls[deck] == location; };
    return ok ("deck" + std::to_string (deck + 1) + " " + file.getFileName().toStdString()
               + (bpm > 0.0 ? " at " + fixed (bpm, 2) + " BPM from " + fixed (firstBeatMs, 1) + " ms" : ""));
}

std::string EngineSession::uiLoad (const std::vector<std::string>& words, const std::string& line)
{
    const std::string usage = "usage: ui load DECK FILE or ui load DECK library:TYPE:ID";
    const int deck = words.size() >= 4 && words[1] == "load" ? deckOf (words[2]) : -1;
    if (deck < 0)
        return error (usage);
    if (! screenLoader)
        return error ("ui load needs the deck screen (start with --window)");
    AudioID id;
    juce::String location;
    const auto text = restAfter (line, 3);
    if (words.size() == 4 && words[3].rfind ("library:", 0) == 0)
    {
        const auto track = djlibrary::LibraryAnalysis::parseTrack (words[3].substr (8));
        if (! track)
            return error ("not a library track TYPE:ID: " + words[3].substr (8));
        // The result is not used; the call makes sure the database facade is started before it is
        // asked for the path.
        libraryAnalysis();
        id = *track;
        location = db::expandStoredLocation (db::DatabaseIF::getInstance()->getFilePath (id));
        if (location.isEmpty())
            return error ("no such track in the library: " + words[3].substr (8));
    }
    else
    {
        const auto file = fileOf (text);
        if (const auto problem = tools::checkTrack (file, nullptr); problem.isNotEmpty())
            return error (text + ": " + problem.toStdString());
        location = file.getFullPathName();
        id = djplay::TrackTable::identityOf (location);
        // The grid and hot cues of the .DAT beside the file, as `load` has.
        djplay::TrackTable::Entry entry;
        entry.location = location;
        entry.analysisFile = file.withFileExtension (".DAT");
        bridge->getTrackTable().registerTrack (id, entry);
    }
    // From here both sources are alike: an id and a location, whether the library or the file gave
    // them.
    if (! startLoad (deck, id, location))
        return error ("the deck screen's load of " + text + " was refused");
    pending.inForce = [this, deck, location] { return loadedUrls[deck] == location; };
    return ok ("deck" + std::to_string (deck + 1) + " " + locationName (location).toStdString() + " through the deck screen");
}

// Starts a load by the deck screen when there is one, otherwise by the bridge, and returns true
// when it was accepted. loadedUrls is cleared before the call: loading the same track again would
// otherwise meet the waiting condition at once, and clearing it afterwards could wipe a report
// that came during the call.
bool EngineSession::startLoad (int deck, const AudioID& id, const juce::String& location)
{
    // The reply waits for the deck's report of this track.
    loadedUrls[deck] = {};
    if (screenLoader)
        return screenLoader (deck, id, location, locationName (location, false));
    // The bridge answers 0 for an accepted load, which becomes true here.
    return bridge->selectSongReflect (deck, id, location, 0) == 0;
}

std::string EngineSession::preview (const std::vector<std::string>& words, const std::string& line)
{
    if (words.size() < 2)
        return error ("usage: preview load FILE|play|pause|unload");
    auto* system = engine.getSystem();
    // The player is made at the first preview word. The system takes ownership of the unit and
    // previewPlayer keeps a plain pointer to it, so it must be read with get() before the move and
    // is valid only while the system holds the unit.
    if (previewPlayer == nullptr)
    {
        auto unit = std::make_unique<PreviewPlayerUnit> (system->getCallbacker());
        previewPlayer = unit.get();
        system->addPreviewPlayer (std::move (unit));
    }
    const auto& verb = words[1];
    if (verb == "load")
    {
        const auto file = fileOf (restAfter (line, 2));
        if (! file.existsAsFile())
            return error ("no such file: " + restAfter (line, 2));
        // A playing preview is paused before another file is loaded into it.
        if (previewPlayer->isPlaying())
            previewPlayer->pause();
        return previewPlayer->load (file.getFullPathName()) ? ok() : error ("no reader opens " + restAfter (line, 2));
    }
    // The verbs other than load take no argument, so extra words get the usage.
    if (words.size() != 2)
        return error ("usage: preview load FILE|play|pause|unload");
    if (verb == "play")
        return previewPlayer->play() ? ok() : error ("the preview refused play");
    if (verb == "pause")
        return previewPlayer->pause() ? ok() : error ("the preview refused pause");
    if (verb == "unload")
        return previewPlayer->unload() ? ok() : error ("the preview refused unload");
    return error ("usage: preview load FILE|play|pause|unload");
}

} // namespace vqxfrm
