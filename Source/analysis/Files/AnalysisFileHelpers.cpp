/*
 * Finds, opens and creates a track's analysis files. A location is turned into a folder, the
 * folder's files are listed in name order, and candidates are opened through the CMusicAnalyzeFile
 * store to learn which location they record. That check decides both which file counts as the
 * track's own and whether an existing file may make way for a new one. Creation runs through the
 * same store in a fixed order: create, set the location, save, close. The public helpers hold one
 * recursive lock for their whole run, which lets createAnalyzeFiles call findAnalyzeFile while
 * holding it.
 */
#include "AnalysisFileHelpers.h"

#include "AnalysisFileCodes.h"
#include "AnalyzePath.h"
#include "CMusicAnalyzeFile.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/TrackLocation.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

namespace analyzer
{
namespace
{
using Lock = std::lock_guard<vqxfrm::PriorityInheritanceMutex>;
using analyzer_::CMusicAnalyzeFile;

// The state decides what a caller may do with an existing file: the first two allow it to be
// matched to a track, busy means it must be left alone, and only unreadable lets it be deleted and
// replaced.
enum class FileState
{
    readable,      // opened and closed again
    openElsewhere, // held open in the store under this path
    busy,          // another path with the same key is open: cannot be read now
    unreadable
};

// Whether the file can be read, and the location it records.
FileState inspect (const juce::String& path, bool headerOnly, juce::String& location)
{
    auto* store = CMusicAnalyzeFile::getInstance();
    std::uint32_t key = 0;
    const auto result = store->open (path, key, headerOnly);
    if (result == analyzer_::kAnalysisOk)
    {
        store->readDatRecord (key, [&] (const analyzer_::AnalysisDatRecord& record) { location = record.path.location; });
        store->close (key);
        return FileState::readable;
    }
    if (result != analyzer_::kAnalysisAlreadyOpen)
        return FileState::unreadable;

    // An already-open result only says that the key is taken. The key is a 32-bit hash of the
    // path, so the entry may belong to a different path, and comparing the stored path tells the
    // two cases apart. In the busy case location holds the other file's location, so callers must
    // look at the state first.
    bool samePath = false;
    store->readDatRecord (analyzer_::analysisPathKey (path), [&] (const analyzer_::AnalysisDatRecord& record) {
        samePath = record.filePath == path;
        location = record.path.location;
    });
    return samePath ? FileState::openElsewhere : FileState::busy;
}

// Both sides are normalised, so spellings that normalise alike count as one track. A file that
// records no location matches no track.
bool sameTrack (const juce::String& stored, const juce::String& location)
{
    return stored.isNotEmpty() && vqxfrm::normaliseTrackLocation (stored) == vqxfrm::normaliseTrackLocation (location);
}

// Cuts the file name off the default .DAT path. An empty result means that the location was empty.
juce::String trackFolder (const juce::String& location)
{
    juce::String defaultPath;
    if (db::makeAnalyzePath (location, defaultPath, 0) != 0)
        return {};
    return defaultPath.upToLastOccurrenceOf ("/", false, false);
}

// The names of the folder's files in name order, without temporary files
// (whose names begin with ".").
std::vector<juce::String> listFiles (const juce::String& folder)
{
    std::vector<juce::String> names;
    std::error_code error;
    // With the error code passed in, a folder that does not exist yet gives an empty range instead
    // of an exception, so a new track simply has no files.
    for (const auto& item : std::filesystem::directory_iterator (folder.toStdString(), error))
    {
        if (! item.is_regular_file (error))
            continue;
        const juce::String name (juce::CharPointer_UTF8 (item.path().filename().string().c_str()));
        if (! name.startsWith ("."))
            names.push_back (name);
    }
    std::sort (names.begin(), names.end());
    return names;
}

// A dot counts only after the last slash, so one in a folder name is not taken for an extension:
// "/a.b/ANLZ0003.EXT" becomes "/a.b/ANLZ0003.DAT", while "/a.b/ANLZ0003" just has the extension
// added.
juce::String withExtension (const juce::String& path, const char* extension)
{
    const auto slash = path.lastIndexOfChar ('/');
    const auto dot = path.lastIndexOfChar ('.');
    return (dot > slash ? path.substring (0, dot) : path) + extension;
}

// Takes one more than the highest number in use and leaves gaps unfilled. Files of every extension
// count, so a new .DAT file does not end up paired by name with another track's .EXT file. With
// ANLZ0000.DAT and ANLZ000A.EXT present the result is ANLZ000B.DAT; with no ANLZ file it is
// ANLZ0000.DAT.
juce::String nextFreeName (const juce::String& folder)
{
    std::uint64_t highest = 0;
    bool any = false;
    for (const auto& name : listFiles (folder))
    {
        const auto stem = name.upToLastOccurrenceOf (".", false, false);
        const auto base = name.containsChar ('.') ? stem : name;
        if (! base.startsWith ("ANLZ"))
            continue;
        std::uint64_t number = 0;
        for (auto c : base.substring (4))
        {
            const auto digit = juce::CharacterFunctions::getHexDigitValue (c);
            // Characters that are not hex digits are skipped. The cap stops a long run of digits
            // from overflowing and keeps the later + 1 within eight hex digits.
            if (digit >= 0)
                number = std::min<std::uint64_t> (number * 16 + static_cast<std::uint64_t> (digit), 0xFFFFFFFEu);
        }
        highest = any ? std::max (highest, number) : number;
        any = true;
    }
    const auto next = any ? highest + 1 : 0;
    return folder + "/ANLZ" + juce::String::toHexString (static_cast<juce::int64> (next)).toUpperCase().paddedLeft ('0', 4) + ".DAT";
}
} // namespace

vqxfrm::PriorityInheritanceMutex& analysisLock()
{
    static vqxfrm::PriorityInheritanceMutex lock { vqxfrm::PriorityInheritanceMutex::Kind::recursive };
    return lock;
}

bool AnalysisFileHelpers::findAnalyzeFile (const juce::String& location, juce::String& path, bool ext)
{
    const Lock lock (analysisLock());
    path = {};
    const auto folder = trackFolder (location);
    if (folder.isEmpty())
        return false;

    for (const auto& name : listFiles (folder))
    {
        if (! name.endsWith (ext ? ".EXT" : ".DAT"))
            continue;
        const auto candidate = folder + "/" + name;
        juce::String stored;
        const auto state = inspect (candidate, ext, stored);
        if ((state == FileState::readable || state == FileState::openElsewhere) && sameTrack (stored, location))
        {
            path = candidate;
            return true;
        }
    }
    return false;
}

std::uint32_t AnalysisFileHelpers::openAnalyzeFile (const juce::String& path, bool headerOnly)
{
    const Lock lock (analysisLock());
    std::uint32_t key = 0;
    return CMusicAnalyzeFile::getInstance()->open (path, key, headerOnly) == analyzer_::kAnalysisOk ? key : 0;
}

bool AnalysisFileHelpers::createAnalyzeFiles (const juce::String& location, juce::String& datPath)
{
    const Lock lock (analysisLock());
    datPath = {};
    if (location.isEmpty())
        return false;
    // A failed search leaves datPath empty, and it is set again only at the very end, so each
    // return of false hands back an empty path.
    if (findAnalyzeFile (location, datPath, false))
        return true;

    const auto folder = trackFolder (location);
    juce::String path;
    juce::String extPath;
    // A track that has only its .EXT file gets the .DAT file under the same number, because
    // createExtFile pairs the two by name.
    if (findAnalyzeFile (location, extPath, true))
        path = withExtension (extPath, ".DAT");

    if (path.isNotEmpty() && juce::File (path).exists())
    {
        // Only an unreadable file makes way; a readable one (of another
        // track, or open elsewhere) stays and the track gets a new number.
        juce::String stored;
        if (inspect (path, false, stored) != FileState::unreadable)
            path = {};
    }
    if (path.isEmpty())
        path = nextFreeName (folder);

    const juce::File file (path);
    if (file.exists())
    {
        juce::String stored;
        if (inspect (path, false, stored) != FileState::unreadable)
            return false;
        if (! file.hasWriteAccess() && ! file.setReadOnly (false))
            return false;
        if (! file.deleteFile())
            return false;
    }
    if (! juce::File (folder).createDirectory())
        return false;

    auto* store = CMusicAnalyzeFile::getInstance();
    std::uint32_t key = 0;
    if (store->create (path, key) != analyzer_::kAnalysisOk)
        return false;
    // The location must be in the record before the save, since later searches recognise the file
    // by it.
    const bool ok = store->setFilePath (key, location) == analyzer_::kAnalysisOk && store->save (key, false) == analyzer_::kAnalysisOk;
    store->close (key);
    // The key is closed before this point, so the store no longer holds the file that is deleted
    // here.
    if (! ok)
    {
        file.deleteFile();
        return false;
    }
    datPath = path;
    return true;
}

int AnalysisFileHelpers::createExtFile (const juce::String& location, const juce::String& datPath)
{
    const Lock lock (analysisLock());
    // A .DAT file held open in the store is as good as one that opens.
    juce::String datLocation;
    const auto datState = inspect (datPath, false, datLocation);
    if (datState != FileState::readable && datState != FileState::openElsewhere)
        return 0;
    auto* store = CMusicAnalyzeFile::getInstance();

    const auto extPath = withExtension (datPath, ".EXT");
    const juce::File extFile (extPath);
    if (extFile.exists())
    {
        // A readable .EXT file beside the track's .DAT file is the track's
        // own and keeps its sections; only an unreadable one makes way.
        juce::String stored;
        if (inspect (extPath, true, stored) != FileState::unreadable)
            return 1;
        if ((! extFile.hasWriteAccess() && ! extFile.setReadOnly (false)) || ! extFile.deleteFile())
            return 0;
    }

    std::uint32_t key = 0;
    if (store->create (extPath, key) != analyzer_::kAnalysisOk)
        return 0;
    const bool ok = store->setFilePath (key, location) == analyzer_::kAnalysisOk && store->save (key, true) == analyzer_::kAnalysisOk;
    store->close (key);
    if (! ok)
    {
        extFile.deleteFile();
        return 0;
    }
    return 1;
}

} // namespace analyzer
