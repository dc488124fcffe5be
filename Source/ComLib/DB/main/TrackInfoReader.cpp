/*
 * Turns library rows into TrackInfo records and completes them from the track's .DAT and .EXT
 * analysis files. A lookup by identity or by path must give exactly one row. rowRecord copies its
 * columns, then makeTrackInfo settles the .DAT path, reads grid and hot cues, and takes the
 * overview and song structure from the .EXT beside it. Trouble with a file leaves parts of the
 * record empty instead of failing it. The two readers that open files through the shared store
 * take the analysis lock themselves and give their keys back before they return.
 */
#include "TrackInfoReader.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/TrackLocation.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/analysis/Files/AnalysisFileCodes.h"
#include "Source/analysis/Files/AnalysisFileHelpers.h"
#include "Source/analysis/Files/AnalyzePath.h"
#include "Source/analysis/Files/CMusicAnalyzeFile.h"
#include "Source/analysis/Files/ColourOverviewFile.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace db
{
namespace
{
using Lock = std::lock_guard<vqxfrm::PriorityInheritanceMutex>;

// Read by getTrackInfo on any thread; set at start and cleared at shut-down.
std::atomic<LBDBManager*> trackInfoLibrary { nullptr };

// Rounds up, so that a position turned into milliseconds falls back on the same position: 1 at
// base 150 gives (1000 + 149) / 150 = 7 ms, and 7 * 0.15 truncates to 1 again. The base must not
// be 0; convertCue rejects that before it calls here.
std::uint32_t toMs (std::uint32_t t, std::uint32_t base)
{
    if (base == 1000)
        return t;
    // The product is taken in 64 bits because t * 1000 leaves 32 bits once t passes about 4.29
    // million.
    return (std::uint32_t) (((std::uint64_t) t * 1000 + base - 1) / base);
}

// Positions count 150 to the second, and fractions are cut off: 2006 ms is 300.9 and gives 300.
std::uint32_t toPosition (std::uint32_t t, std::uint32_t base)
{
    if (base == 1000)
        return (std::uint32_t) ((double) t * 0.15);
    if (base == 150)
        return t;
    return t * 150u / base; // 32-bit unsigned, as the files' readers compute it
}

enum class CueOutcome
{
    converted,
    skipped,
    failed
};

// One hot cue of either file as a record: numbers `first` .. `last` are
// taken and reported `offset` higher.
CueOutcome convertCue (const analyzer_::AnalysisCueRecord& cue, int first, int last, int offset, std::uint32_t extKey,
                       std::vector<CueInfo>& out)
{
    // A failed cue makes readGridAndHotCues give up the whole read, while a skipped one only drops
    // itself. The zero base has to be caught here, as both conversions divide by it.
    if (cue.cueType > 2 || cue.timeBase == 0)
        return CueOutcome::failed;
    if (cue.hotCueNumber < first || cue.hotCueNumber > last)
        return CueOutcome::skipped;
    const bool loop = cue.cueType == 2;
    // Reached with an in time other than 0, so this is a millisecond loop that ends at 0, before
    // its own start.
    if (loop && cue.outTime != cue.inTime && cue.timeBase == 1000 && cue.outTime == 0)
        return CueOutcome::failed;

    CueInfo info;
    // Both numbers are kept: an .EXT cue stored as 4 is reported as 5, with storedNumber still 4.
    info.hotCueNumber = (std::int16_t) (cue.hotCueNumber + offset);
    info.storedNumber = cue.hotCueNumber;
    info.inTimeMs = toMs (cue.inTime, cue.timeBase);
    info.inPosition = toPosition (cue.inTime, cue.timeBase);
    // A loop of no length is a cue point, without the loop's extended entry.
    if (loop && cue.outTime == cue.inTime)
    {
        info.displayCode = 21;
        out.push_back (info);
        return CueOutcome::converted;
    }
    analyzer_::cue_ext_data_t ext;
    // Key 0 stands for no loaded .EXT and skips the lookup. A cue without an extended entry is
    // still converted, just without flag, colour and comment.
    const bool found = extKey != 0
                    && analyzer_::CMusicAnalyzeFile::getInstance()->getHotCueExtInfo (extKey, cue, ext) == analyzer_::kAnalysisOk;
    if (found)
    {
        info.flags |= 1u;
        info.colourIndex = ext.colourIndex;
        info.comment = ext.comment;
    }
    if (loop)
    {
        // The out time is exclusive, unless the extended entry marks it as
        // the loop's last millisecond.
        const bool outIsLast = found && (ext.byte29 & 3u) != 0 && cue.timeBase == 1000;
        // With a stored out time of 2006 at base 1000, an unmarked loop gets 2007 ms and position
        // 301, a marked one 2006 ms and position 300.
        info.outTimeMs = outIsLast ? cue.outTime : toMs (cue.outTime + 1, cue.timeBase);
        info.outPosition = outIsLast ? (std::uint32_t) ((double) cue.outTime * 0.15) : toPosition (cue.outTime + 1, cue.timeBase);
        info.displayCode = 36;
    }
    else
        info.displayCode = 21;
    out.push_back (info);
    return CueOutcome::converted;
}

} // namespace

bool readGridAndHotCues (const juce::String& datPath, std::vector<sBeatInfo>& grid, std::vector<CueInfo>& cues,
                         bool completeFileOnly)
{
    auto* store = analyzer_::CMusicAnalyzeFile::getInstance();
    // Held from the first open to the last release, so that no other holder of the lock comes
    // between the steps on this track's files.
    const Lock hold (analyzer::analysisLock());
    std::uint32_t datKey = 0;
    if (store->open (datPath, datKey, false) != analyzer_::kAnalysisOk)
        return false;

    const auto extPath = datPath.upToLastOccurrenceOf (".", false, false) + ".EXT";
    std::uint32_t extKey = 0;
    // The absolute path test comes first because juce::File expects a full path. A missing or
    // unloadable .EXT is no failure: its key stays 0 and the .DAT is read alone.
    if (juce::File::isAbsolutePath (extPath) && juce::File (extPath).existsAsFile())
        if (store->loadExtFile (extPath, extKey) != analyzer_::kAnalysisOk)
            extKey = 0;

    // Starts false, so a .DAT whose record is never handed to the callback counts as unreadable.
    bool sound = false;
    store->readDatRecord (datKey, [&] (const analyzer_::AnalysisDatRecord& record) {
        const auto qvbr = record.qvbr.bodyLength;
        // A complete file has an index body of at least 1600 bytes, or of exactly 4, together with
        // an overview of 400. Without completeFileOnly neither size matters.
        sound = ! completeFileOnly || ((qvbr >= 1600 || qvbr == 4) && record.wave.body.size() == 400);
        if (sound)
            grid = record.beatGrid.entries;
    });

    if (sound)
    {
        int count = 0;
        std::array<analyzer_::AnalysisCueRecord, 3> datCues {};
        store->getCuePoints (datKey, count, datCues);
        // The .DAT gives numbers 1 to 3 unchanged. The .EXT key goes along because the colour and
        // comment of these cues are kept there too.
        for (int i = 0; i < count && sound; ++i)
            sound = convertCue (datCues[(std::size_t) i], 1, 3, 0, extKey, cues) != CueOutcome::failed;
    }
    if (sound && extKey != 0)
    {
        // The entries are copied out first and converted after readExtRecord has returned, since
        // convertCue itself asks the store about the same key.
        std::vector<analyzer_::AnalysisCueRecord> extCues;
        const auto read = store->readExtRecord (extKey, [&] (const analyzer_::AnalysisExtRecord& record) {
            if (record.hotCues)
                for (const auto& entry : record.hotCues->entries)
                    extCues.push_back (analyzer_::cueFromEntry (entry));
        });
        sound = read == analyzer_::kAnalysisOk;
        for (std::size_t i = 0; i < extCues.size() && sound; ++i)
            sound = convertCue (extCues[i], 4, 8, 1, extKey, cues) != CueOutcome::failed;
    }

    // There is no early return between the open and this point, so a failed read gives its keys
    // back as well.
    store->close (datKey);
    if (extKey != 0)
        store->releaseExtFile (extKey);
    // Only the grid is emptied on failure; cues converted before the bad one stay in the caller's
    // list.
    if (! sound)
        grid.clear();
    return sound;
}

std::unique_ptr<SongStructInfo> readSongStructure (const juce::String& extPath)
{
    if (! juce::File::isAbsolutePath (extPath) || ! juce::File (extPath).existsAsFile())
        return nullptr;
    auto* store = analyzer_::CMusicAnalyzeFile::getInstance();
    const Lock hold (analyzer::analysisLock());
    std::uint32_t key = 0;
    if (store->loadExtFile (extPath, key) != analyzer_::kAnalysisOk)
        return nullptr;
    auto info = std::make_unique<SongStructInfo>();
    store->getSongStructInfo (key, *info);
    store->releaseExtFile (key);
    // A file without song structure shows up as an info without phrases and is turned into null,
    // so callers need to test the pointer only.
    return info->phrases.empty() ? nullptr : std::move (info);
}

// With documents at /home/u/Documents the folder name is "/Documents", slash included, and
// "/Documents/a.DAT" becomes "/home/u/Documents/a.DAT". The added "/" in the test keeps
// "/Documents2/a.DAT" from matching.
juce::String expandStoredLocation (const juce::String& stored)
{
    const auto documents = platform::DocumentsFolder::get();
    const auto folderName = documents.fromLastOccurrenceOf ("/", true, false);
    if (folderName.isEmpty() || (stored != folderName && ! stored.startsWith (folderName + "/")))
        return stored;
    return documents.dropLastCharacters (folderName.length()) + stored;
}

namespace
{
// Copies columns only and opens no file, which lets readTrackInfoRow use it alone. The identity is
// built from the row, not from what the caller asked for.
std::unique_ptr<TrackInfo> rowRecord (const LBDBData& row)
{
    auto info = std::make_unique<TrackInfo>();
    info->identity.audioType = (std::int32_t) row.audioType;
    info->identity.kind = 1;
    info->identity.uniqueId = (std::int64_t) row.uniqueIDValue();
    info->title = row.title;
    info->artist = row.artist;
    info->album = row.album;
    info->keyName = row.key.toStdString();
    info->duration = row.duration;
    info->genreCategory = row.genreCategory;
    info->bpm = row.bpm;
    info->gain = row.gain;
    info->peak = row.peak;
    // Status 4 gives failed, 6 is still running and 5 is analysed, so neither of those counts as
    // failed; 9 is analysed with song structure.
    const auto status = row.analyzeStatus;
    info->analysed = (status & kStatusAnalysed) != 0 || row.analyzed;
    info->songStructureAnalysed = (status & kStatusSongStructure) != 0;
    // Failed: attempted, neither running nor analysed (a later run of an
    // analysed track that failed leaves it analysed).
    info->failed = (status & kStatusAttempted) != 0 && (status & (kStatusRunning | kStatusAnalysed)) == 0;
    // Kept in its stored form; whoever opens the file has to pass it through expandStoredLocation.
    info->location = row.filePath;
    return info;
}

std::vector<LBDBData> rowsOf (LBDBManager& library, const AudioID& track)
{
    return library.getDataListForTrack (kTableMain, LBDBData::formatUniqueID ((std::uint64_t) track.uniqueId),
                                        track.audioType);
}
} // namespace

std::unique_ptr<TrackInfo> makeTrackInfo (const LBDBData& row, bool withCues, bool withOverview, bool withSongStructure)
{
    auto info = rowRecord (row);
    // A row without a location has no files to look for, so the record ends with its columns.
    if (info->location.isEmpty())
        return info;

    auto datPath = expandStoredLocation (row.analyzePath);
    if (! juce::File::isAbsolutePath (datPath))
    {
        // Cleared before the path is derived from the track's location, so that a derivation that
        // yields nothing leaves it empty for the test below.
        datPath = {};
        makeAnalyzePath (expandStoredLocation (row.filePath), datPath, 0);
    }
    if (datPath.isEmpty())
        return info;

    std::vector<sBeatInfo> grid;
    std::vector<CueInfo> cues;
    // The result is not needed: after a failure the grid is empty and beatCount becomes 0. The
    // file is read even without withCues, because the grid comes from the same call.
    readGridAndHotCues (datPath, grid, cues, true);
    if (withCues)
        for (const auto& cue : cues)
            info->cues.push_back (std::make_unique<CueInfo> (cue));
    info->beatGrid = std::move (grid);
    info->beatCount = (std::int32_t) info->beatGrid.size();

    const auto extPath = datPath.upToLastOccurrenceOf (".", false, false) + ".EXT";
    if (withOverview)
    {
        std::vector<sWholeWaveInfo> columns ((std::size_t) kWholeWaveColumns);
        int count = 0;
        // The overview is taken whole or not at all. Any other column count leaves the list empty
        // and overviewCount at 0, so the two agree.
        if (readAnalyzeFileHeader (extPath, columns.data(), count) == 0 && count == kWholeWaveColumns)
        {
            info->overview = std::move (columns);
            info->overviewCount = count;
        }
    }
    if (withSongStructure)
        info->songStructure = readSongStructure (extPath);
    return info;
}

std::unique_ptr<TrackInfo> readTrackInfo (LBDBManager& library, const AudioID& track, bool withCues, bool withOverview,
                                          bool withSongStructure)
{
    const auto rows = rowsOf (library, track);
    if (rows.size() != 1)
        return nullptr;
    return makeTrackInfo (rows.front(), withCues, withOverview, withSongStructure);
}

std::unique_ptr<TrackInfo> readTrackInfoRow (LBDBManager& library, const AudioID& track)
{
    const auto rows = rowsOf (library, track);
    return rows.size() == 1 ? rowRecord (rows.front()) : nullptr;
}

std::unique_ptr<TrackInfo> getTrackInfoByPath (LBDBManager& library, const juce::String& location)
{
    // The location is normalised first because rows store it in that form; a raw path could miss
    // its own row.
    const auto rows = library.getDataListStringCondition (kTableMain, vqxfrm::normaliseTrackLocation (location), "filePath");
    if (rows.size() != 1)
        return nullptr;
    return makeTrackInfo (rows.front(), true, true, true);
}

void setTrackInfoLibrary (LBDBManager* library)
{
    // Release: a reader that sees the pointer sees the opened library.
    trackInfoLibrary.store (library, std::memory_order_release);
}

namespace detail
{
std::unique_ptr<TrackInfo> readFromInstalledLibrary (const AudioID& track)
{
    // Acquire: pairs with setTrackInfoLibrary.
    auto* library = trackInfoLibrary.load (std::memory_order_acquire);
    return library != nullptr ? readTrackInfo (*library, track) : nullptr;
}
} // namespace detail

} // namespace db
