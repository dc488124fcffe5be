// djlibrary [--documents DIR] [--music DIR] [--today DATE] COMMAND
//
// Lists and edits the library databases in DIR/.BrenmarDJ/DB (DIR defaults
// to the application's documents folder) and analyses their tracks (the
// music library is the folder --music names):
//   list [--type T]                    tracks: TYPE:ID, title, artist, album, seconds, location
//   add FILE...                        registers files as imported tracks
//   remove FILE...                     removes the tracks of these files
//   title TYPE:ID TEXT                 renames a track
//   playlists                          ID, position, name of every playlist
//   playlist new NAME                  prints the new playlist's ID
//   playlist rename ID NAME
//   playlist delete ID
//   playlist add ID TYPE:ID...         appends tracks
//   playlist remove ID TYPE:ID...      removes every entry of these tracks
//   playlist move ID FROM TO           moves an entry (positions from 1)
//   playlist show ID                   position, TYPE:ID, title
//   history [DATE]                     the days with plays, or one day's plays in order
//   played TYPE:ID                     files a play of the track today
//   related TYPE:ID [--music DIR]      up to 100 tracks to play next, best first:
//                                      rank, TYPE:ID, title, artist, BPM, key
//   check                              integrity of every file
//   browse TAB [--sort S] [--desc] [--search TEXT]
//                                      the browser's list of TAB ("tracks": the music
//                                      library, "files": demo tracks and imported files)
//                                      sorted by S (title, artist, bpm, duration, key,
//                                      none, album; default the tab's stored sort):
//                                      section, TYPE:ID, title, artist
//   demo                               installs the demo tracks when the library has none
// "playlist show" and "history DATE" list what the browser shows: entries
// whose track is gone leave every playlist, those of an absent music folder
// are left out. --music DIR is the music folder (default ~/Music).
//   import                             analyses every item of the music library not yet
//                                      analysed (beats and song structure); per item:
//                                      TYPE:ID, title, bpm x 100, key, gain, peak, status;
//                                      before them TYPE:ID "fail" per failed run
//   analyze TYPE:ID...                 analyses the tracks; the same lines per track
//   cancel [TYPE:ID]                   stops the track's analysis, or empties the queue
//   replay TYPE:ID                     what a deck load of the track is sent (tempo, overview,
//                                      grid, structure lines), and what it then analyses
//   info TYPE:ID                       bpm, key, gain, genre category, beats, first beat (ms),
//                                      hot cues (number, in ms, out ms or -1)
// The analysing commands return once the analysis queue is idle.
// Output is tab-separated, one line per record; a tab, newline or backslash
// inside a value is written \t, \n or \\. --today YYYY-MM-DD fixes the day
// used for plays and dates. Exits with 0; 1 with one line on standard error
// when the work fails; 2 for a usage error.
#include "Source/ComLib/DB/main/Browser/ContentsLoader.h"
#include "Source/ComLib/DB/main/Browser/Enumerator.h"
#include "Source/ComLib/DB/main/Demo/DemoTracks.h"
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/ComLib/DB/main/LibraryCalendar.h"
#include "Source/ComLib/DB/main/RelatedTracks/RelatedInfoManager.h"
#include "Source/ComLib/DB/main/TagLists.h"
#include "Source/ComLib/DB/main/TrackInfo.h"
#include "Source/ComLib/DB/main/TrackRegistration.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/TrackLocation.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/NetworkReachability.h"
#include "Source/ComLib/DB/main/TrackInfoReader.h"
#include "Source/Platform/MediaLibrary/MediaLibrary.h"
#include "Source/Common/CommandLine/ToolCommandLine.h"
#include "Source/ComLib/DB/mediator/LibraryAnalysis.h"
#include "Source/Audio/AudioSource/reader/TrackCheck.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <map>

using vqxfrm::tools::kExitFailure;
using vqxfrm::tools::kExitSuccess;
using vqxfrm::tools::kExitUsage;

