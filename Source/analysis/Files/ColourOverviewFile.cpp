/*
 * Replaces or reads the 1200-column "QWV4" section of an analysis file by walking its "QMAI"
 * header and the tagged sections after it. The writer loads the whole file, checks it, and builds
 * a second image in memory section by section, so the disk is touched only after the entire walk
 * has succeeded. The reader makes its own walk with similar checks and copies the columns out.
 * Both trust a length field only after comparing it with the bytes actually loaded.
 */
#include "ColourOverviewFile.h"

#include "AnalysisFileCodes.h"
#include "BigEndian.h"

#include "Source/Platform/Foundation/AtomicFileWriter.h"

#include <cstring>
#include <limits>

namespace analyzer_
{
using namespace bigendian;

namespace
{
constexpr std::size_t kColumnBytes = db::kWholeWaveColumns * sizeof (db::sWholeWaveInfo);

// An empty file counts as loaded and leaves `bytes` empty, so callers must check the size before
// reading a header. A short read is a failure.
bool loadWholeFile (const juce::File& file, std::vector<std::uint8_t>& bytes)
{
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return false;
    const auto size = stream.getTotalLength();
    // Analysis files are small; a stream reads at most 2^31 - 1 bytes at once.
    if (size < 0 || size > std::numeric_limits<int>::max())
        return false;
    try
    {
        bytes.resize (static_cast<std::size_t> (size));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return size == 0 || stream.read (bytes.data(), static_cast<int> (size)) == static_cast<int> (size);
}

// The header and walk checks every section passes: its prefix inside the
// image, not a second file header, at least its own prefix long, and ending
// within `limit`.
bool sectionFits (const std::vector<std::uint8_t>& bytes, std::uint64_t p, std::uint64_t limit, std::uint32_t& total)
{
    // Must come first: the tag at p and the length at p + 8 are read only once 12 bytes are known
    // to be there. The sums are 64-bit, so a 32-bit length near its maximum cannot wrap.
    if (p + 12 > limit || p + 12 > bytes.size())
        return false;
    if (get32 (bytes.data() + p) == tag ("QMAI"))
        return false;
    total = get32 (bytes.data() + p + 8);
    // The minimum of 12 also keeps the callers' walk moving, as a total of 0 would leave p where
    // it is.
    return total >= 12 && p + total <= limit;
}
} // namespace

int replaceColourOverviewInFile (const juce::File& extFile, const db::sWholeWaveInfo* columns, ColourOverviewSection& written)
{
    std::vector<std::uint8_t> bytes;
    if (columns == nullptr || ! loadWholeFile (extFile, bytes))
        return kAnalysisFailed;
    if (bytes.size() < 28 || get32 (bytes.data()) != tag ("QMAI"))
        return kAnalysisFailed;

    const std::uint64_t length = get32 (bytes.data() + 8);
    const std::uint64_t headerLength = get32 (bytes.data() + 4);
    if (length > bytes.size() || headerLength < 28 || headerLength > length)
        return kAnalysisFailed;

    // Bytes after the image must be whole copies of an image, each as long
    // as its own length field.
    for (std::uint64_t p = length; p < bytes.size();)
    {
        // Only the tag and length of a copy are checked, not whether its contents match the first
        // image. None of these bytes reach the output, since the section walk ends at `length`.
        if (p + 12 > bytes.size() || get32 (bytes.data() + p) != tag ("QMAI"))
            return kAnalysisFailed;
        const std::uint64_t copyLength = get32 (bytes.data() + p + 8);
        if (copyLength < 12 || p + copyLength > bytes.size())
            return kAnalysisFailed;
        p += copyLength;
    }

    std::vector<std::uint8_t> image;
    Writer out (image);
    out.raw (bytes.data(), static_cast<std::size_t> (headerLength));

    ColourOverviewSection fresh = makeColourOverview (columns);
    std::uint32_t freshHeaderLength = ColourOverviewSection::kHeaderLength;
    std::vector<std::uint8_t> freshHeaderTail; // bytes of a longer old header after offset 24
    bool inserted = false;

    // Captures by reference, so the header length, tail and two values taken over from an old
    // section take effect if they are set before the call.
    auto writeFresh = [&] {
        out.u32 (tag ("QWV4"));
        out.u32 (freshHeaderLength);
        out.u32 (freshHeaderLength + static_cast<std::uint32_t> (kColumnBytes));
        out.u16 (0);
        out.u16 (fresh.entrySize);
        out.u32 (fresh.entryCount);
        out.u16 (fresh.value20);
        out.u16 (fresh.value22);
        out.raw (freshHeaderTail.data(), freshHeaderTail.size());
        out.raw (fresh.entries.data(), fresh.entries.size());
        inserted = true;
    };

    for (std::uint64_t p = headerLength; p < length;)
    {
        std::uint32_t total = 0;
        if (! sectionFits (bytes, p, length, total))
            return kAnalysisFailed;
        const auto* section = bytes.data() + p;
        // Only the first "QWV4" is considered; once the new section is written, later ones are
        // copied unchanged.
        if (! inserted && get32 (section) == tag ("QWV4"))
        {
            const auto oldHeaderLength = get32 (section + 4);
            if (oldHeaderLength < 24 || oldHeaderLength > total)
                return kAnalysisFailed;
            if (get32 (section + 16) == 600)
            {
                // A 600-column overview stays; the new one goes before it.
                writeFresh();
            }
            else
            {
                // The old header's size and extra bytes carry over. With an old header of 32
                // bytes, the 8 bytes from offset 24 are kept and the columns again start at 32;
                // with 24 the tail is empty.
                freshHeaderLength = oldHeaderLength;
                fresh.value20 = get16 (section + 20);
                fresh.value22 = get16 (section + 22);
                freshHeaderTail.assign (section + 24, section + oldHeaderLength);
                writeFresh();
                p += total;
                continue;
            }
        }
        out.raw (section, total);
        p += total;
    }
    if (! inserted)
        writeFresh();

    if (image.size() > 0xFFFFFFFFu)
        return kAnalysisFailed;
    // The copied header still holds the old image length, and the new one is known only now.
    set32 (image.data() + 8, static_cast<std::uint32_t> (image.size()));

    const auto freeSpace = extFile.getParentDirectory().getBytesFreeOnVolume();
    if (static_cast<std::uint64_t> (freeSpace) <= image.size())
        return kAnalysisFailed;
    if (! platform::AtomicFileWriter::write (extFile, image.data(), image.size()))
        return kAnalysisFailed;

    // Reached only after the write succeeded, so on failure the caller's `written` is left
    // untouched.
    written = std::move (fresh);
    return kAnalysisOk;
}

} // namespace analyzer_

namespace db
{
using namespace analyzer_::bigendian;

int readAnalyzeFileHeader (const juce::String& extPath, sWholeWaveInfo* columns, int& count)
{
    const juce::File file (extPath);
    juce::FileInputStream stream (file);
    if (extPath.isEmpty() || ! stream.openedOk())
        return -1;

    // Check the length field before loading, so a huge file is not read.
    std::uint8_t header[28];
    const auto size = stream.getTotalLength();
    if (size < 28 || size > std::numeric_limits<int>::max() || stream.read (header, 28) != 28)
        return -1;
    // The length must equal the file size, so a file with trailing copies is refused here although
    // the writer accepts it.
    if (get32 (header) != tag ("QMAI") || get32 (header + 8) != static_cast<std::uint64_t> (size) || get32 (header + 4) > size)
        return -1;

    std::vector<std::uint8_t> bytes (static_cast<std::size_t> (size));
    std::copy (header, header + 28, bytes.begin());
    if (size > 28 && stream.read (bytes.data() + 28, static_cast<int> (size - 28)) != static_cast<int> (size - 28))
        return -1;

    const std::uint64_t length = bytes.size();
    bool found = false;
    std::uint64_t p = get32 (header + 4);
    while (p < length)
    {
        if (p + 12 > length || get32 (bytes.data() + p) == tag ("QMAI"))
            return -1;
        const std::uint64_t total = get32 (bytes.data() + p + 8);
        if (total < 12 || p + total > length)
            return -1;
        if (! found && get32 (bytes.data() + p) == tag ("QWV4"))
        {
            if (p + 24 > length || get32 (bytes.data() + p + 16) != kWholeWaveColumns)
                return -1;
            // With a 24-byte header the section needs at least 24 + 6 * 1200 = 7224 bytes.
            const std::uint64_t headerLength = get32 (bytes.data() + p + 4);
            // The columns must lie within the section itself.
            if (headerLength < 24 || headerLength + 6u * kWholeWaveColumns > total)
                return -1;
            if (columns != nullptr)
                std::memcpy (columns, bytes.data() + p + headerLength, 6u * kWholeWaveColumns);
            // Set before the remaining sections are checked, so a later malformed one still gives
            // -1 with `columns` and `count` already changed. Callers should use them only when 0
            // is returned.
            count = kWholeWaveColumns;
            found = true;
        }
        p += total;
    }
    return found && p == length ? 0 : -1;
}

} // namespace db
