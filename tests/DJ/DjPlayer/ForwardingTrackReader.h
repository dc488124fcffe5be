#pragma once

#include "Source/Audio/AudioSource/reader/AbstractReader.h"
#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>

namespace decktest
{

// A track reader over the file its location names without `suffix`: it
// opens that file with the process-wide reader factory and passes every call
// on to it. Test readers that change how reads behave (held, slowed) derive
// from it and override read().
class ForwardingTrackReader : public vqxfrm::AbstractReader
{
public:
    explicit ForwardingTrackReader (const char* locationSuffix) : suffix (locationSuffix) {}

    bool open (const juce::String& location) override
    {
        inner = vqxfrm::AudioReaderFactory::getInstance().createReaderFor (
            location.dropLastCharacters (static_cast<int> (std::strlen (suffix))));
        return inner.get() != nullptr;
    }
    void close() override
    {
        if (inner.get() != nullptr)
            inner->close();
    }
    void read (std::int64_t firstFrame, vqxfrm::Float2* destination, std::int32_t frameCount) override
    {
        inner->read (firstFrame, destination, frameCount);
    }
    bool isReadable (std::int64_t firstFrame, std::int32_t frameCount) override { return inner->isReadable (firstFrame, frameCount); }
    std::int32_t getBufferingPercent() override { return inner->getBufferingPercent(); }
    bool analyze() override { return inner->analyze(); }
    std::uint32_t getLength() override { return inner->getLength(); }
    std::int32_t getSamplingRate() override { return inner->getSamplingRate(); }
    std::int32_t getFileSamplingRate() override { return inner->getFileSamplingRate(); }
    std::uint16_t getBitsPerSample() override { return inner->getBitsPerSample(); }
    std::int32_t getBitRate() override { return inner->getBitRate(); }
    std::uint16_t getNumChannels() override { return inner->getNumChannels(); }
    void setFileReadCallback (vqxfrm::FileReadCallback* callback) override { inner->setFileReadCallback (callback); }

private:
    const char* suffix;
    vqxfrm::AbstractReaderPtr inner;
};

} // namespace decktest
