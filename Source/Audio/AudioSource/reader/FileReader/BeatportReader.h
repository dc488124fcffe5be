#pragma once

#include "../IIndividualReaderFactory.h"
#include "FileReadMp4.h"

#include "Source/streaming/StreamedBytes.h"

#include <atomic>
#include <memory>
#include <vector>

namespace vqxfrm
{

// The reader of Beatport tracks ("/v4/catalog/tracks/" + id + "/"), which
// decks play while they download, from the byte store the streaming registry
// holds for the Beatport service. open asks the download manager for the
// track (a deck's thread waits until the track's sample table is in the
// byte store, an analysis thread until the whole track is; both within the
// manager's bound, the message thread not at all), then decodes the AAC in
// MP4 of the store's bytes with the MP4 reader, which reads them through the
// store's stream: a read of bytes not yet in waits within the read bound and
// then gives silence, recorded as unreadable frames.
//
// While the download manager has no signed-in user, reads give silence.
//
// isReadable answers from the playable media time the download last
// published (converted with the track's time scale), without a lock. A jump
// restarts decoding up to 2,560 frames before its target and drops them.
//
// Threads: open, close and read on the reader's owner thread; isReadable and
// the getters on any thread once open has returned; the store's listener
// calls on the download's threads.
class BeatportReader : public FileReadMp4
{
public:
    static constexpr int kPrerollFrames = 2560;
    static constexpr int kDecodeChunkFrames = 512;
    // How long a decode waits for bytes that have not arrived, ms.
    static constexpr int kDefaultReadWaitMs = 2000;

    BeatportReader();
    ~BeatportReader() override;

    bool open (const juce::String& location) override;
    void close() override;
    void read (std::int64_t start, Float2* destination, std::int32_t count) override;
    bool isReadable (std::int64_t start, std::int32_t count) override;
    std::int32_t getBufferingPercent() override { return -1; }

    static void setReadWaitMs (int ms) noexcept { readWaitMs.store (ms, std::memory_order_relaxed); }

private:
    // Mirrors the download's progress for isReadable.
    class Progress : public streaming::StreamedBytes::Listener
    {
    public:
        explicit Progress (streaming::StreamedBytes& store) : bytes (store) {}
        void dataUpdated (const juce::String& key) override;
        void downloadFinished (const juce::String& key, bool ok) override;
        void refresh (const juce::String& key);

        // Relaxed: each is a value of its own, polled by isReadable.
        std::atomic<juce::uint64> playableTime { 0 };
        std::atomic<bool> failed { false };

    private:
        streaming::StreamedBytes& bytes;
    };

    // The store of the open track; null while closed.
    streaming::StreamedBytes* bytes = nullptr;
    std::unique_ptr<Progress> progress;
    juce::String trackPath;
    std::int64_t currentFrame = -1;
    std::vector<Float2> scratch;

    static std::atomic<int> readWaitMs;
};

// Accepts the locations the streaming registry's Beatport service claims.
class BeatportReaderFactory : public IIndividualReaderFactory
{
public:
    AbstractReader* createReader (const juce::String& location) override;
};

} // namespace vqxfrm
