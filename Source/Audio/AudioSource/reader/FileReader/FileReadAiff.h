#pragma once

#include "../IIndividualReaderFactory.h"
#include "PcmFileReader.h"

namespace vqxfrm
{

// Reader of AIFF and AIFF-C files with 16- or 24-bit integer PCM in one or
// two channels: big-endian samples, or little-endian for the AIFF-C
// compression type "sowt".
class FileReadAiff : public PcmFileReader
{
public:
    FileReadAiff() { bigEndianSamples = true; }

    bool analyze() override;

    // The 80-bit big-endian IEEE 754 extended value of the COMM rate field.
    static double extendedToDouble (const std::uint8_t* bytes) noexcept;
};

// Accepts locations ending in ".AIF" or ".AIFF", case ignored.
class FileReadAiffFactory : public IIndividualReaderFactory
{
public:
    AbstractReader* createReader (const juce::String& location) override;
};

} // namespace vqxfrm
