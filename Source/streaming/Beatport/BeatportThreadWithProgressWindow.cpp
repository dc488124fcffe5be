#include "BeatportThreadWithProgressWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <mutex>

namespace beatport
{

// What the download and its window share: the progress and message the
// download reports, whether it has ended, and the thread while it exists
// (so that the window's "Cancel" reaches it only then).
struct BeatportThreadWithProgressWindow::Shared
{
    std::atomic<double> progress { 0.0 };
    std::atomic<bool> ended { false };

    void setMessage (const juce::String& text)
    {
        const std::lock_guard<std::mutex> guard (lock);
        message = text;
    }
    juce::String getMessage()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return message;
    }
    void forgetThread()
    {
        const std::lock_guard<std::mutex> guard (lock);
        thread = nullptr;
        ended.store (true);
    }
    // Stops the download soon; never waits for it.
    void cancelThread()
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (thread != nullptr)
            thread->cancelDownload();
    }

    std::mutex lock;
    juce::String message;                                // guarded by lock
    soundcloud::SoundCloudDownloadThread* thread = nullptr; // guarded by lock
};

// The modal window of one download, on the message thread; it deletes itself
// once it has closed (or with the framework at shut-down).
class BeatportThreadWithProgressWindow::Window : private juce::Timer, public juce::DeletedAtShutdown
{
public:
    explicit Window (std::shared_ptr<Shared> s) : shared (std::move (s))
    {
        alert.reset (juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (
            kTitle, {}, kCancel, {}, {}, juce::MessageBoxIconType::NoIcon, 1, nullptr));
        // Only the button cancels (it keeps its shortcut keys).
        alert->setEscapeKeyCancels (false);
        alert->addProgressBarComponent (value);
        value = shared->progress.load();
        alert->setMessage (shared->getMessage());
        startTimer (kPollMs);
        alert->enterModalState (true, nullptr, false);
    }

    ~Window() override
    {
        stopTimer();
        if (alert != nullptr && alert->isCurrentlyModal())
            alert->exitModalState (0);
    }

private:
    void timerCallback() override
    {
        value = shared->progress.load();
        const bool running = ! shared->ended.load();
        if (running && alert->isCurrentlyModal())
        {
            alert->setMessage (shared->getMessage());
            return;
        }
        stopTimer();
        if (alert->isCurrentlyModal())
            alert->exitModalState (1);
        alert->setVisible (false);
        // Closed while the download runs: the user pressed "Cancel".
        if (running)
            shared->cancelThread();
        delete this;
    }

    std::shared_ptr<Shared> shared;
    double value = 0.0; // bound to the window's progress bar
    std::unique_ptr<juce::AlertWindow> alert;
};

BeatportThreadWithProgressWindow::BeatportThreadWithProgressWindow (const juce::String& key, int number,
                                                                    const juce::String& namePrefix)
    : SoundCloudDownloadThread (key, number, namePrefix), shared (std::make_shared<Shared>())
{
    shared->thread = this;
}

BeatportThreadWithProgressWindow::~BeatportThreadWithProgressWindow()
{
    // The window can no longer reach this thread; it closes at its next poll.
    shared->forgetThread();
}

void BeatportThreadWithProgressWindow::run()
{
    SoundCloudDownloadThread::run();
    shared->ended.store (true);
}

void BeatportThreadWithProgressWindow::startDownload()
{
    SoundCloudDownloadThread::startDownload();
    juce::MessageManager::callAsync ([s = shared] {
        if (! s->ended.load())
            new Window (s);
    });
}

void BeatportThreadWithProgressWindow::setStatusMessage (const juce::String& text)
{
    shared->setMessage (text);
}

void BeatportThreadWithProgressWindow::setProgress (double progress)
{
    shared->progress.store (progress);
}

} // namespace beatport
