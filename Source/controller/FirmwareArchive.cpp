#include "FirmwareArchive.h"

namespace djplay
{

bool FirmwareArchive::isSafeEntryName (const juce::String& name)
{
    if (name.isEmpty() || name.startsWithChar ('/') || name.startsWithChar ('\\')
        || (name.length() > 1 && name[1] == ':'))
        return false;
    juce::StringArray parts;
    parts.addTokens (name, "/\\", "");
    return ! parts.contains ("..");
}

bool FirmwareArchive::extract (const juce::File& archive, const juce::File& folder)
{
    juce::ZipFile zip (archive);
    const int count = zip.getNumEntries();
    if (count > kMaxEntries)
        return false;
    juce::int64 announced = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto* entry = zip.getEntry (i);
        if (entry == nullptr || entry->isSymbolicLink || ! isSafeEntryName (entry->filename)
            || entry->uncompressedSize < 0)
            return false;
        announced += entry->uncompressedSize;
        if (announced > kMaxTotalBytes)
            return false;
    }

    juce::int64 written = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto* entry = zip.getEntry (i);
        const auto target = folder.getChildFile (entry->filename);
        if (! target.isAChildOf (folder))
            return false;
        if (entry->filename.endsWithChar ('/') || entry->filename.endsWithChar ('\\'))
        {
            if (target.isSymbolicLink() || ! target.createDirectory())
                return false;
            continue;
        }
        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));
        if (in == nullptr || ! target.getParentDirectory().createDirectory())
            return false;
        target.deleteFile();
        juce::FileOutputStream out (target);
        if (! out.openedOk())
            return false;
        // A header may understate the size: the bound holds for what is
        // actually inflated.
        const auto left = kMaxTotalBytes - written;
        const auto copied = out.writeFromInputStream (*in, left + 1);
        if (copied < 0 || copied > left || ! in->isExhausted())
            return false;
        written += copied;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return true;
}

void FirmwareArchive::emptyFolder (const juce::File& folder)
{
    for (const auto& item : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                                   juce::File::FollowSymlinks::no))
        item.deleteRecursively (false);
}

juce::File FirmwareArchive::findImage (const juce::File& folder, const juce::String& identifier)
{
    if (identifier.isEmpty())
        return {};
    auto items = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                        juce::File::FollowSymlinks::no);
    items.sort();
    for (const auto& item : items)
        if (item.getFileName().contains (identifier) && item.existsAsFile() && ! item.isSymbolicLink())
            return item;
    return {};
}

} // namespace djplay
