#pragma once

#include "../IIndividualReaderFactory.h"
#include "AbstractFileReadDec.h"
#include "Mp4AtomWalker.h"

#include "Source/Platform/AudioCodec/AudioConverter.h"

#include <memory>
#include <vector>

namespace vqxfrm
{

// Reader of Apple Lossless audio in MP4 files (16 or 24 bits, one or two
// channels). analyze finds the 'alac' sample entry and the sample tables with
// the atom walker, takes the 24-byte ALAC specific configuration from the end
// of the sample entry and builds the packet table; packets are decoded by the
// platform codec layer's ALAC decoder into packed little-endian samples.
// Packets are addressed by division (every packet but the last holds the same
// number of frames) and a jump pre-rolls ten packets.
//
// analyze reports a refusal by its result only; the file reader base prints
// its analyze line.
//
// Threads: one thread at a time reads; no lock.
class FileReadAlac : public AbstractFileReadDec
{
public:
    FileReadAlac();
    ~FileReadAlac() override;

    bool analyze() override;
    bool initDecoder (bool priming) override;
    void releaseDecoder() override;
    bool decodePacket (std::int64_t frame, std::int32_t packet, bool seek) override;
    std::int32_t getPrerollPackets() override { return 10; }

protected:
    std::int32_t findTargetPacket (std::int64_t frame) const override;

private:
    static constexpr int kConfigBytes = 24;
    static constexpr std::int32_t kMaxFrameLength = 65534;

    // Largest compressed packet: frames × channels × bytes per sample + 8.
    std::int64_t packetBudget() const noexcept;

    std::unique_ptr<platform::AudioConverter> decoder;
    Mp4AtomWalker atoms { Mp4AtomWalker::Variant::appleLossless };
    std::vector<std::uint8_t> cookie; // the ALAC specific configuration; empty when absent
};

// Accepts locations ending in ".M4A" or ".MP4", case ignored.
class FileReadAlacFactory : public IIndividualReaderFactory
{
public:
    AbstractReader* createReader (const juce::String& location) override;
};

} // namespace vqxfrm
