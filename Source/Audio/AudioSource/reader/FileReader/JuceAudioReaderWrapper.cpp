#include "JuceAudioReaderWrapper.h"

#include "PlatformDecoderAudioFormat.h"

#include "Source/streaming/StreamingManager.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"

#include <algorithm>
#include <limits>
#include <mutex>

namespace vqxfrm
{

namespace
{

// One per process; its formats are registered once, in the order the
// extension look-up relies on (the first format listing an extension wins).
class DefaultFormatManager : public juce::AudioFormatManager, public juce::DeletedAtShutdown
{
public:
    DefaultFormatManager()
    {
        registerFormat (new juce::WavAudioFormat(), true);
        registerFormat (new juce::AiffAudioFormat(), false);
        registerFormat (new juce::OggVorbisAudioFormat(), false);
        registerFormat (new PlatformDecoderAudioFormat(), false);
    }

    ~DefaultFormatManager() override
    {
        const std::lock_guard<std::mutex> lock (creationLock);
        if (instance == this)
            instance = nullptr;
    }

    static std::mutex creationLock;
    static DefaultFormatManager* instance; // guarded by creationLock
};

std::mutex DefaultFormatManager::creationLock;
DefaultFormatManager* DefaultFormatManager::instance = nullptr;

juce::String extensionOf (const juce::String& location)
{
    return location.fromLastOccurrenceOf (".", false, false);
}

juce::AudioFormat* formatForExtension (juce::AudioFormatManager& manager, const juce::String& extension)
{
    const auto dotted = "." + extension;
    for (int i = 0; i < manager.getNumKnownFormats(); ++i)
        if (auto* format = manager.getKnownFormat (i); format->getFileExtensions().contains (dotted, true))
            return format;
    return nullptr;
}

bool isSoundCloudTrack (const juce::String& location)
{
    return streaming::StreamingManager::exists()
        && streaming::StreamingManager::getInstance().isServiceTrack (streaming::StreamingManager::soundCloudService, location);
}

streaming::StreamingService* soundCloudService()
{
    if (! streaming::StreamingManager::exists())
        return nullptr;
    return streaming::StreamingManager::getInstance().getService (streaming::StreamingManager::soundCloudService);
}

// The first three characters after the last "." of a stream URL.
juce::String streamExtension (const juce::String& url)
{
    return extensionOf (url).substring (0, 3);
}

// The format that reads a stream whose URL has `extension`: the one listing
// it, or for MPEG-4 audio (which no format lists, local files being the
// native readers') the platform decoder's.
juce::AudioFormat* formatForStream (juce::AudioFormatManager& manager, const juce::String& extension)
{
    if (! extension.equalsIgnoreCase ("mp4") && ! extension.equalsIgnoreCase ("m4a"))
        return formatForExtension (manager, extension);
    for (int i = 0; i < manager.getNumKnownFormats(); ++i)
        if (auto* format = dynamic_cast<PlatformDecoderAudioFormat*> (manager.getKnownFormat (i)))
            return format;
    return nullptr;
}

} // namespace

juce::AudioFormatManager& JuceAudioReaderWrapper::getFormatManager()
{
    const std::lock_guard<std::mutex> lock (DefaultFormatManager::creationLock);
    if (DefaultFormatManager::instance == nullptr)
        DefaultFormatManager::instance = new DefaultFormatManager();
    return *DefaultFormatManager::instance;
}

bool JuceAudioReaderWrapper::knowsExtension (const juce::String& extension)
{
    return formatForExtension (getFormatManager(), extension) != nullptr;
}

JuceAudioReaderWrapper::JuceAudioReaderWrapper() : formatManager (&getFormatManager()) {}

JuceAudioReaderWrapper::~JuceAudioReaderWrapper()
{
    JuceAudioReaderWrapper::close();
}

juce::String JuceAudioReaderWrapper::getPath() const
{
    return *path.load();
}

bool JuceAudioReaderWrapper::open (const juce::String& location)
{
    path.store (std::make_shared<const juce::String> (location));

    if (isSoundCloudTrack (location))
    {
        bytes = streaming::StreamingManager::getByteSource (streaming::StreamingManager::soundCloudService);
        if (bytes != nullptr)
            bytes->requestTrack (location);
        // Heard until close, whether the stream opens or not.
        listened = soundCloudService();
        if (listened != nullptr)
            listened->addListener (this);
        const auto streamLocation = bytes != nullptr ? bytes->getStreamLocation (location) : juce::String();
        streamedFormat = bytes != nullptr ? formatForStream (*formatManager, streamExtension (streamLocation)) : nullptr;
        streamed = streamedFormat != nullptr;
        const std::lock_guard<std::mutex> guard (decoderLock);
        if (! streamed || ! openStreamed())
            return false;
        readBuffer.setSize (2, kReadBlockFrames);
        return true;
    }

    auto* format = formatForExtension (*formatManager, extensionOf (location));
    if (format == nullptr)
        return false;

    std::unique_ptr<juce::InputStream> input;
    if (juce::File::isAbsolutePath (location))
        input = juce::File (location).createInputStream();
    if (input == nullptr)
        return false; // "can't create InputStream for " + location

    // The format deletes the stream when it cannot read it.
    formatReader.reset (format->createReaderFor (input.release(), true));
    if (formatReader == nullptr)
        return false; // "can't create AudioFormatReader for " + location

    publishFormat();
    readBuffer.setSize (2, kReadBlockFrames);
    return true;
}

bool JuceAudioReaderWrapper::openStreamed()
{
    const auto key = getPath();
    auto& cache = *bytes;
    // Read before the stream is made, so the decoder covers at least this.
    const bool complete = cache.isComplete (key);
    const auto announced = cache.getPublishedSamples (key);
    auto stream = cache.createReadStream (key, 0); // the scan stops where the bytes end
    if (stream == nullptr)
        return false;
    auto* input = stream.get();
    std::unique_ptr<juce::AudioFormatReader> reader (streamedFormat->createReaderFor (stream.release(), true));
    if (reader == nullptr)
        return false;
    input->setReadWaitMs (kStreamReadWaitMs);
    formatReader = std::move (reader);
    publishFormat();
    // A track still arriving has its whole length from the start, so that
    // a deck plays on through audio whose bytes are late (silent until they
    // come) instead of ending where the received bytes end.
    if (! complete)
        lengthInSamples.store (std::max<std::int64_t> (formatReader->lengthInSamples,
                                                       PlatformDecoderAudioFormat::wholeStreamLength (*formatReader)),
                               std::memory_order_relaxed);
    coveredSamples.store (announced, std::memory_order_relaxed);
    coversAll.store (complete, std::memory_order_relaxed);
    return true;
}

void JuceAudioReaderWrapper::publishFormat() noexcept
{
    const bool open = formatReader != nullptr;
    lengthInSamples.store (open ? formatReader->lengthInSamples : 0, std::memory_order_relaxed);
    sampleRate.store (open ? formatReader->sampleRate : 0.0, std::memory_order_relaxed);
    bitsPerSample.store (open ? formatReader->bitsPerSample : 0u, std::memory_order_relaxed);
    numChannels.store (open ? formatReader->numChannels : 0u, std::memory_order_relaxed);
}

void JuceAudioReaderWrapper::followDownload()
{
    if (coversAll.load (std::memory_order_relaxed))
        return;
    auto& cache = *bytes;
    const auto key = getPath();
    if (cache.isComplete (key) || cache.getPublishedSamples (key) > coveredSamples.load (std::memory_order_relaxed))
        openStreamed();
}

void JuceAudioReaderWrapper::didStreamError (const juce::String& location)
{
    if (location == getPath())
        streamError.store (true, std::memory_order_relaxed);
}

void JuceAudioReaderWrapper::close()
{
    // Only while the registry still holds that service.
    if (listened != nullptr && listened == soundCloudService())
        listened->removeListener (this);
    listened = nullptr;
    const std::lock_guard<std::mutex> guard (decoderLock);
    streamed = false;
    streamError.store (false, std::memory_order_relaxed);
    streamedFormat = nullptr;
    bytes = nullptr;
    coveredSamples.store (0, std::memory_order_relaxed);
    coversAll.store (false, std::memory_order_relaxed);
    path.store (std::make_shared<const juce::String>());
    formatReader.reset();
    publishFormat();
}

void JuceAudioReaderWrapper::read (std::int64_t start, Float2* destination, std::int32_t count)
{
    if (destination == nullptr || count <= 0)
        return;

    const std::lock_guard<std::mutex> guard (decoderLock);
    if (streamed && ! streamError.load (std::memory_order_relaxed))
        followDownload();
    if (streamError.load (std::memory_order_relaxed) || formatReader == nullptr)
    {
        std::fill (destination, destination + count, Float2());
        return;
    }

    while (count > 0)
    {
        const int n = std::min<std::int32_t> (count, kReadBlockFrames);
        formatReader->read (&readBuffer, 0, n, start, true, true);
        const float* left = readBuffer.getReadPointer (0);
        const float* right = readBuffer.getReadPointer (1);
        for (int i = 0; i < n; ++i)
            destination[i] = Float2 (left[i], right[i]);
        destination += n;
        start += n;
        count -= n;
    }
}

bool JuceAudioReaderWrapper::isReadable (std::int64_t start, std::int32_t count)
{
    if (streamError.load (std::memory_order_relaxed))
        return false;
    if (! streamed)
        return ! isSoundCloudTrack (getPath()); // a local file is always there

    const auto end = juce::uint64 (start + std::max<std::int32_t> (0, count));
    if (start < 0)
        return false;

    // The audio thread never opens a decoder nor asks the cache: it answers
    // from what the last opening covered.
    if (SystemThreadIdentifier::isAudioThread())
        return coversAll.load (std::memory_order_relaxed) || end <= coveredSamples.load (std::memory_order_relaxed);

    // Takes in what has arrived when the decoder is free, so the audio
    // thread's answer follows too. Whatever the decoder covers now, a read
    // first takes in all the announced audio, so the cache's announcement
    // answers: samples, not bytes, the range must lie in it.
    if (std::unique_lock<std::mutex> guard (decoderLock, std::try_to_lock); guard.owns_lock())
        followDownload();
    if (coversAll.load (std::memory_order_relaxed))
        return true;
    auto& cache = *bytes;
    const auto key = getPath();
    return cache.isComplete (key) || end <= cache.getPublishedSamples (key);
}

std::uint32_t JuceAudioReaderWrapper::getLength()
{
    if (streamError.load (std::memory_order_relaxed))
        return 0;
    const auto length = lengthInSamples.load (std::memory_order_relaxed);
    if (length < 0 || length > std::numeric_limits<std::int32_t>::max())
    {
        VQX_CHECK_FAILED ("getLength");
        return 0;
    }
    return std::uint32_t (length);
}

std::int32_t JuceAudioReaderWrapper::getSamplingRate()
{
    if (streamError.load (std::memory_order_relaxed))
        return 0;
    return std::int32_t (sampleRate.load (std::memory_order_relaxed));
}

std::uint16_t JuceAudioReaderWrapper::getBitsPerSample()
{
    if (streamError.load (std::memory_order_relaxed))
        return 0;
    return std::uint16_t (bitsPerSample.load (std::memory_order_relaxed));
}

std::uint16_t JuceAudioReaderWrapper::getNumChannels()
{
    if (streamError.load (std::memory_order_relaxed))
        return 0;
    return std::uint16_t (numChannels.load (std::memory_order_relaxed));
}

std::int32_t JuceAudioReaderWrapper::getBitRate()
{
    if (streamError.load (std::memory_order_relaxed))
        return 0;
    return std::int32_t (sampleRate.load (std::memory_order_relaxed)
                         * double (bitsPerSample.load (std::memory_order_relaxed) * numChannels.load (std::memory_order_relaxed)));
}

AbstractReader* JuceAudioReaderFactory::createReader (const juce::String& location)
{
    if (isSoundCloudTrack (location) || JuceAudioReaderWrapper::knowsExtension (extensionOf (location)))
        return new JuceAudioReaderWrapper();
    return nullptr;
}

} // namespace vqxfrm
