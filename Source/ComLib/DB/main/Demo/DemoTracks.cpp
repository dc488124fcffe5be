/*
 * Puts the shipped demo tracks into the library at first start. All audio files are copied first;
 * then each track whose copy succeeded gets its library row, built from the shipped property list,
 * and its two analysis files. Those files are finally opened through the shared analysis store,
 * which writes the new audio location into them. An empty location carries a failed copy from the
 * first stage to the second, where that track is skipped.
 */
#include "DemoTracks.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/TrackLocation.h"
#include "Source/ComLib/DB/main/Browser/BundleFiles.h"
#include "Source/ComLib/DB/main/TagLists.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/AtomicFileWriter.h"
#include "Source/analysis/Files/AnalysisFileHelpers.h"
#include "Source/analysis/Files/AnalyzePath.h"
#include "Source/analysis/Files/CMusicAnalyzeFile.h"

#include <map>
#include <mutex>
#include <optional>

namespace db
{
namespace
{
constexpr std::int64_t kDemoTrackAudioType = 8;
constexpr std::int64_t kAnalysedDemoStatus = 9; // analysed (1) with its song structure (8)

// Writes the bundle file to `target` unless a file is there; true when
// written.
bool copyBundleFile (int index, const juce::File& target)
{
    // An existing target is never overwritten, and the false result does not tell that case from a
    // missing bundle file or a failed write.
    const auto bytes = BundleFiles::bundleFile (index);
    if (! bytes || target.exists())
        return false;
    return platform::AtomicFileWriter::write (target, bytes->getData(), bytes->getSize());
}

// The dictionaries of the property list's top-level array, each as its
// key -> value element.
std::optional<std::vector<std::map<juce::String, const juce::XmlElement*>>> readPropertyList (juce::XmlElement& plist)
{
    // Anything but a plist root with an array directly below it gives no value, while an empty
    // array gives an empty list.
    auto* array = plist.hasTagName ("plist") ? plist.getChildByName ("array") : nullptr;
    if (array == nullptr)
        return std::nullopt;
    std::vector<std::map<juce::String, const juce::XmlElement*>> dictionaries;
    for (auto* dict : array->getChildWithTagNameIterator ("dict"))
    {
        // The map points into the parsed document, so the XML must outlive it.
        std::map<juce::String, const juce::XmlElement*> entries;
        const juce::XmlElement* key = nullptr;
        for (auto* child : dict->getChildIterator())
        {
            if (child->hasTagName ("key"))
                key = child;
            else if (key != nullptr)
            {
                // Keys and values are siblings in a property list, so each value belongs to the
                // key just before it. Clearing the key afterwards makes a stray value without one
                // be ignored; a key that occurs twice keeps its last value.
                entries[key->getAllSubText()] = child;
                key = nullptr;
            }
        }
        dictionaries.push_back (std::move (entries));
    }
    return dictionaries;
}

juce::String textOf (const std::map<juce::String, const juce::XmlElement*>& entries, const char* key)
{
    // An absent key reads as empty text, which the numeric fields of the row then turn into 0.
    const auto found = entries.find (key);
    return found != entries.end() ? found->second->getAllSubText().trim() : juce::String();
}
} // namespace

DemoTracks::DemoTracks (LBDBManager& libraryToUse) : library (libraryToUse) {}

bool DemoTracks::installIfNeeded()
{
    if (doneThisRun || ! getFilePathsByAudioType (library, kDemoTrackAudioType).isEmpty())
        return false;
    // Set before the work starts, so a run in which tracks failed is not tried again by this
    // object.
    doneThisRun = true;
    juce::StringArray copies;
    // Failed copies are added as empty texts, which keeps position k in the list matched to demo
    // track k.
    for (int k = 0; k < BundleFiles::kDemoTrackCount; ++k)
        copies.add (copyDemoTrackFile (BundleFiles::kFirstDemoTrack + k));
    for (int k = 0; k < BundleFiles::kDemoTrackCount; ++k)
        installDemoTracks (BundleFiles::kFirstDemoTrack + k, copies[k]);
    return true;
}

juce::String DemoTracks::copyDemoTrackFile (int index)
{
    platform::createAppDirectory (platform::appDirFiles);
    const auto name = BundleFiles::fileName (index);
    if (name.isEmpty())
        return {};
    // A file of the same name that is already there also gives the empty text, so the track is not
    // registered on top of a file this run did not write.
    const auto target = juce::File (platform::DirectoryPath::directoryPath (platform::appDirFiles)).getChildFile (name);
    return copyBundleFile (index, target) ? target.getFullPathName() : juce::String();
}

void DemoTracks::copyBundleFileToAnalyze (int index, const juce::String& relativePath)
{
    const auto target = juce::File (platform::DirectoryPath::directoryPath (platform::appDirAnalyze)).getChildFile (relativePath);
    // The relative path may contain subfolders, which have to exist before the file can be
    // written.
    target.getParentDirectory().createDirectory();
    copyBundleFile (index, target);
}

void DemoTracks::installDemoTracks (int index, const juce::String& location)
{
    // The zero-based track number selects both the entry in the property list and the pair of
    // analysis files, so the bundle order and the list order must agree.
    const int k = index - BundleFiles::kFirstDemoTrack;
    if (k < 0 || k >= BundleFiles::kDemoTrackCount)
        return;
    juce::String datPath;
    // A result of 0 means that datPath has been filled in; the row and the analysis copies both
    // depend on it.
    if (location.isEmpty() || makeAnalyzePath (location, datPath, 0) != 0)
        return;

    const auto bytes = BundleFiles::bundleFile (BundleFiles::kDemoTrackList);
    if (! bytes)
        return;
    const auto plist = juce::parseXML (bytes->toString());
    if (plist == nullptr)
        return;
    const auto dictionaries = readPropertyList (*plist);
    if (! dictionaries || (int) dictionaries->size() <= k)
        return;
    const auto& fields = (*dictionaries)[(size_t) k];
    // An entry without an identifier is dropped before anything is stored.
    if (textOf (fields, "uniqueID").isEmpty())
        return;

    LBDBData row;
    row.uniqueID = textOf (fields, "uniqueID");
    row.audioType = kDemoTrackAudioType;
    row.filePath = vqxfrm::normaliseTrackLocation (location);
    row.analyzePath = vqxfrm::normaliseTrackLocation (datPath);
    row.bpm = textOf (fields, "bpm").getIntValue();
    row.key = textOf (fields, "key");
    row.gain = textOf (fields, "gain").getFloatValue();
    row.peak = textOf (fields, "peak").getFloatValue();
    row.title = textOf (fields, "title");
    row.duration = textOf (fields, "duration").getDoubleValue();
    row.analyzed = true;
    row.analyzeStatus = kAnalysedDemoStatus;
    // The row is inserted only if the lookup finds none.
    if (! library.find (kTableMain, row))
        library.insert (kTableMain, row, false);

    // Cuts out the part between the analysis folder and the extension, ignoring case: a path
    // ending in "/Analyze/a/b.DAT" gives "a/b", to which both extensions are then added.
    const auto afterFolder = datPath.fromFirstOccurrenceOf ("/.BrenmarDJ/Analyze/", false, true);
    const auto relative = afterFolder.upToFirstOccurrenceOf (".DAT", false, true);
    // Each track has two consecutive analysis files. With the first at 7, track k = 2 takes 7 + 2
    // x 2 = 11 for .DAT and 12 for .EXT.
    const int first = BundleFiles::kFirstDemoAnalysisFile + 2 * k;
    copyBundleFileToAnalyze (first, relative + ".DAT");
    copyBundleFileToAnalyze (first + 1, relative + ".EXT");

    // Held to the end of the function, because the store is a single shared instance and the open,
    // change, save and close steps must stay together. The files have to be in place before this
    // point.
    const std::lock_guard<vqxfrm::PriorityInheritanceMutex> held (analyzer::analysisLock());
    auto* store = analyzer_::CMusicAnalyzeFile::getInstance();
    std::uint32_t key = 0;
    if (store->open (datPath, key, false) == 0)
    {
        store->setFilePath (key, location);
        store->save (key, false);
        store->close (key);
    }
    const auto extPath = datPath.upToLastOccurrenceOf (".", false, false) + ".EXT";
    // The absolute-path test comes first because juce::File expects an absolute path. A missing
    // .EXT file skips only this step; the row and the .DAT file stay.
    if (juce::File::isAbsolutePath (extPath) && juce::File (extPath).existsAsFile()
        && store->loadExtFile (extPath, key) == 0)
    {
        store->setExtPath (key, location);
        store->saveExtFile (key);
        store->releaseExtFile (key);
    }
}

} // namespace db
