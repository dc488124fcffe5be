/*
 * Unpacks an archive in two passes: the first checks the count, names, links and announced sizes
 * of the entries before anything is written, the second inflates them block by block while
 * counting bytes and computing each CRC. The expected CRCs are read straight from the archive's
 * central directory and paired with JUCE's entries by index, so both lists must agree in length
 * and order. emptyFolder() and findImage() serve the steps around an extraction: clearing the
 * folder before it and picking the image after it.
 */
#include "FirmwareArchive.h"

#include <array>
#include <vector>

namespace djplay
{

namespace
{
std::uint32_t updateCrc32 (std::uint32_t crc, const std::uint8_t* data, std::size_t size) noexcept
{
    // Built once, on the first call; the initialisation of a static local is thread-safe, so
    // extractions on several threads can share the table.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t {};
        for (std::uint32_t n = 0; n < 256; ++n)
        {
            auto c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // This inversion undoes the one on return, so a CRC handed back in continues where the last
    // block stopped. Starting from 0 gives the all-ones register that CRC-32 begins with.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

std::uint32_t littleEndian32 (const std::uint8_t* p) noexcept
{
    return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[3] << 24);
}

std::uint16_t littleEndian16 (const std::uint8_t* p) noexcept
{
    return (std::uint16_t) (p[0] | (p[1] << 8));
}

// The CRC-32 of every entry of the archive's central directory, in the
// order juce::ZipFile lists them; empty when the directory cannot be read.
std::vector<std::uint32_t> readEntryCrcs (const juce::File& archive)
{
    juce::MemoryBlock bytes;
    // 22 bytes is the end record without a comment; a shorter file would make the unsigned size -
    // 22 wrap round.
    if (! archive.loadFileAsData (bytes) || bytes.getSize() < 22)
        return {};
    const auto* data = static_cast<const std::uint8_t*> (bytes.getData());
    const auto size = bytes.getSize();
    // The end-of-directory record: its signature, searched from the end
    // (it is followed by at most a 65,535-byte comment).
    std::size_t end = size - 22;
    // Without a comment the first probe matches; a 10-byte comment takes ten steps back. The test
    // for 0 comes before the decrement, so the index never wraps.
    for (;; --end)
    {
        if (littleEndian32 (data + end) == 0x06054b50u)
            break;
        if (end == 0 || size - end > 22 + 65535)
            return {};
    }
    const int entries = littleEndian16 (data + end + 10);
    std::size_t pos = littleEndian32 (data + end + 16);
    // Some archives point just past the first header's signature.
    if (pos >= 4 && pos + 4 <= size && littleEndian32 (data + pos) != 0x02014b50u && littleEndian32 (data + pos - 4) == 0x02014b50u)
        pos -= 4;
    std::vector<std::uint32_t> crcs;
    for (int i = 0; i < entries; ++i)
    {
        // The 46 bytes are the fixed part of a header, so this one test covers the reads at
        // offsets 16 to 32 below. One bad header discards the whole list, since a partial list
        // could not be paired by index.
        if (pos + 46 > size || littleEndian32 (data + pos) != 0x02014b50u)
            return {};
        crcs.push_back (littleEndian32 (data + pos + 16));
        // The next header follows this one's name, extra field and comment: with a 10-byte name
        // and neither of the others, pos moves on by 56.
        pos += 46u + littleEndian16 (data + pos + 28) + littleEndian16 (data + pos + 30) + littleEndian16 (data + pos + 32);
    }
    return crcs;
}
} // namespace

bool FirmwareArchive::isSafeEntryName (const juce::String& name)
{
    // A colon in second place catches drive names such as "C:fw.bin", which do not begin with a
    // slash.
    if (name.isEmpty() || name.startsWithChar ('/') || name.startsWithChar ('\\')
        || (name.length() > 1 && name[1] == ':'))
        return false;
    juce::StringArray parts;
    // Both kinds of slash separate parts on every platform, so "a\..\b" is refused. Only a whole
    // part counts: "a..b" is accepted.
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
        // Testing after each addition refuses at the first entry that passes the bound; a total of
        // exactly kMaxTotalBytes is still accepted.
        announced += entry->uncompressedSize;
        if (announced > kMaxTotalBytes)
            return false;
    }

