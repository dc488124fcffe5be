#pragma once

#include "StreamingProgressInterface.h"

#include <juce_events/juce_events.h>

namespace streaming
{

// The deck side's receiver for a streamed track being fetched: the progress
// of the download and, once the file is there, the message that loads it
// into its deck, both handed on to the streaming manager. One process-wide
// object, made on the first fetch and deleted at shut-down.
//
// Threads: handleMessage on the message thread; the progress operations on
// the download threads (they only hand on); getInstance from any thread.
class StreamingLoadListener : public juce::MessageListener,
                              public StreamingProgressInterface,
                              public juce::DeletedAtShutdown
{
public:
    static StreamingLoadListener* getInstance();
    ~StreamingLoadListener() override;

    // A StreamingInfoMessage of type 11 loads its file; anything else is
    // ignored.
    void handleMessage (const juce::Message& message) override;

    void showProgress (int playerNumber) override;
    void hideProgress (int playerNumber) override;
    void progressValue (int playerNumber, double progress) override;
    void progressMessage (int playerNumber, const juce::String& message) override;
    void errorStatus (int playerNumber, int status) override;

private:
    StreamingLoadListener() = default;
};

} // namespace streaming
