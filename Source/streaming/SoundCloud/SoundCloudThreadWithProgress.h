#pragma once

#include "SoundCloudDownloadThread.h"

#include "Source/streaming/StreamingProgressInterface.h"

#include <mutex>

namespace soundcloud
{

// A deck's download: reports its progress to the deck side's progress sink,
// which it holds by weak reference until it is stopped, cancelled or
// destroyed (detached). Construction sends the progress 0.0, and shows the
// progress when made on the message thread; detaching hides it, at once on
// the message thread, from any other thread through the message thread.
//
// Threads: progress comes from the connection worker, the status message
// from the download thread, detaching from the manager or message thread; the
// lock serialises them.
class SoundCloudThreadWithProgress : public SoundCloudDownloadThread
{
public:
    SoundCloudThreadWithProgress (const juce::String& trackKey, int requestNumber,
                                  streaming::StreamingProgressInterface* sink,
                                  const juce::String& namePrefix = "SoundCloudDownloadThread:");
    ~SoundCloudThreadWithProgress() override;

    void stopDownload() override;
    void cancelDownload() override;

    // Progress of the same track fetched by another request.
    void setProgress (double progress) override;
    void setStatusMessage (const juce::String& text) override;
    void setError (int code) override;

private:
    void detach();

    std::recursive_mutex lock;
    juce::WeakReference<streaming::StreamingProgressInterface> sink;
};

} // namespace soundcloud