namespace
{
std::string escaped (const juce::String& value)
{
    std::string out;
    for (const char* c = value.toRawUTF8(); *c != 0; ++c)
    {
        if (*c == '\t')
            out += "\\t";
        else if (*c == '\n')
            out += "\\n";
        else if (*c == '\\')
            out += "\\\\";
        else
            out += *c;
    }
    return out;
}

void printRow (std::initializer_list<juce::String> values)
{
    std::string line;
    for (const auto& value : values)
        line += (&value == values.begin() ? "" : "\t") + escaped (value);
    std::cout << line << "\n";
}

std::optional<AudioID> parseIdentity (const std::string& text) { return djlibrary::LibraryAnalysis::parseTrack (text); }

juce::String identityText (std::int64_t type, const juce::String& uniqueID) { return juce::String (type) + ":" + uniqueID; }

struct Options
{
    std::string documents, today, music;
    std::int64_t type = -1;
    std::vector<std::string> files, identities;
    std::string identity, text, name;
    std::int64_t playlist = 0;
    int from = 0, to = 0;
    std::string date;
    std::string tab, sort, search;
    bool descending = false;
};

// TYPE:ID, title and artist of a browser item (music-library items are
// type 1 by their persistent id).
juce::StringArray describe (const db::BrowserItem& item)
{
    if (const auto* record = db::browserRecord<db::TrackInfoContainer> (item))
        return { identityText (record->audioID().audioType, juce::String ((std::uint64_t) record->audioID().uniqueId)),
                 record->title(), record->artist() };
    if (const auto* media = db::browserRecord<platform::MediaItem> (item))
        return { identityText (1, juce::String (media->persistentId)), media->title, media->artist };
    return juce::StringArray ("", "", "");
}

db::LBDBData rowFor (const AudioID& identity)
{
    db::LBDBData row;
    row.uniqueID = db::LBDBData::formatUniqueID ((std::uint64_t) identity.uniqueId);
    row.audioType = identity.audioType;
    return row;
}
} // namespace

struct AnalysisCommand
{
    bool import, analyze, cancel, replay, info;
};

// Runs one analysis command on the library with the database thread, and
// waits for its queue to be idle (delivering the results meanwhile).
int analyse (db::LBDBManager& library, AnalysisCommand command, const std::optional<AudioID>& track,
             const std::vector<AudioID>& tracks)
{
    db::setTrackInfoLibrary (&library);
    int status = kExitSuccess;
    {
        db::DatabaseIF facade (library);
        djlibrary::LibraryAnalysis words (facade);
        facade.start();
        std::vector<AudioID> shown = tracks;
        if (command.import)
            shown = words.importMusic();
        else if (command.analyze)
            words.analyze (tracks);
        else if (command.cancel)
            words.cancel (track);
        else if (command.replay)
            words.replay (*track);

        auto* messages = juce::MessageManager::getInstance();
        do
            messages->runDispatchLoopUntil (20);
        while (! words.isIdle());
        messages->runDispatchLoopUntil (20);

        if (command.info)
            for (const auto& line : words.infoLines (*track))
                std::cout << line << "\n";
        // A replay shows everything the screens were sent; an import or an
        // analysis the runs that failed.
        std::vector<std::string> failed;
        for (const auto& line : words.takeResultLines())
        {
            const bool fail = line.size() > 5 && line.compare (line.size() - 5, 5, "\tfail") == 0;
            if (command.replay || ((command.import || command.analyze) && fail))
                std::cout << line << "\n";
            if (fail && (command.import || command.analyze))
                failed.push_back (line.substr (0, line.size() - 5));
        }
        if (command.replay || command.cancel)
            if (track)
                shown = { *track };
        for (const auto& item : shown)
            if (const auto line = words.rowLine (item); ! line.empty())
                std::cout << line << "\n";
        // Each track whose analysis failed, with why when the file tells.
        std::cout.flush();
        for (const auto& text : failed)
        {
            std::string why = "the analysis failed";
            if (const auto track = parseIdentity (text))
                if (const auto location = db::expandStoredLocation (facade.getFilePath (*track)); location.isNotEmpty())
                {
                    // A music-library item is the file behind its asset location.
                    auto file = juce::File::isAbsolutePath (location) ? juce::File (location) : juce::File();
                    if (location.startsWith (platform::MediaLibrary::assetUrlPrefix))
                        if (const auto item = platform::MediaLibrary::getInstance().findItemForAssetUrl (location))
                            file = item->file;
                    const auto problem = file == juce::File() ? juce::String ("no such file") : vqxfrm::tools::checkTrack (file);
                    why = (file == juce::File() ? location : file.getFullPathName()).toStdString() + ": "
                        + (problem.isNotEmpty() ? problem.toStdString() : why);
                }
            std::cerr << "djlibrary: " << text << ": " << why << "\n";
        }
        if (! failed.empty())
            status = kExitFailure;
    }
    db::setTrackInfoLibrary (nullptr);
    return status;
}

