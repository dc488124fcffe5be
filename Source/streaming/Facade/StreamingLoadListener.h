#pragma once

#include "Source/streaming/StreamingProgressInterface.h"

#include <juce_events/juce_events.h>

#include <functional>

namespace streaming
{

class YvqStreamingManager;

// The deck side's receiver for a streamed track being fetched: the progress
// of the download and, once the deck can load it, the message that loads it
// into its deck, both handed on to the shared streaming facade (none once
// the facade is released). One process-wide object, made on the first fetch
// and deleted at shut-down.
//
// Threads: handleMessage on the message thread; the progress operations on
// the download threads (they hand on to the message thread); getInstance
// from any thread.
class StreamingLoadListener : public juce::MessageListener,
                              public StreamingProgressInterface,
                              public juce::DeletedAtShutdown
{
public:
    static StreamingLoadListener* getInstance();
    ~StreamingLoadListener() override;

    // A StreamingInfoMessage of code 11 loads its song; anything else is
    // ignored.
    void handleMessage (const juce::Message& message) override;

    void showProgress (int playerNumber) override;
    void hideProgress (int playerNumber) override;
    void progressValue (int playerNumber, double progress) override;
    void progressMessage (int playerNumber, const juce::String& message) override;
    void errorStatus (int playerNumber, int status) override;

private:
    StreamingLoadListener() = default;
    // Runs `call` with the shared facade on the main thread (at once when
    // already there); nothing once the facade is released.
    void relay (std::function<void (YvqStreamingManager&)> call);
};

} // namespace streaming
