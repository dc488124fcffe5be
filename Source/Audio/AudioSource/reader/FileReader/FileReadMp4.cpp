/*
 * Reads AAC audio from MP4 containers: it maps where each compressed packet lies, then feeds
 * packets to the platform's audio converter for 16-bit output. openContainer collects the atoms,
 * takes the decoder configuration from esds, fills packetTable from the sample tables and then the
 * fragments, and finishes with initDecoder. The table, length and samplingRate first follow a
 * guessed rate; initDecoder halves or doubles them together once the decoder's rate is known.
 * decodePacket drives the converter, which calls inputDataProc for input, and
 * inputState.nextPacket carries the position between calls. converterLock guards the converter's
 * setup, use and release.
 */
#include "FileReadMp4.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace platform;

namespace vqxfrm
{

namespace
{

constexpr std::uint32_t kMaxConfigBytes = 1024; // far above any real AudioSpecificConfig

// Looked up by the configuration's four-bit rate index. summarise refuses indexes 13 and 14, and
// 15 means that a 24-bit rate in Hz follows.
constexpr int kAacSampleRates[13] = { 96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                      22050, 16000, 12000, 11025, 8000, 7350 };

// Most-significant-bit-first reading of a byte string.
struct BitReader
{
    // Held by reference, so the byte vector must outlive the reader.
    const std::vector<std::uint8_t>& bytes;
    std::size_t position = 0; // in bits

    std::size_t size() const noexcept { return bytes.size() * 8; }

    // Does no range check: the caller must make sure that at + count does not exceed size().
    std::uint32_t peek (std::size_t at, int count) const noexcept
    {
        std::uint32_t v = 0;
        for (int i = 0; i < count; ++i)
        {
            const std::size_t bit = at + std::size_t (i);
            // Bit 0 is the top bit of byte 0. Bit 10, for example, is byte 1 shifted right by 5.
            v = (v << 1) | ((bytes[bit / 8] >> (7 - bit % 8)) & 1u);
        }
        return v;
    }