int main (int argc, char* argv[])
{
    vqxfrm::tools::ToolCommandLine command ("djlibrary", "Lists and edits the library databases (tracks, playlists, history)");
    auto app = command.app();
    Options options;
    app.addOption ("--documents", options.documents, "The documents folder that holds .BrenmarDJ/DB");
    app.addOption ("--music", options.music, "The music library's folder (default ~/Music)");
    app.addOption ("--today", options.today, "The day to use as today (YYYY-MM-DD)")
        .check ([] (const std::string& value) { return db::LibraryCalendar::parseYMD (value) ? std::string() : "not a date YYYY-MM-DD: " + value; });
    app.requireSubcommand();

    auto list = app.addSubcommand ("list", "Tracks: TYPE:ID, title, artist, album, seconds, location");
    list.addOption ("--type", options.type, "Only tracks of this audio type").range (0, 1 << 16);
    auto add = app.addSubcommand ("add", "Register files as imported tracks");
    add.addOption ("files", options.files, "Audio files").required();
    auto remove = app.addSubcommand ("remove", "Remove the tracks of these files");
    remove.addOption ("files", options.files, "Audio files").required();
    auto title = app.addSubcommand ("title", "Rename a track");
    title.addOption ("track", options.identity, "TYPE:ID").required();
    title.addOption ("text", options.text, "The new title").required();
    auto playlists = app.addSubcommand ("playlists", "ID, position and name of every playlist");
    auto playlist = app.addSubcommand ("playlist", "Edit one playlist");
    playlist.requireSubcommand();
    auto playlistNew = playlist.addSubcommand ("new", "Make a playlist; prints its ID");
    playlistNew.addOption ("name", options.name, "Its name").required();
    const auto playlistCommand = [&] (const char* name, const char* description)
    {
        auto sub = playlist.addSubcommand (name, description);
        sub.addOption ("id", options.playlist, "Playlist ID").required();
        return sub;
    };
    auto playlistRename = playlistCommand ("rename", "Rename a playlist");
    playlistRename.addOption ("name", options.name, "The new name").required();
    auto playlistDelete = playlistCommand ("delete", "Delete a playlist and its entries");
    auto playlistAdd = playlistCommand ("add", "Append tracks");
    playlistAdd.addOption ("tracks", options.identities, "TYPE:ID ...").required();
    auto playlistRemove = playlistCommand ("remove", "Remove every entry of these tracks");
    playlistRemove.addOption ("tracks", options.identities, "TYPE:ID ...").required();
    auto playlistMove = playlistCommand ("move", "Move an entry (positions from 1)");
    playlistMove.addOption ("from", options.from, "Its position").required();
    playlistMove.addOption ("to", options.to, "The new position").required();
    auto playlistShow = playlistCommand ("show", "Entries: position, TYPE:ID, title");
    auto history = app.addSubcommand ("history", "The days with plays, or one day's plays in order");
    history.addOption ("date", options.date, "YYYY-MM-DD");
    auto played = app.addSubcommand ("played", "File a play of the track today");
    played.addOption ("track", options.identity, "TYPE:ID").required();
    auto check = app.addSubcommand ("check", "Integrity of every library file");
    auto browse = app.addSubcommand ("browse", "A browser list: section, TYPE:ID, title, artist");
    browse.addOption ("tab", options.tab, "tracks or files").required().oneOf ({ "tracks", "files" });
    browse.addOption ("--sort", options.sort, "title, artist, bpm, duration, key, none or album")
        .oneOf ({ "title", "artist", "bpm", "duration", "key", "none", "album" });
    browse.addFlag ("--desc", options.descending, "Descending");
    browse.addOption ("--search", options.search, "Only tracks whose title, artist or album holds the text");
    auto demo = app.addSubcommand ("demo", "Install the demo tracks when the library has none");
    auto related = app.addSubcommand ("related", "Up to 100 tracks to play next, best first: rank, TYPE:ID, title, artist, BPM, key");
    related.addOption ("track", options.identity, "TYPE:ID").required();
    related.addOption ("--music", options.music, "The music folder (default ~/Music)");
    auto import = app.addSubcommand ("import", "Analyse every item of the music library not yet analysed");
    auto analyze = app.addSubcommand ("analyze", "Analyse tracks (beats and song structure)");
    analyze.addOption ("tracks", options.identities, "TYPE:ID ...").required();
    auto cancel = app.addSubcommand ("cancel", "Stop a track's analysis, or empty the queue");
    cancel.addOption ("track", options.identity, "TYPE:ID");
    auto replay = app.addSubcommand ("replay", "What a deck load of the track is sent, and what it then analyses");
    replay.addOption ("track", options.identity, "TYPE:ID").required();
    auto info = app.addSubcommand ("info", "bpm, key, gain, beats, first beat, hot cues of a track");
    info.addOption ("track", options.identity, "TYPE:ID").required();

    if (const auto exit = command.parse (argc, argv))
        return *exit;

    // Runs the engine's shutdown of shared objects (the readers' format
    // registry) at exit.
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    std::vector<AudioID> identities;
    for (const auto& text : options.identities)
    {
        const auto identity = parseIdentity (text);
        if (! identity)
            return command.fail ("not a track TYPE:ID: " + text, kExitUsage);
        identities.push_back (*identity);
    }
    std::optional<AudioID> identity;
    if (! options.identity.empty() && ! (identity = parseIdentity (options.identity)))
        return command.fail ("not a track TYPE:ID: " + options.identity, kExitUsage);
    std::optional<db::LibraryDate> day;
    if (! options.date.empty() && ! (day = db::LibraryCalendar::parseYMD (options.date)))
        return command.fail ("not a date YYYY-MM-DD: " + options.date, kExitUsage);

    if (! options.documents.empty())
    {
        const juce::File documents (juce::File::getCurrentWorkingDirectory().getChildFile (options.documents));
        if (! documents.isDirectory())
            return command.fail ("no such folder: " + options.documents);
        platform::DocumentsFolder::set (documents.getFullPathName());
    }
    if (! options.music.empty())
    {
        const juce::File music (juce::File::getCurrentWorkingDirectory().getChildFile (options.music));
        if (! music.isDirectory())
            return command.fail ("no such folder: " + options.music);
        platform::MediaLibrary::getInstance().setMusicFolder (music);
    }
    if (! options.today.empty())
        db::LibraryCalendar::setToday (db::LibraryCalendar::parseYMD (options.today));

    platform::createAppDirectory (platform::appDirDatabase);
    const juce::File folder (platform::DirectoryPath::directoryPath (platform::appDirDatabase));
    if (! folder.isDirectory())
        return command.fail ("cannot create the database folder " + folder.getFullPathName().toStdString());
    db::LBDBManager library (folder, db::LibraryNotifier::silentPoster());

    const auto fileError = [&] (std::int64_t table) -> std::optional<int>
    {
        if (library.isOpen (table))
            return std::nullopt;
        const auto name = juce::String (db::LibraryTables::fileName (table));
        for (const auto& error : library.getOpenErrors())
            if (error.startsWith (name))
                return command.fail (error.toStdString());
        return command.fail (name.toStdString() + ": cannot be opened");
    };
    // What failed and why: "...: the disk is full" and the like.
    const auto writeFailure = [&] (const std::string& what, std::int64_t table)
    {
        const auto why = library.lastWriteFailure (table);
        return why.isEmpty() ? what : what + ": " + why.toStdString();
    };
    const auto trackExists = [&] (const AudioID& track) { return library.find (db::kTableMain, rowFor (track)); };
    db::ContentsLoader contents (library);

    if (check.parsed())
    {
        bool sound = library.getOpenErrors().isEmpty();
        for (const auto& line : library.checkFiles())
        {
            std::cout << line << "\n";
            sound = sound && line.endsWith (": ok");
        }
        return sound ? kExitSuccess : command.fail ("the library is damaged");
    }

    if (import.parsed() || analyze.parsed() || cancel.parsed() || replay.parsed() || info.parsed())
    {
        if (auto failed = fileError (db::kTableMain))
            return *failed;
        if (identity && ! trackExists (*identity))
            return command.fail ("no such track: " + options.identity);
        for (std::size_t i = 0; i < identities.size(); ++i)
            if (! trackExists (identities[i]))
                return command.fail ("no such track: " + options.identities[i]);
        return analyse (library, { import.parsed(), analyze.parsed(), cancel.parsed(), replay.parsed(), info.parsed() }, identity, identities);
    }

    if (list.parsed())
    {
        if (auto failed = fileError (db::kTableMain))
            return *failed;
        const auto rows = options.type >= 0 ? library.getDataListNumberConditions (db::kTableMain, { (juce::int64) options.type }, { "audioType" })
                                            : library.getDataList (db::kTableMain, "audioType", true);
        std::multimap<std::pair<std::int64_t, std::uint64_t>, const db::LBDBData*> sorted;
        for (const auto& row : rows)
            sorted.emplace (std::make_pair (row.audioType, row.uniqueIDValue()), &row);
        for (const auto& [key, row] : sorted)
            printRow ({ identityText (row->audioType, row->uniqueID), row->title, row->artist, row->album,
                        juce::String (row->duration, 3), row->filePath });
        return kExitSuccess;
    }

    if (add.parsed() || remove.parsed())
    {
        if (auto failed = fileError (db::kTableMain))
            return *failed;
        // Every file is checked before anything changes.
        juce::Array<juce::File> files;
        for (const auto& name : options.files)
        {
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (name);
            const auto stored = vqxfrm::normaliseTrackLocation (file.getFullPathName());
            const bool known = library.findStringCondition (db::kTableMain, stored, "filePath");
            if (add.parsed() && ! file.existsAsFile())
                return command.fail ("no such file: " + name);
            // A file no reader opens is refused at once, with the reason.
            if (add.parsed())
                if (const auto problem = vqxfrm::tools::checkTrack (file); problem.isNotEmpty())
                    return command.fail (name + ": " + problem.toStdString());
            if (add.parsed() && known)
                return command.fail ("already in the library: " + name);
            if (remove.parsed() && ! known)
                return command.fail ("not in the library: " + name);
            files.add (file);
        }
        for (const auto& file : files)
        {
            if (remove.parsed())
            {
                db::removeFileByPath (library, { file.getFullPathName() });
                continue;
            }
            // Another process that adds the same file at once leaves one
            // row, whose id is the answer here too.
            juce::String analysis;
            const auto id = db::registerFile (library, file.getFullPathName(), analysis, db::kAudioTypeImportedFile,
                                              db::getFileDurationSeconds (file.getFullPathName()));
            if (id == 0)
                return command.fail (writeFailure ("cannot register " + file.getFullPathName().toStdString(), db::kTableMain));
            printRow ({ identityText (db::kAudioTypeImportedFile, juce::String (id)), file.getFullPathName() });
        }
        return kExitSuccess;
    }

    if (title.parsed())
    {
        if (auto failed = fileError (db::kTableMain))
            return *failed;
        if (! trackExists (*identity))
            return command.fail ("no such track: " + options.identity);
        return library.updateStringValue (db::kTableMain, rowFor (*identity), juce::String::fromUTF8 (options.text.c_str()), "title")
                 ? kExitSuccess
                 : command.fail (writeFailure ("cannot rename " + options.identity, db::kTableMain));
    }

    if (played.parsed())
    {
        if (auto failed = fileError (db::kTableHistory))
            return *failed;
        if (auto failed = fileError (db::kTableMain))
            return *failed;
        if (! trackExists (*identity))
            return command.fail ("no such track: " + options.identity);
        return library.insert (db::kTableHistory, rowFor (*identity), true) ? kExitSuccess : command.fail (writeFailure ("cannot file the play", db::kTableHistory));
    }

    if (related.parsed())
    {
        if (auto failed = fileError (db::kTableMain))
            return *failed;
        auto& media = platform::MediaLibrary::getInstance();
        if (! options.music.empty())
        {
            const juce::File music (juce::File::getCurrentWorkingDirectory().getChildFile (options.music));
            if (! music.isDirectory())
                return command.fail ("no such folder: " + options.music);
            media.setMusicFolder (music);
        }
        db::RelatedInfoManager manager ({ library, media, platform::NetworkReachability::system(), {}, {}, {},
                                          db::LibraryNotifier::silentPoster() });
        if (manager.relatedTrackInfoForAudioID (*identity) == nullptr)
            return command.fail ("no such track: " + options.identity);
        manager.waitUntilBuilt();
        for (const auto& track : manager.getRelatedTracks (*identity))
        {
            const auto& record = track.record;
            printRow ({ juce::String (record.rank), identityText (record.id.audioType, juce::String (record.id.uniqueID)), record.name,
                        record.artist.name, juce::String (record.bpm / 100.0, 2), record.key.name });
        }
        return kExitSuccess;
    }

    if (history.parsed())
    {
        if (auto failed = fileError (db::kTableHistory))
            return *failed;
        if (! day)
        {
            for (const auto& row : library.getHistoryList())
                printRow ({ db::LibraryCalendar::formatYMD ({ (int) row.year, (int) row.month, (int) row.day }), row.name });
            return kExitSuccess;
        }
        for (const auto& item : contents.historyYear (day->year, day->month, day->day, {}))
            printRow ({ describe (item)[0], describe (item)[1] });
        return kExitSuccess;
    }

    if (browse.parsed())
    {
        if (auto failed = fileError (db::kTableMain))
            return *failed;
        const auto search = juce::String::fromUTF8 (options.search.c_str());
        std::vector<db::BrowserItem> items;
        if (options.tab == "tracks")
            for (auto& item : contents.tracks (db::SortState::tracksTab, 0, search))
                items.push_back (db::makeBrowserItem (std::move (item)));
        else
            for (auto& record : contents.cloudCopyTracks (search))
                items.push_back (db::makeBrowserItem (std::move (record)));
        db::Enumerator enumerator (library);
        const juce::StringArray kinds { "title", "artist", "bpm", "duration", "key", "none", "album" };
        if (options.sort.empty())
            enumerator.enumerateTrackItem (items, db::SortState::tracksTab,
                                           options.tab == "tracks" ? db::Enumerator::musicLibraryMode : db::Enumerator::filesMode);
        else
            enumerator.enumerateTrackItem (items, kinds.indexOf (juce::String (options.sort)), ! options.descending);
        for (const auto& section : enumerator.sections)
            for (const auto& item : enumerator.sectionDatas[section])
            {
                const auto texts = describe (item);
                printRow ({ section, texts[0], texts[1], texts[2] });
            }
        return kExitSuccess;
    }

    if (demo.parsed())
    {
        if (auto failed = fileError (db::kTableMain))
            return *failed;
        db::DemoTracks (library).installIfNeeded();
        for (const auto& row : library.getDataListNumberConditions (db::kTableMain, { 8 }, { "audioType" }))
            printRow ({ identityText (row.audioType, row.uniqueID), row.title, juce::String (row.bpm), row.key, row.filePath });
        return kExitSuccess;
    }

    if (auto failed = fileError (db::kTableTag))
        return *failed;

    if (playlists.parsed())
    {
        for (const auto& row : library.getTagList())
            printRow ({ juce::String (row.nameID), juce::String (row.itemOrder), row.name });
        return kExitSuccess;
    }

    if (playlistNew.parsed())
    {
        const auto id = library.createTagList (juce::String::fromUTF8 (options.name.c_str()));
        if (id == 0)
            return command.fail (writeFailure ("cannot make the playlist", db::kTableTaglist));
        std::cout << id << "\n";
        return kExitSuccess;
    }

    if (! library.findTagList (options.playlist))
        return command.fail ("no such playlist: " + std::to_string (options.playlist));

    if (playlistRename.parsed())
    {
        db::LBDBData row;
        row.nameID = options.playlist;
        row.name = juce::String::fromUTF8 (options.name.c_str());
        return library.updateTagList (row) ? kExitSuccess : command.fail (writeFailure ("cannot rename the playlist", db::kTableTaglist));
    }
    if (playlistDelete.parsed())
        return library.deleteTagList (options.playlist) ? kExitSuccess : command.fail (writeFailure ("cannot delete the playlist", db::kTableTag));
    if (playlistAdd.parsed())
    {
        if (auto failed = fileError (db::kTableMain))
            return *failed;
        for (std::size_t i = 0; i < identities.size(); ++i)
            if (! trackExists (identities[i]))
                return command.fail ("no such track: " + options.identities[i]);
        return library.addTagTracks (identities, options.playlist) ? kExitSuccess : command.fail (writeFailure ("cannot add the tracks", db::kTableTag));
    }
    if (playlistRemove.parsed())
    {
        for (std::size_t i = 0; i < identities.size(); ++i)
            if (library.countTagTrack (options.playlist, identities[i]) <= 0)
                return command.fail ("not in the playlist: " + options.identities[i]);
        return library.removeTagEntries (identities, options.playlist) ? kExitSuccess : command.fail (writeFailure ("cannot remove the tracks", db::kTableTag));
    }
    if (playlistMove.parsed())
    {
        const auto count = library.countTagTracks (options.playlist);
        if (options.from < 1 || options.to < 1 || options.from > count || options.to > count)
            return command.fail ("positions must lie within 1.." + std::to_string (count));
        return library.renumberTagTrack (options.playlist, options.from, options.to) ? kExitSuccess : command.fail (writeFailure ("cannot move the entry", db::kTableTag));
    }
    if (playlistShow.parsed())
    {
        int position = 0;
        for (const auto& item : contents.taglist (options.playlist, {}))
            printRow ({ juce::String (++position), describe (item)[0], describe (item)[1] });
        return kExitSuccess;
    }
    return command.fail ("no command", kExitUsage);
}
