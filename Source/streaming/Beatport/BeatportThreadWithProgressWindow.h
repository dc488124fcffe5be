#pragma once

#include "Source/streaming/SoundCloud/SoundCloudDownloadThread.h"

#include <memory>

namespace beatport
{

// A deck's Beatport download whose progress sink is gone: while it runs, a
// modal alert window ("Loading a Beatport track.", a progress bar and a
// "Cancel" button) shows its progress and status message. The window lives
// on the message thread, apart from the thread object (which the download
// manager deletes on its own thread): it polls the download every 100 ms,
// closes itself when the download has ended, and when the user presses
// "Cancel" it cancels the download (without waiting for it) and closes.
//
// Threads: startDownload on the manager's thread (the window is made on the
// message thread); progress and status from the download's threads; the
// window on the message thread only.
class BeatportThreadWithProgressWindow : public soundcloud::SoundCloudDownloadThread
{
public:
    static constexpr const char* kTitle = "Loading a Beatport track.";
    static constexpr const char* kCancel = "Cancel";
    static constexpr int kPollMs = 100;

    BeatportThreadWithProgressWindow (const juce::String& trackKey, int requestNumber, const juce::String& namePrefix);
    ~BeatportThreadWithProgressWindow() override;

    void run() override;
    void startDownload() override;
    void setStatusMessage (const juce::String& text) override;

protected:
    void setProgress (double progress) override;

private:
    struct Shared;
    class Window;

    std::shared_ptr<Shared> shared;
};

} // namespace beatport
