#pragma once

#include "../IIndividualReaderFactory.h"
#include "AbstractFileReadDec.h"
#include "Mp4AtomWalker.h"

#include "Source/Platform/AudioCodec/AudioConverter.h"

#include <memory>
#include <vector>

namespace vqxfrm
{

// Reader of AAC audio in MP4 files. open walks the atoms, parses the 'esds'
// descriptor for the AudioSpecificConfig and the average bit rate, decides
// the output rate (doubling the declared rate of 24 kHz or less unless the
// configuration signals that spectral band replication is absent), builds
// the packet table from the sample tables, then from the track runs of a
// fragmented file (an "mvex" in "moov", then "moof"/"mdat" pairs, mapped up
// to the first fragment not wholly there), and sets up the platform
// converter, which decodes one packet at a time to 16-bit PCM, priming
// included.
//
// The converter is fed from this reader's own table and stream. The file's
// format as the platform's audio file reports it comes from the
// AudioSpecificConfig and from decoding the first packet, which tells the
// real rate: when that is half the doubled rate (no SBR in the stream) the
// rate, the length and the table are halved back.
//
// Refusals print one line to standard output: "Atom取得失敗",
// "デコーダ設定取得失敗", "フォーマット未サポート", "フレームマップ取得失敗",
// "フォーマット取得失敗", "デコーダ作成失敗", "デコーダ設定失敗". open never
// throws: a refused file is a false result.
//
// Threads: one thread at a time reads; the converter lock keeps decoding and
// the converter's release apart.
class FileReadMp4 : public AbstractFileReadDec
{
public:
    FileReadMp4();
    ~FileReadMp4() override;

    bool open (const juce::String& location) override;
    void close() override;
    bool analyze() override { return true; }
    std::int32_t getFileSamplingRate() override { return declaredSamplingRate; }

    bool initDecoder (bool priming) override;
    void releaseDecoder() override;
    bool decodePacket (std::int64_t frame, std::int32_t packet, bool seek) override;

    // Whether an AudioSpecificConfig keeps the rate as declared (explicit
    // signalling of absent SBR, or AAC object types that never double) for a
    // declared rate of 24 kHz or less. Exposed for tests.
    static bool configurationDoublesRate (const std::vector<std::uint8_t>& audioSpecificConfig);

    // The length the whole file will have when it is `totalBytes` long and
    // only some of its bytes are there: the length found, when the sample
    // tables list every packet; for a fragmented file the packets mapped so
    // far plus as many more as the bytes after them (up to a closing "mfra"
    // index) hold at the mapped fragments' rate (whole packets, rounded
    // down).
    std::int64_t expectedLength (std::int64_t totalBytes) const;

protected:
    // Opens the MP4 bytes of `source` (any stream that reads its file, such
    // as a download still arriving) as the track of `location`.
    bool openFromStream (const juce::String& location, std::unique_ptr<juce::InputStream> source);

    // The media time scale of the track ("mdhd"), units per second; 0 when
    // the file gives none.
    std::uint32_t getMediaTimeScale() const noexcept { return mediaTimeScale; }

private:
    static constexpr int kCompressedPacketBytes = 2048;
    // Largest frame count a packet may claim (HE-AAC doubles 1024 to 2048).
    static constexpr std::uint32_t kMaxPacketFrames = 8192;

    struct InputState
    {
        FileReadMp4* reader = nullptr;
        std::int32_t nextPacket = 0;
        platform::AudioStreamDescription description;
    };

    bool openContainer();
    bool parseEsds (const AtomRecord& esds);
    void buildFrameMap (bool doubled);
    // The packets the sample tables list; false when the tables are broken
    // or the file holds fewer than they list (nothing may follow them then).
    bool mapSampleTables (bool doubled);
    // Appends the packets of the track's fragments (moof/traf/trun), in file
    // order, up to the first fragment that is not whole.
    void mapFragments (bool doubled);

    // The file's stream description, magic cookie and priming information,
    // as the platform's audio file reports them.
    bool getFileDataFormat (platform::AudioStreamDescription& description);
    bool fileHasPacketTableInfo() const noexcept { return true; }

    // Reads the bytes of table packet `index` into the compressed-packet
    // buffer; the count, or 0 when it cannot be read or does not fit.
    int readPacketData (std::int32_t index);

    static platform::AudioStatus inputDataProc (platform::AudioConverter&, std::uint32_t& ioPacketCount,
                                                platform::AudioConverter::InputBuffer& buffer,
                                                const platform::AudioPacketDescription** description,
                                                void* userData);

    std::int32_t declaredSamplingRate = 0; // before any SBR doubling
    std::uint32_t mediaTimeScale = 0;
    juce::SpinLock converterLock;
    std::unique_ptr<platform::AudioConverter> converter;
    InputState inputState;
    bool audioFileOpen = false;
    bool fragmented = false; // packets were mapped from fragments
    std::int64_t closingIndexBytes = 0; // the "mfra" box that ends a fragmented file
    Mp4AtomWalker atoms { Mp4AtomWalker::Variant::aac };
    std::vector<std::uint8_t> audioSpecificConfig;
};

// Accepts locations ending in ".M4A" or ".MP4", case ignored.
class FileReadMp4Factory : public IIndividualReaderFactory
{
public:
    AbstractReader* createReader (const juce::String& location) override;
};

// Tests the suffix ".AAC" and accepts no location either way: raw AAC
// streams are left to the framework fallback reader.
class FileReadAacFactory : public IIndividualReaderFactory
{
public:
    AbstractReader* createReader (const juce::String& location) override;
};

} // namespace vqxfrm