    // An unreadable directory gives an empty list, which differs from any count above 0 and is
    // refused. With no entries there is nothing to write, and the call succeeds.
    const auto crcs = readEntryCrcs (archive);
    if ((int) crcs.size() != count)
        return count == 0;

    // What this extraction made, removed again (newest first) when an entry
    // is refused part way: a refused archive leaves nothing behind.
    juce::Array<juce::File> made;
    const auto refuse = [&made] {
        for (int i = made.size(); --i >= 0;)
            made.getReference (i).deleteRecursively (false);
        return false;
    };
    // Collects the missing folders outermost first, as "a" and then "a/b", so that refuse(),
    // walking backwards, removes the inner one first. Folders that already existed are not
    // recorded and so survive a refusal.
    const auto makeFolder = [&made] (const juce::File& dir) {
        juce::Array<juce::File> missing;
        for (auto d = dir; ! d.exists() && d != d.getParentDirectory(); d = d.getParentDirectory())
            missing.insert (0, d);
        if (! dir.createDirectory())
            return false;
        made.addArray (missing);
        return true;
    };

    juce::int64 written = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto* entry = zip.getEntry (i);
        const auto target = folder.getChildFile (entry->filename);
        // A second test, on the resolved path this time, so that the result does not rest on the
        // name check alone.
        if (! target.isAChildOf (folder))
            return refuse();
        if (entry->filename.endsWithChar ('/') || entry->filename.endsWithChar ('\\'))
        {
            if (target.isSymbolicLink() || ! makeFolder (target))
                return refuse();
            continue;
        }
        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));
        if (in == nullptr || ! makeFolder (target.getParentDirectory()))
            return refuse();
        // FileOutputStream appends to an existing file, so an older file, or an earlier entry of
        // the same name, has to go first.
        target.deleteFile();
        // Recorded before the stream is opened, so that a partly written file is removed as well.
        made.add (target);
        juce::FileOutputStream out (target);
        if (! out.openedOk())
            return refuse();
        // A header may understate the size: the bound holds for what is
        // actually inflated.
        const auto left = kMaxTotalBytes - written;
        juce::int64 copied = 0;
        std::uint32_t crc = 0;
        std::array<std::uint8_t, 65536> buffer;
        for (;;)
        {
            const int got = in->read (buffer.data(), (int) buffer.size());
            if (got < 0)
                return refuse();
            if (got == 0)
                break;
            copied += got;
            // The bound is tested before the write, so the block that would exceed it never
            // reaches the disk. With 10 MiB already written, an entry may inflate to 6 MiB at
            // most.
            if (copied > left || ! out.write (buffer.data(), (size_t) got))
                return refuse();
            crc = updateCrc32 (crc, buffer.data(), (size_t) got);
        }
        // The entry's CRC-32 as the directory gives it: a damaged entry is
        // refused like a damaged archive.
        if (! in->isExhausted() || crc != crcs[(std::size_t) i])
            return refuse();
        written += copied;
        // The stream buffers its output, so a full disk may show only in the status after the
        // flush.
        out.flush();
        if (out.getStatus().failed())
            return refuse();
    }
    return true;
}

void FirmwareArchive::emptyFolder (const juce::File& folder)
{
    // Links are deleted as links: neither the listing nor the deletion follows them into folders
    // elsewhere.
    for (const auto& item : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                                   juce::File::FollowSymlinks::no))
        item.deleteRecursively (false);
}

juce::File FirmwareArchive::findImage (const juce::File& folder, const juce::String& identifier)
{
    // Every file name contains the empty string, so without this test an unknown model would be
    // given the first file in the folder.
    if (identifier.isEmpty())
        return {};
    auto items = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                        juce::File::FollowSymlinks::no);
    // The order of a directory listing is not fixed; sorting makes the choice repeatable when
    // several names match.
    items.sort();
    for (const auto& item : items)
        if (item.getFileName().contains (identifier) && item.existsAsFile() && ! item.isSymbolicLink())
            return item;
    return {};
}

} // namespace djplay
