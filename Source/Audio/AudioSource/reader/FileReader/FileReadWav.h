#pragma once

#include "../IIndividualReaderFactory.h"
#include "PcmFileReader.h"

namespace vqxfrm
{

// Reader of RIFF WAVE files with 16- or 24-bit integer PCM in one or two
// channels. Other WAV kinds (float, extensible, 8- and 32-bit, RF64) are
// refused, so the factory offers them to its later readers.
class FileReadWav : public PcmFileReader
{
public:
    bool analyze() override;
};

// Accepts locations ending in ".WAV", case ignored.
class FileReadWavFactory : public IIndividualReaderFactory
{
public:
    AbstractReader* createReader (const juce::String& location) override;
};

} // namespace vqxfrm
