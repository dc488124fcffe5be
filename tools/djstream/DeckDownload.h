#pragma once

#include "Source/streaming/Facade/YvqStreamingManager.h"
#include "Source/streaming/StreamingProgressInterface.h"

#include "Source/Common/CommandLine/ToolCommandLine.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <functional>

namespace soundcloud
{
class SoundCloudCompressDataManager;
class SoundCloudDownloadManager;
} // namespace soundcloud

namespace djstream
{

// A track fetched for a deck through a streaming service, as the
// application fetches it: the facade says whether the deck must wait for it,
// the service's download manager fetches it into its byte store, and the
// completion message says a deck may start it. This (the message) thread
// follows it; a stream error, a failed fetch's status, or the manager ending
// its work without the track, says it failed.
//
// Threads: made, asked and destroyed on the message thread; the service's
// download threads report to it.
class DeckDownload : juce::MessageListener, streaming::StreamingListener, streaming::StreamingProgressInterface
{
public:
    // The deck a download is asked for, as the first deck of the application.
    static constexpr int kDeck = 0;
    static constexpr int kTimeoutMs = 600000;

    // `key` is the service's track location, which also names the track in
    // `store`; `manager` is the service's download manager.
    DeckDownload (streaming::YvqStreamingManager& facade, int serviceID, const juce::String& key,
                  soundcloud::SoundCloudDownloadManager* manager, soundcloud::SoundCloudCompressDataManager& store);
    ~DeckDownload() override;

    // Pumps messages until `done`, the download failed or the time is up;
    // true when done.
    bool pumpUntil (const std::function<bool()>& done, int timeoutMs = kTimeoutMs);
    bool waitUntilStartable();
    bool waitUntilComplete();
    bool failed() const;

    // The whole track's bytes, written to `output` once every byte is in.
    // The exit code; failures print one line on standard error.
    int fetchTo (const vqxfrm::tools::ToolCommandLine& command, const juce::File& output, juce::int64& written);

    // Plays the track through the player unit on the offline device while it
    // downloads, writing what the device played (the first `seconds`, all
    // of it when 0) as a 16-bit WAV file, replaced only when every block was
    // heard; every block waits until the announced audio covers it.
    int play (const vqxfrm::tools::ToolCommandLine& command, const juce::File& output, double seconds);

private:
    // "the download of KEY failed", with what the last request failed on
    // (HTTP status or transport error) when the service knows it.
    std::string downloadFailed() const;

    void handleMessage (const juce::Message&) override { startable = true; }
    void didStreamError (const juce::String& location) override;
    void errorStatus (int playerNumber, int status) override;

    streaming::YvqStreamingManager& facade;
    const int serviceID;
    const juce::String key;
    soundcloud::SoundCloudDownloadManager* const manager;
    soundcloud::SoundCloudCompressDataManager& store;
    std::atomic<bool> startable { false }, streamError { false };
    // Since when the manager has been seen with no job while the track is
    // incomplete (the message thread's looks only); none while it works.
    mutable std::optional<std::chrono::steady_clock::time_point> idleSince;
};

} // namespace djstream
