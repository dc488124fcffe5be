/*
 * Plays a streamed track by passing each call on to a JuceAudioReaderWrapper that a successful
 * open creates and close destroys. The wrapper pointer doubles as the open state: while it is
 * null, reads give silence and the queries answer fixed values. The factory at the end decides
 * which locations get such a reader.
 */
#include "SoundCloudReader.h"

#include "Source/streaming/StreamingManager.h"

#include <algorithm>

namespace vqxfrm
{

SoundCloudReader::~SoundCloudReader()
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    wrapper.reset();
}

bool SoundCloudReader::open (const juce::String& location)
{
    auto* bytes = streaming::StreamingManager::getByteSource (streaming::StreamingManager::soundCloudService);
    if (bytes != nullptr)
        bytes->requestTrack (location);

    const std::lock_guard<std::recursive_mutex> guard (lock);
    // Takes the lock a second time on this thread, which is why the mutex is recursive.
    close();
    const auto streamLocation = bytes != nullptr ? bytes->getStreamLocation (location) : juce::String();
    // Three letters after the last dot are compared, so "a.m4a?x=1" yields "m4a" and passes.
    // Without a byte source the text is empty and open fails.
    const auto format = streamLocation.fromLastOccurrenceOf (".", false, false).substring (0, 3);
    if (! format.containsIgnoreCase ("MP3") && ! format.containsIgnoreCase ("MP4") && ! format.containsIgnoreCase ("M4A"))
        return false;
    wrapper = std::make_unique<JuceAudioReaderWrapper>();
    if (! wrapper->open (location))
    {
        // A failed open leaves the reader closed, so later reads are silent.
        wrapper.reset();
        return false;
    }
    return analyze();
}

void SoundCloudReader::close()
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    if (wrapper != nullptr)
        wrapper->close();
    wrapper.reset();
}

void SoundCloudReader::read (std::int64_t start, Float2* destination, std::int32_t count)
{
    if (wrapper != nullptr)
        wrapper->read (start, destination, count);
    else if (destination != nullptr && count > 0)
        std::fill (destination, destination + count, Float2());
}

bool SoundCloudReader::isReadable (std::int64_t start, std::int32_t count)
{
    return wrapper != nullptr && wrapper->isReadable (start, count);
}

std::int32_t SoundCloudReader::getBufferingPercent()
{
    // -1 tells "nothing open" apart from a real 0 percent.
    return wrapper != nullptr ? wrapper->getBufferingPercent() : -1;
}

std::uint32_t SoundCloudReader::getLength()
{
    return wrapper != nullptr ? wrapper->getLength() : 0;
}

std::int32_t SoundCloudReader::getSamplingRate()
{
    return wrapper != nullptr ? wrapper->getSamplingRate() : 0;
}

std::int32_t SoundCloudReader::getFileSamplingRate()
{
    return wrapper != nullptr ? wrapper->getFileSamplingRate() : 0;
}

std::uint16_t SoundCloudReader::getBitsPerSample()
{
    return wrapper != nullptr ? wrapper->getBitsPerSample() : 0;
}

std::int32_t SoundCloudReader::getBitRate()
{
    return wrapper != nullptr ? wrapper->getBitRate() : 0;
}

std::uint16_t SoundCloudReader::getNumChannels()
{
    return wrapper != nullptr ? wrapper->getNumChannels() : 0;
}

void SoundCloudReader::setFileReadCallback (FileReadCallback* callback)
{
    // Without a wrapper the callback is dropped, and open builds a new wrapper, so set it after
    // each open.
    if (wrapper != nullptr)
        wrapper->setFileReadCallback (callback);
}

AbstractReader* SoundCloudReaderFactory::createReader (const juce::String& location)
{
    // Without a registry no location can be claimed, so the answer is null.
    if (streaming::StreamingManager::exists()
        && streaming::StreamingManager::getInstance().isServiceTrack (streaming::StreamingManager::soundCloudService,
                                                                      location))
        return new SoundCloudReader();
    return nullptr;
}

} // namespace vqxfrm
