#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace streaming
{

// The bytes of a service's streamed tracks as the readers see them, one
// entry per track location: a service's byte store implements it and the
// registry hands it out by service (StreamingManager::getByteSource), so
// that the readers reach the bytes without knowing the service's cache.
//
// Threads: as the implementing store's (every call on any thread but the
// audio thread, except isServing, which any thread may call).
class StreamedBytes
{
public:
    // Told when a track's bytes grow or its download ends.
    class Listener
    {
    public:
        virtual ~Listener() { masterReference.clear(); }
        virtual void downloadFinished (const juce::String& /*key*/, bool /*ok*/) {}
        virtual void dataUpdated (const juce::String& /*key*/) {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    // Reads one track's bytes, waiting a bounded time for bytes on their way.
    class InputStream : public juce::InputStream
    {
    public:
        // How long a read waits for bytes that have not arrived (0: it
        // returns what is there at once).
        virtual void setReadWaitMs (int ms) noexcept = 0;
    };

    virtual ~StreamedBytes() = default;

    // Asks for a track's bytes and waits, within the download side's bound,
    // until a reader may open it; returns at once when nothing downloads.
    virtual void requestTrack (const juce::String& key) = 0;
    virtual bool isComplete (const juce::String& key) = 0;
    // Samples (or media time) the readers may decode now.
    virtual juce::uint64 getPublishedSamples (const juce::String& key) const = 0;
    // The URL the track's bytes came from; empty without an entry.
    virtual juce::String getStreamLocation (const juce::String& key) const = 0;
    // A stream over the track's bytes; null when there are none or the
    // download failed.
    virtual std::unique_ptr<InputStream> createReadStream (const juce::String& key, int readWaitMs) = 0;
    virtual void addListener (const juce::String& key, Listener* listener) = 0;
    virtual void removeListener (const juce::String& key, Listener* listener) = 0;
    // Whether the service lets its tracks play now (readers give silence
    // while not). Without a lock, on any thread.
    virtual bool isServing() const noexcept { return true; }
};

} // namespace streaming