    // A read past the end changes neither position nor value.
    bool take (int count, std::uint32_t& value) noexcept
    {
        if (position + std::size_t (count) > size())
            return false;
        value = peek (position, count);
        position += std::size_t (count);
        return true;
    }
};

// The rate and channel configuration an AudioSpecificConfig states.
struct ConfigSummary
{
    std::uint32_t objectType = 0;
    std::uint32_t coreRate = 0;
    std::uint32_t extensionRate = 0; // explicit SBR/PS object types only
    std::uint32_t channelConfiguration = 0;
};

// Reads the leading fields in bit order and ignores what follows. The bytes 0x12 0x10 split into
// 00010, 0100 and 0010: object type 2, rate index 4 (44100 Hz) and channel configuration 2.
bool summarise (const std::vector<std::uint8_t>& asc, ConfigSummary& s)
{
    BitReader r { asc };
    auto objectType = [&r] (std::uint32_t& type)
    {
        if (! r.take (5, type))
            return false;
        std::uint32_t more = 0;
        // Type 31 is an escape: six more bits are added to 32, so a following value of 10 gives
        // type 42.
        if (type == 31)
        {
            if (! r.take (6, more))
                return false;
            type = 32 + more;
        }
        return true;
    };
    auto rate = [&r] (std::uint32_t& hz)
    {
        std::uint32_t index = 0;
        if (! r.take (4, index))
            return false;
        if (index == 15)
            return r.take (24, hz);
        if (index >= 13)
            return false;
        hz = std::uint32_t (kAacSampleRates[index]);
        return true;
    };

    if (! objectType (s.objectType) || ! rate (s.coreRate) || ! r.take (4, s.channelConfiguration))
        return false;
    // Types 5 and 29 state the extension rate straight after the channel configuration; for other
    // types extensionRate stays 0.
    if (s.objectType == 5 || s.objectType == 29)
        return rate (s.extensionRate);
    return true;
}

// Length of an expandable descriptor size (one to four bytes, seven bits
// each, continued while the top bit is set) at `offset`. `next` is the
// offset after the last size byte. False when the first byte cannot be read.
bool readExpandableSize (juce::InputStream& stream, std::int64_t offset, std::uint32_t& size, std::int64_t& next)
{
    size = 0;
    for (int i = 0; i < 4; ++i)
    {
        std::uint32_t b = 0;
        if (! Mp4AtomWalker::readBigEndian (stream, offset + i, 1, b))
        {
            if (i == 0)
                return false;
            // The stream ended inside the size field: the bits read so far are accepted, and next
            // points at the byte that could not be read.
            next = offset + i;
            return true;
        }
        // Each byte adds seven low bits: 0x81 0x05 gives 1 × 128 + 5 = 133, and 0x80 0x80 0x80
        // 0x22 gives 34.
        size = (size << 7) | (b & 0x7F);
        if ((b & 0x80) == 0)
        {
            next = offset + i + 1;
            return true;
        }
    }
    // The fourth byte ends the field even when its top bit is still set.
    next = offset + 4;
    return true;
}

} // namespace

FileReadMp4::FileReadMp4()
{
    // Allocated once at a fixed size; readPacketData refuses a packet that would not fit instead
    // of growing the buffer.
    compressedPacket.assign (kCompressedPacketBytes, 0);
    blockSampleBytes = 2;
    blockSampleShift = 0;
    primingFlag = true;
}

FileReadMp4::~FileReadMp4()
{
    FileReadMp4::close();
}

bool FileReadMp4::open (const juce::String& location)
{
    // Whatever goes wrong while the container is read (a table too large for
    // memory included) is a refused file, never an exception for the caller.
    try
    {
        if (! FileReader::open (location))
            return false;

        // The platform's audio file is this reader's own view of the stream.
        audioFileOpen = true;
        return openContainer();
    }
    catch (const std::exception&)
    {
        // The unqualified call is virtual, so a subclass's own close runs here, unlike in
        // openFromStream.
        close();
        return false;
    }
}

bool FileReadMp4::openFromStream (const juce::String& location, std::unique_ptr<juce::InputStream> source)
{
    // Only this reader's own state: a subclass keeps what it set up.
    try
    {
        // The previous file is closed before the source is checked, so a null source leaves the
        // reader closed.
        FileReadMp4::close();
        if (source == nullptr)
            return false;
        useStream (location, std::move (source));
        audioFileOpen = true;
        if (openContainer())
            return true;
        FileReadMp4::close();
        return false;
    }
    catch (const std::exception&)
    {
        FileReadMp4::close();
        return false;
    }
}

void FileReadMp4::close()
{
    // The converter goes first, because its input callback reads packets through this reader.
    releaseDecoder();
    audioFileOpen = false;
    FileReader::close();
}

bool FileReadMp4::openContainer()
{
    atoms.collectAtoms (*stream);
    const AtomRecord* esds = atoms.find (Mp4AtomWalker::atomType ("esds"));
    if (esds == nullptr || atoms.find (Mp4AtomWalker::atomType ("mdat")) == nullptr)
    {
        printRefusal ("Atom取得失敗");
        return false;
    }

    framesPerPacket = 0;
    bitRate = 0;
    if (! parseEsds (*esds))
    {
        printRefusal ("デコーダ設定取得失敗");
        return false;
    }

    // Cleared so that a file without an mp4a entry fails the format check below instead of passing
    // with values from an earlier file.
    samplingRate = 0;
    numChannels = 0;
    bitsPerSample = 0;

    std::uint32_t timeScale = 0;
    if (const AtomRecord* mdhd = atoms.find (Mp4AtomWalker::atomType ("mdhd")))
    {
        std::uint32_t version = 0;
        // Version 1 of mdhd stores its two times in 64 bits, which moves the time scale from
        // offset 12 to offset 20.
        if (! Mp4AtomWalker::readBigEndian (*stream, mdhd->contentOffset, 1, version)
            || ! Mp4AtomWalker::readBigEndian (*stream, mdhd->contentOffset + (version == 1 ? 20 : 12), 4, timeScale))
            timeScale = 0;
    }
    mediaTimeScale = timeScale;

    bool doubled = false;
    if (const AtomRecord* mp4a = atoms.find (Mp4AtomWalker::atomType ("mp4a")))
    {
        std::uint32_t channels = 0, sampleSize = 0, entryRate = 0;
        Mp4AtomWalker::readBigEndian (*stream, mp4a->contentOffset + 16, 2, channels);
        Mp4AtomWalker::readBigEndian (*stream, mp4a->contentOffset + 18, 2, sampleSize);
        // The sample entry's rate is a 16.16 fixed-point number; its upper two bytes are the whole
        // Hz. It is read only when the media header gave no time scale.
        if (timeScale == 0)
            Mp4AtomWalker::readBigEndian (*stream, mp4a->contentOffset + 24, 2, entryRate);
        const std::uint32_t declared = timeScale != 0 ? timeScale : entryRate;

        // Capped at half the 32-bit maximum so that the doubling two lines below cannot overflow.
        declaredSamplingRate = std::int32_t (std::min<std::uint32_t> (declared, std::numeric_limits<std::int32_t>::max() / 2));
        // A rate of 24000 Hz or less is taken as the core rate of a stream with spectral band
        // replication unless the configuration rules it out: 22050 becomes 44100. This is a guess,
        // and initDecoder halves everything again if the decoder disagrees.
        doubled = declaredSamplingRate <= 24000 && configurationDoublesRate (audioSpecificConfig);
        samplingRate = doubled ? 2 * declaredSamplingRate : declaredSamplingRate;
        numChannels = std::uint16_t (channels);
        bitsPerSample = std::uint16_t (sampleSize);
    }

    if ((numChannels != 1 && numChannels != 2) || bitsPerSample != 16 || samplingRate <= 0)
    {
        printRefusal ("フォーマット未サポート");
        return false;
    }

    bytesPerSample = 2;
    // 1/32768, which brings 16-bit samples into the range from -1 to just below 1.
    const float unit = 1.0f / float (std::ldexp (1.0, 15));
    scale = Float2 (unit, unit);

    packetTable.clear();
    buildFrameMap (doubled);
    if (packetTable.empty())
    {
        printRefusal ("フレームマップ取得失敗");
        return false;
    }

    // initDecoder needs this maximum to check that doubling keeps the longest packet within
    // kMaxPacketFrames.
    framesPerPacket = 0;
    for (const auto& entry : packetTable)
        framesPerPacket = std::max (framesPerPacket, entry.frames);

    if (! audioFileOpen || ! initDecoder (primingFlag))
        return false;

    // initDecoder may have halved or doubled the table.
    framesPerPacket = 0;
    for (const auto& entry : packetTable)
        framesPerPacket = std::max (framesPerPacket, entry.frames);
    // Sized only now, after initDecoder has settled the packet lengths, so that the longest packet
    // fits.
    scaledBlock.assign (size_t (framesPerPacket), Float2());
    return true;
}

// Walks the nested descriptors: an optional ES descriptor (tag 3), the decoder configuration (tag
// 4) and the decoder specific info (tag 5), whose payload becomes audioSpecificConfig. The first
// four content bytes are version and flags, so the first tag is at p + 4.
bool FileReadMp4::parseEsds (const AtomRecord& esds)
{
    juce::InputStream& s = *stream;
    const std::int64_t p = esds.contentOffset;
    std::int64_t at = 0;

    std::uint32_t tag = 0;
    if (Mp4AtomWalker::readBigEndian (s, p + 4, 1, tag))
    {
        if (tag == 3)
        {
            std::uint32_t length = 0;
            std::int64_t next = 0;
            if (! readExpandableSize (s, p + 5, length, next) || length < 20)
                return false;
            // Past the 16-bit ES id and the flags byte.
            at = next + 3;
        }
        else
        {
            at = p + 7;
        }
    }
    else
    {
        at = p + 6;
    }

    std::uint32_t length = 0;
    std::int64_t next = 0;
    // Whichever start was chosen above, tag 4 must stand there, so a wrong starting point is
    // refused. The 13 bytes are the fixed fields: 1 + 4 + 4 and 4 for the average bit rate.
    if (! Mp4AtomWalker::readBigEndian (s, at, 1, tag) || tag != 4 || ! readExpandableSize (s, at + 1, length, next)
        || length < 13)
        return false;

    // Object type (1), stream type and buffer size (4), maximum bit rate (4).
    std::uint32_t averageBitRate = 0;
    if (! Mp4AtomWalker::readBigEndian (s, next + 9, 4, averageBitRate))
        return false;
    // Only multiples of 32000 or 80000 are kept as a bit rate: 128000 stays, while 127999 is
    // stored as 0.
    bitRate = (averageBitRate % 32000 == 0 || averageBitRate % 80000 == 0) ? std::int32_t (std::min<std::uint32_t> (averageBitRate, INT32_MAX)) : 0;

    at = next + 13;
    if (! Mp4AtomWalker::readBigEndian (s, at, 1, tag) || tag != 5)
        return false;
    if (! readExpandableSize (s, at + 1, length, next))
        length = 0;
    // The length comes from the file, so it is limited before memory is allocated for it.
    if (length == 0 || length > kMaxConfigBytes)
        return false;

    audioSpecificConfig.assign (length, 0);
    return Mp4AtomWalker::readAt (s, next, audioSpecificConfig.data(), int (length));
}

// Decides whether a low declared rate is to be doubled. The answer is yes unless the configuration
// is empty, has object type 0 or 5, is type 4 with its first flag set, or carries a trailing
// extension that says there is no band replication.
bool FileReadMp4::configurationDoublesRate (const std::vector<std::uint8_t>& a)
{
    const std::size_t n = a.size();
    if (n == 0 || a[0] < 8)
        return false;
    const std::uint32_t t = a[0] >> 3;
    if (t == 5)
        return false;

    // Bit position where a trailing extension would begin. Type, rate index and channels take 5 +
    // 4 + 4 = 13 bits; three flag bits make 16, and a set second flag adds a 14-bit field, giving
    // 30 for types below 17.
    std::size_t w = 13;
    if ((t < 8 || t > 16) && n >= 2)
    {
        // The three flags at bits 13 to 15 are the low bits of the second byte.
        const std::uint8_t g = a[1];
        if ((g & 4) != 0 && t == 4)
            return false;
        if ((g & 2) != 0)
            w = n > 3 ? (t < 17 ? 30 : ((a[3] & 4) != 0 ? 35 : 32)) : 29;
        else
            w = t < 17 ? 16 : ((g & 1) != 0 ? 21 : 18);
    }

    const BitReader r { a };
    const std::size_t bits = r.size();
    // Looks for the 11-bit sync word 0x2B7, type 5 and a clear presence bit. With w at 16, the
    // bytes 0x56 0xE5 0x00 match and prevent doubling, while 0x56 0xE5 0x80 does not match. The
    // length tests come before each peek because peek does not check its range.
    if (bits >= w + 16 && r.peek (w, 11) == 0x2B7 && r.peek (w + 11, 5) == 5 && bits >= w + 17 && r.peek (w + 16, 1) == 0)
        return false;
    return true;
}

void FileReadMp4::buildFrameMap (bool doubled)
{
    length = 0;
    fragmented = false;
    // Samples listed in the sample tables come first; a fragmented file's
    // tables list none, or only those before its first fragment.
    if (mapSampleTables (doubled))
        mapFragments (doubled);
}

// Returns true when fragments may add to the map: the tables list nothing, or everything they list
// was mapped. False means unusable or cut-short tables, and the fragments are then left out.
bool FileReadMp4::mapSampleTables (bool doubled)
{
    juce::InputStream& s = *stream;

    // Tables that list no samples (a fragmented file's) leave the fragments
    // to map everything.
    const AtomRecord* stts = atoms.find (Mp4AtomWalker::atomType ("stts"));
    if (stts == nullptr || Mp4AtomWalker::readEntryCount (s, *stts) < 1 || stts->contentSize <= 8)
        return true;
    auto timeToSample = Mp4AtomWalker::readTimeToSample (s, *stts);
    if (timeToSample.empty())
        return true;

    auto usable = [&s] (const AtomRecord* atom)
    { return atom != nullptr && Mp4AtomWalker::readEntryCount (s, *atom) >= 1 && atom->contentSize >= 9; };

    std::vector<std::uint32_t> chunkOffsets;
    // co64 is consulted only when there is no stco atom at all, not when stco is present but
    // unusable.
    if (const AtomRecord* stco = atoms.find (Mp4AtomWalker::atomType ("stco")))
    {
        if (usable (stco))
            chunkOffsets = Mp4AtomWalker::readChunkOffsets (s, *stco);
    }
    else if (const AtomRecord* co64 = atoms.find (Mp4AtomWalker::atomType ("co64")); usable (co64))
    {
        chunkOffsets = Mp4AtomWalker::readChunkOffsets (s, *co64);
    }

    const AtomRecord* stsc = atoms.find (Mp4AtomWalker::atomType ("stsc"));
    if (! usable (stsc))
        return false;
    const auto sampleToChunk = Mp4AtomWalker::readSampleToChunk (s, *stsc, chunkOffsets.size());

    const AtomRecord* stsz = atoms.find (Mp4AtomWalker::atomType ("stsz"));
    if (stsz == nullptr)
        return false;
    const auto sizes = Mp4AtomWalker::readSampleSizes (s, *stsz);
    // Without a size table one constant size applies to all packets, so zero would leave nothing
    // to read.
    if (sizes.sampleCount < 1 || (! sizes.hasTable && (sizes.constantSize & 0x7FFFFFFFu) == 0))
        return false;

    std::size_t sttsEntry = 0;
    std::uint32_t remaining = timeToSample[0].sampleCount;
    std::uint32_t frames = timeToSample[0].sampleDelta;
    std::int64_t firstFrame = 0;

    // Gives the byte size of packet k, or -1 when it cannot be mapped. It shares remaining, frames
    // and firstFrame with the callback below, so packets must be asked for in order, each followed
    // by its append.
    auto sampleSize = [&] (std::uint64_t k) -> std::int64_t
    {
        // A loop rather than a single step, so that entries with a sample count of zero are passed
        // over.
        while (remaining == 0)
        {
            if (++sttsEntry >= timeToSample.size())
                return -1;
            remaining = timeToSample[sttsEntry].sampleCount;
            frames = timeToSample[sttsEntry].sampleDelta;
        }

        // A packet must have frames, not absurdly many, and stay on the
        // 32-bit timeline.
        const std::uint64_t packetFrames = std::uint64_t (frames) * (doubled ? 2u : 1u);
        if (packetFrames == 0 || packetFrames > kMaxPacketFrames
            || firstFrame + std::int64_t (packetFrames) > std::numeric_limits<std::int32_t>::max())
            return -1;

        if (! sizes.hasTable)
            return sizes.constantSize & 0x7FFFFFFFu;
        if (k >= sizes.sizes.size())
            return -1;
        return sizes.sizes[size_t (k)] & 0x7FFFFFFFu;
    };

    // Packet offsets are stored in 32 bits, so data beyond that range is treated as past the end
    // of the stream.
    const std::int64_t streamLength = std::min<std::int64_t> (s.getTotalLength(), std::numeric_limits<std::int32_t>::max());
    Mp4AtomWalker::walkChunks (chunkOffsets, sampleToChunk, sizes.sampleCount, streamLength, sampleSize,
                               [&] (std::uint64_t, std::int64_t offset, std::int64_t size)
                               {
                                   PacketEntry entry;
                                   entry.byteOffset = std::int32_t (offset);
                                   entry.firstFrame = std::int32_t (firstFrame);
                                   entry.frames = std::int32_t (frames * (doubled ? 2u : 1u));
                                   entry.byteSize = std::uint32_t (size);
                                   packetTable.push_back (entry);
                                   firstFrame += entry.frames;
                                   // Counted down when the packet is appended, not when its size
                                   // is asked for, so a packet that is not appended uses up no
                                   // time entry.
                                   --remaining;
                               });

    length = std::uint32_t (firstFrame);

    // Packets that the index lists but the file no longer holds (it was cut
    // short) are recorded as unreadable after the length.
    if (packetTable.size() >= sizes.sampleCount)
        return true;
    // A corrupt table can declare more frames than 64 bits count: the sum
    // stops at the end of the 32-bit timeline.
    const std::int64_t timelineEnd = std::numeric_limits<std::int32_t>::max();
    std::int64_t declared = 0;
    for (const auto& entry : timeToSample)
    {
        const std::int64_t packetFrames = std::int64_t (entry.sampleDelta) * (doubled ? 2 : 1);
        // Dividing the room left on the timeline avoids a multiplication that could overflow.
        if (packetFrames != 0 && std::int64_t (entry.sampleCount) > (timelineEnd - declared) / packetFrames)
        {
            declared = timelineEnd;
            break;
        }
        declared += std::int64_t (entry.sampleCount) * packetFrames;
    }
    // With 10 packets of 1024 frames declared and 7 mapped, frames from 7168 on, 3072 of them, are
    // noted as missing.
    noteMissingTail (firstFrame, declared - firstFrame);
    return false;
}

// Appends the packets of movie fragments after those from the sample tables. It follows the atoms
// in their collected order and keeps the state of the current moof and traf. Each early return
// keeps the packets mapped so far.
void FileReadMp4::mapFragments (bool doubled)
{
    juce::InputStream& s = *stream;
    using Walker = Mp4AtomWalker;
    closingIndexBytes = 0;
    if (atoms.find (Walker::atomType ("moof")) == nullptr)
        return;

    // The fragments of the track the sample description came from.
    std::uint32_t trackId = 0;
    if (const AtomRecord* tkhd = atoms.find (Walker::atomType ("tkhd")))
        trackId = Walker::readTrackId (s, *tkhd);

    Walker::TrackExtends defaults;
    for (const auto& record : atoms.getRecords())
        if (record.type == Walker::atomType ("trex"))
        {
            Walker::TrackExtends candidate;
            // A track id of 0 means the id is unknown, and the first readable trex is then used.
            if (Walker::readTrackExtends (s, record, candidate) && (trackId == 0 || candidate.trackId == trackId))
            {
                defaults = candidate;
                break;
            }
        }

    const std::int64_t streamLength = std::min<std::int64_t> (s.getTotalLength(), std::numeric_limits<std::int32_t>::max());
    const std::uint32_t factor = doubled ? 2u : 1u;
    std::int64_t firstFrame = length;

    // A closing random-access index ("mfra", whose last box "mfro" gives its
    // size) holds no audio: the length estimate leaves it out.
    std::uint8_t mfro[16];
    // The last 16 bytes form an mfro box when they start with size 16 and that type; its final
    // field is the size of the whole index, which must be smaller than the stream.
    if (streamLength > 16 && Walker::readAt (s, streamLength - 16, mfro, 16) && Walker::bigEndian32 (mfro) == 16
        && Walker::bigEndian32 (mfro + 4) == Walker::atomType ("mfro") && Walker::bigEndian32 (mfro + 12) < streamLength)
        closingIndexBytes = Walker::bigEndian32 (mfro + 12);

    std::int64_t moofStart = -1;
    std::int64_t trafEnd = -1;      // end of the current traf's content
    std::int64_t nextTrafBase = 0;  // where a traf without its own base starts its data
    std::int64_t dataEnd = 0;       // end of the current traf's data so far
    bool trackFragment = false;     // the current traf's header names our track
    Walker::FragmentHeader header;

    for (const auto& record : atoms.getRecords())
    {
        if (record.type == Walker::atomType ("moof"))
        {
            // A new moof drops the traf state, so a tfhd or trun is accepted only after a traf of
            // its own.
            moofStart = record.atomOffset;
            nextTrafBase = moofStart;
            trafEnd = -1;
            trackFragment = false;
        }
        else if (record.type == Walker::atomType ("traf"))
        {
            trafEnd = record.contentOffset + record.contentSize;
            trackFragment = false;
        }
        else if (record.type == Walker::atomType ("tfhd") && moofStart >= 0 && record.contentOffset < trafEnd)
        {
            if (! Walker::readFragmentHeader (s, record, header))
                return;
            trackFragment = trackId == 0 || header.trackId == trackId;
            if (! trackFragment)
                continue;
            // The data base is the header's explicit offset if given, else the moof start if
            // flagged, else the point where the preceding mapped run's data ended. The first traf
            // of a moof starts from the moof itself.
            dataEnd = header.baseDataOffset >= 0 ? header.baseDataOffset : header.baseIsMoof ? moofStart : nextTrafBase;
            // Fills gaps from the track's trex defaults before any run is read, because
            // readTrackRun takes its fallback duration and size from this header.
            if (! header.hasDuration)
                header.defaultDuration = defaults.defaultDuration;
            if (! header.hasSize)
                header.defaultSize = defaults.defaultSize;
        }
        else if (record.type == Walker::atomType ("trun") && trackFragment && record.contentOffset < trafEnd)
        {
            Walker::TrackRun run;
            if (! Walker::readTrackRun (s, record, header.defaultDuration, header.defaultSize, run))
                return; // a run not (yet) whole ends the map
            const std::int64_t base = header.baseDataOffset >= 0 ? header.baseDataOffset
                                    : header.baseIsMoof                ? moofStart
                                                                       : nextTrafBase;
            // A run without its own offset continues directly after the previous run of the same
            // traf.
            std::int64_t offset = run.hasDataOffset ? base + run.dataOffset : dataEnd;
            for (const auto& sample : run.samples)
            {
                const std::uint64_t packetFrames = std::uint64_t (sample.duration) * factor;
                const std::int64_t size = sample.size & 0x7FFFFFFFu;
                if (packetFrames == 0 || packetFrames > kMaxPacketFrames
                    || firstFrame + std::int64_t (packetFrames) > std::numeric_limits<std::int32_t>::max()
                    || offset < 0 || size == 0 || offset + size > streamLength)
                    return;
                PacketEntry entry;
                entry.byteOffset = std::int32_t (offset);
                entry.firstFrame = std::int32_t (firstFrame);
                entry.frames = std::int32_t (packetFrames);
                entry.byteSize = std::uint32_t (size);
                packetTable.push_back (entry);
                firstFrame += entry.frames;
                offset += size;
                fragmented = true;
                // Updated with each packet, so a return at any later sample leaves length and
                // packetTable in agreement.
                length = std::uint32_t (firstFrame);
            }
            dataEnd = offset;
            nextTrafBase = offset;
        }
    }
}

// Estimates the full length of a fragmented file of totalBytes. If 100 packets of 1024 frames span
// bytes 1000 to 41000, a packet averages 400 bytes; with 81200 bytes in total, 40200 remain, which
// is 100 whole packets, so 102400 frames are added to the 102400 found.
std::int64_t FileReadMp4::expectedLength (std::int64_t totalBytes) const
{
    const auto found = std::int64_t (length);
    if (! fragmented || packetTable.empty())
        return found; // the sample tables list the whole file
    const auto& first = packetTable.front();
    const auto& last = packetTable.back();
    const std::int64_t firstByte = first.byteOffset;
    const std::int64_t endByte = std::int64_t (last.byteOffset) + last.byteSize;
    totalBytes -= closingIndexBytes;
    if (endByte <= firstByte || totalBytes <= endByte)
        return found;
    // The bytes still to come hold fragments like those mapped: whole
    // packets only, rounded down.
    const double bytesPerPacket = double (endByte - firstByte) / double (packetTable.size());
    const auto packets = std::int64_t (double (totalBytes - endByte) / bytesPerPacket);
    return found + packets * last.frames;
}

// Loads one packet into compressedPacket and returns its size. Zero stands for each kind of
// failure: index out of range, no stream, empty or oversized packet, or a failed read.
int FileReadMp4::readPacketData (std::int32_t index)
{
    if (index < 0 || std::size_t (index) >= packetTable.size() || stream == nullptr)
        return 0;
    const auto& entry = packetTable[size_t (index)];
    const int size = int (entry.byteSize);
    if (size <= 0 || size > int (compressedPacket.size()))
        return 0;
    return Mp4AtomWalker::readAt (*stream, entry.byteOffset, compressedPacket.data(), size) ? size : 0;
}

// Describes the compressed stream, first from the configuration and then, where possible, from a
// trial decode of packet 0. If the trial fails, the configuration's values stay and the result is
// still true. The trial overwrites compressedPacket.
bool FileReadMp4::getFileDataFormat (AudioStreamDescription& description)
{
    ConfigSummary summary;
    if (! summarise (audioSpecificConfig, summary))
        return false;

    description = AudioStreamDescription();
    description.formatId = summary.objectType == 5    ? kAudioFormatMPEG4AAC_HE
                         : summary.objectType == 29   ? kAudioFormatMPEG4AAC_HE_V2
                         : summary.objectType == 23   ? kAudioFormatMPEG4AAC_LD
                         : (summary.objectType >= 1 && summary.objectType <= 4) || summary.objectType == 6 || summary.objectType == 17 ? kAudioFormatMPEG4AAC
                                                                                                        : 0;
    description.sampleRate = summary.extensionRate != 0 ? summary.extensionRate : summary.coreRate;
    description.channelsPerFrame = summary.channelConfiguration;
    description.framesPerPacket = 1024;

    // Whether the stream carries spectral band replication, and how many
    // channels it really decodes to, shows only when a packet is decoded.
    if (description.formatId != 0)
        if (const int bytes = readPacketData (0); bytes > 0)
        {
            AudioStreamDescription decoded;
            if (AudioConverter::describeDecodedStream (description, audioSpecificConfig.data(),
                                                       std::uint32_t (audioSpecificConfig.size()), compressedPacket.data(),
                                                       std::uint32_t (bytes), decoded)
                == kAudioNoError)
            {
                // Twice the core rate after decoding reveals band replication that the
                // configuration did not state: a 22050 Hz core that decodes at 44100 Hz is
                // relabelled as HE.
                if (description.formatId == kAudioFormatMPEG4AAC && decoded.sampleRate == 2.0 * summary.coreRate)
                    description.formatId = kAudioFormatMPEG4AAC_HE;
                description.sampleRate = decoded.sampleRate;
                description.channelsPerFrame = decoded.channelsPerFrame;
                description.framesPerPacket = decoded.framesPerPacket;
            }
        }
    return true;
}

// Settles the real format, adjusts the rate, length and packet table to it, and only then creates
// the converter. It must run after buildFrameMap, because both the trial decode and the adjustment
// use packetTable.
bool FileReadMp4::initDecoder (bool priming)
{
    primingFlag = priming;

    AudioStreamDescription fileFormat;
    if (! getFileDataFormat (fileFormat))
    {
        printRefusal ("フォーマット取得失敗");
        return false;
    }

    if (! isAacFormat (fileFormat.formatId))
    {
        printRefusal ("フォーマット未サポート");
        return false;
    }

    if (fileFormat.channelsPerFrame != numChannels)
    {
        // The decoder's channel count replaces that of the sample entry. The cap keeps the 16-bit
        // cast from wrapping: 65537 would otherwise turn into 1 and pass the check.
        numChannels = std::uint16_t (std::min<std::uint32_t> (fileFormat.channelsPerFrame, 0xFFFF));
        if (numChannels != 1 && numChannels != 2)
        {
            printRefusal ("フォーマット未サポート");
            return false;
        }
    }

    // The decoder runs at the core rate of a stream that open doubled.
    if (2.0 * fileFormat.sampleRate == double (samplingRate))
    {
        // Rate, length and packets change together to keep the timeline consistent: a guess of
        // 48000 Hz with 2048-frame packets becomes 24000 Hz with 1024.
        length /= 2;
        samplingRate /= 2;
        for (auto& entry : packetTable)
        {
            entry.firstFrame /= 2;
            entry.frames /= 2;
        }
    }
    // The converter delivers frames at the rate the decoder produces and does
    // not resample: a stream that signals SBR explicitly while its media
    // header states the core rate is read at the doubled rate.
    else if (fileFormat.sampleRate == 2.0 * samplingRate)
    {
        // Checked in 64 bits before anything is changed, so a refusal here leaves the table and
        // length as they were.
        if (2 * std::int64_t (length) > std::numeric_limits<std::int32_t>::max()
            || 2 * std::int64_t (framesPerPacket) > std::int64_t (kMaxPacketFrames))
        {
            printRefusal ("フォーマット未サポート");
            return false;
        }
        length *= 2;
        samplingRate *= 2;
        for (auto& entry : packetTable)
        {
            entry.firstFrame *= 2;
            entry.frames *= 2;
        }
    }

    // Held until the function returns, so decodePacket cannot use the converter while it is being
    // set up.
    const juce::SpinLock::ScopedLockType lock (converterLock);
    // Uses the adjusted rate and channel count, so it has to come after the corrections above.
    const auto output = AudioConverter::makeIntegerPcmDescription (samplingRate, numChannels, 16);
    if (AudioConverter::create (fileFormat, output, converter) != kAudioNoError)
    {
        printRefusal ("デコーダ作成失敗");
        return false;
    }

    if (! audioSpecificConfig.empty()
        && converter->setDecompressionMagicCookie (audioSpecificConfig.data(), std::uint32_t (audioSpecificConfig.size())) != kAudioNoError)
    {
        printRefusal ("デコーダ設定失敗");
        return false;
    }

    // Asks for zero priming frames at both ends, and only for files that have packet table
    // information.
    if (primingFlag && fileHasPacketTableInfo() && converter->setPrimeInfo (0, 0) != kAudioNoError)
        return false;

    // Input starts again at packet 0, with the description whose channel count inputDataProc
    // passes on.
    inputState = { this, 0, fileFormat };
    return true;
}

// Takes the lock, so a decodePacket call in progress finishes before the converter is destroyed.
void FileReadMp4::releaseDecoder()
{
    const juce::SpinLock::ScopedLockType lock (converterLock);
    converter.reset();
}

// Called by the converter during decodeThroughConverter, while decodePacket holds the lock, so it
// must not take the lock itself. It hands over the packet at nextPacket, which stays in
// compressedPacket.
AudioStatus FileReadMp4::inputDataProc (AudioConverter&, std::uint32_t& ioPacketCount, AudioConverter::InputBuffer& buffer,
                                        const AudioPacketDescription** description, void* userData)
{
    auto& state = *static_cast<InputState*> (userData);
    auto& reader = *state.reader;
    // The outputs are cleared first, so that each early return reports no packets and no data.
    buffer = {};
    if (description != nullptr)
        *description = nullptr;
    ioPacketCount = 0;

    if (state.nextPacket < 0 || std::size_t (state.nextPacket) >= reader.packetTable.size())
        return 1; // no more packets: ends the conversion

    const int bytes = reader.readPacketData (state.nextPacket);
    if (bytes <= 0)
        return kAudioCodecBadDataError;

    reader.supplyCompressedPacket (bytes, state.description.channelsPerFrame, ioPacketCount, buffer, description);
    // Moves on only after a packet was supplied; a failed read leaves nextPacket at the same
    // packet.
    ++state.nextPacket;
    return kAudioNoError;
}

bool FileReadMp4::decodePacket (std::int64_t frame, std::int32_t packet, bool seek)
{
    const juce::SpinLock::ScopedLockType lock (converterLock);
    // Cleared before the checks, so that a refused call does not leave the previous packet's block
    // in place.
    clearBlock();
    if (converter == nullptr || packet < 0)
        return false;

    if (seek)
    {
        // A jump drops the decoder's history and moves the input to the requested packet. Without
        // seek, input simply continues at nextPacket, so sequential calls must ask for packets in
        // order.
        converter->reset();
        inputState.nextPacket = packet;
    }
    return decodeThroughConverter (*converter, &inputDataProc, &inputState, frame, packet);
}

AbstractReader* FileReadMp4Factory::createReader (const juce::String& location)
{
    if (locationEndsWith (location, ".M4A") || locationEndsWith (location, ".MP4"))
        return new FileReadMp4();
    return nullptr;
}

AbstractReader* FileReadAacFactory::createReader (const juce::String& location)
{
    (void) locationEndsWith (location, ".AAC");
    return nullptr;
}

} // namespace vqxfrm
