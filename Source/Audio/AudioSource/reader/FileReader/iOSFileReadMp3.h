#pragma once

#include "../IIndividualReaderFactory.h"
#include "AbstractFileReadDec.h"
#include "MpegFrameScanner.h"

#include "Source/Platform/AudioCodec/AudioConverter.h"

#include <memory>
#include <vector>

// Reader of MPEG audio files (layers I to III, MPEG-1 and MPEG-2). analyze
// scans the whole file once with MpegFrameScanner, which fixes the reader's
// timeline: a silent lead-in of half a frame (one and a half frames when a
// "Xing" or "Info" tag is found at the probe offset) and then one packet per
// MPEG frame. Frames are decoded one at a time by the platform converter to
// 16-bit PCM; lead-in packets are silence without decoding.
//
// The converter is fed from this reader's own table and stream: platform
// packet n is the table entry n + (number of lead-in entries).
//
// Refusals print one line to standard output: "フレームマップ取得失敗" (no
// frame found), "フォーマット取得失敗", "フォーマット未サポート",
// "デコーダ作成失敗"; the file reader base then prints its analyze line.
//
// Threads: one thread at a time reads; the converter's input callback runs
// on that thread inside decodePacket.
class iOSFileReadMp3 : public vqxfrm::AbstractFileReadDec
{
public:
    iOSFileReadMp3();
    ~iOSFileReadMp3() override;

    bool analyze() override;
    bool initDecoder (bool priming) override;
    void releaseDecoder() override;
    bool decodePacket (std::int64_t frame, std::int32_t packet, bool seek) override;

    // The length (frames on the reader's timeline) the file will have once
    // all `totalBytes` of it are there, judged from what analyze found in
    // the bytes present so far (a file still arriving): the frame count its
    // "Xing"/"Info" or "VBRI" tag declares, or without one the whole frames
    // that the bytes after the last listed frame (up to a closing ID3v1 tag,
    // read from the stream when there) hold: exactly at a constant bit
    // rate, at the listed frames' average size rounded down otherwise.
    // Never below the length found; that length when nothing was listed.
    std::int64_t expectedLength (std::int64_t totalBytes);

private:
    static constexpr int kCompressedPacketBytes = 8192;
    // The decoded block's size as 16-bit samples: 1152 frames of two channels.
    static constexpr int kDecodedBlockBytes = 4608;

    struct InputState
    {
        iOSFileReadMp3* reader = nullptr;
        std::int32_t nextPacket = 0; // platform packet to supply next
        platform::AudioStreamDescription description;
    };

    static platform::AudioStatus inputDataProc (platform::AudioConverter&, std::uint32_t& ioPacketCount,
                                                platform::AudioConverter::InputBuffer& buffer,
                                                const platform::AudioPacketDescription** description,
                                                void* userData);

    // The stream description the file's first frame gives, as the platform's
    // audio file reports it.
    bool getFileDataFormat (platform::AudioStreamDescription& description) const;

    std::unique_ptr<platform::AudioConverter> converter;
    InputState inputState;
    std::int32_t leadInFrames = 0;
    std::int32_t leadInEntries = 0; // table entries before the first frame's own
    vqxfrm::MpegStreamInfo streamInfo;
};

namespace vqxfrm
{

// Accepts locations ending in ".MP3", case ignored.
class FileReadMp3Factory : public IIndividualReaderFactory
{
public:
    AbstractReader* createReader (const juce::String& location) override;
};

} // namespace vqxfrm
