/*
 * Turns a recording's identity into lookups and one update on its library row, going through a
 * replaceable database facade. The facade is asked for again in each operation, so a replacement
 * set between two calls takes effect at once. Targets are plain numbers that pick the column, and
 * a number without a column yields an empty address or a refused store.
 */
#include "ShareLibrary.h"

#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/recording/MixcloudApi.h"

namespace share
{

namespace
{
db::DatabaseIF* chosen = nullptr;

db::DatabaseIF& database()
{
    return chosen != nullptr ? *chosen : *db::DatabaseIF::getInstance();
}

// Fills in only the identity fields that find and update the row; the other fields keep their
// defaults.
db::LBDBData rowOf (const AudioID& recording)
{
    db::LBDBData row;
    row.uniqueID = db::LBDBData::formatUniqueID ((std::uint64_t) recording.uniqueId);
    row.audioType = recording.audioType;
    return row;
}
} // namespace

void ShareLibrary::setDatabase (db::DatabaseIF* database)
{
    chosen = database;
}

juce::String ShareLibrary::filePath (const AudioID& recording)
{
    return database().getFilePath (recording);
}

juce::File ShareLibrary::recordingFile (const AudioID& recording)
{
    const auto stored = filePath (recording);
    if (stored.isEmpty())
        return {};
    const juce::File documents (platform::DocumentsFolder::get());
    // With a documents folder /home/u/Documents, the stored "/Documents/a.wav" becomes
    // /home/u/Documents/a.wav. The leading slash is cut because getChildFile would otherwise take
    // the text as an absolute path.
    if (stored.startsWith ("/" + documents.getFileName() + "/"))
        return documents.getParentDirectory().getChildFile (stored.substring (1));
    return juce::File (stored);
}

juce::String ShareLibrary::title (const AudioID& recording)
{
    const auto row = rowOf (recording);
    const auto rows = database().getLibrary().getDataListForTrack (0, row.uniqueID, row.audioType);
    // No match and several matches both give an empty title, so an ambiguous identity never shows
    // another recording's name.
    return rows.size() == 1 ? rows.front().title : juce::String();
}

juce::String ShareLibrary::uploadedAddress (const AudioID& recording, int target)
{
    if (target == 0)
        return database().getMixcloudURL (recording);
    if (target == 1)
        return database().getSoundcloudURL (recording);
    return {};
}

bool ShareLibrary::storeUploadedAddress (const AudioID& recording, int target, const juce::String& address)
{
    // Checked first because the column choice below would send every target other than 0 to
    // soundcloudURL.
    if (target != 0 && target != 1)
        return false;
    auto row = rowOf (recording);
    auto& library = database().getLibrary();
    if (! library.find (0, row))
        return false;
    return library.updateStringValue (0, row, address, target == 0 ? "mixcloudURL" : "soundcloudURL");
}

juce::String ShareLibrary::mixcloudPageUrl (const juce::String& storedPath)
{
    // The parts are joined as they are; no slash is added between them.
    return vqxfrm::MixcloudApi::getConfig().webBaseUrl + storedPath;
}

} // namespace share
