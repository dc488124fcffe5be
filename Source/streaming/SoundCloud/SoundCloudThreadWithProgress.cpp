#include "SoundCloudThreadWithProgress.h"

#include <juce_events/juce_events.h>

namespace soundcloud
{

namespace
{
bool onMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}
} // namespace

SoundCloudThreadWithProgress::SoundCloudThreadWithProgress (const juce::String& key, int number,
                                                            streaming::StreamingProgressInterface* s,
                                                            const juce::String& namePrefix)
    : SoundCloudDownloadThread (key, number, namePrefix), sink (s)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    if (auto* p = sink.get())
    {
        p->progressValue (getRequestNumber(), 0.0);
        if (onMessageThread())
            p->showProgress (getRequestNumber());
    }
}

SoundCloudThreadWithProgress::~SoundCloudThreadWithProgress()
{
    detach();
}

void SoundCloudThreadWithProgress::detach()
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    if (auto* p = sink.get())
    {
        if (onMessageThread())
            p->hideProgress (getRequestNumber());
        else if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        {
            // A download that ends by itself is deleted where the manager
            // joins it, off the message thread: the sink still hears the
            // end, there.
            juce::MessageManager::callAsync ([weak = sink, number = getRequestNumber()]() mutable {
                if (auto* q = weak.get())
                    q->hideProgress (number);
            });
        }
    }
    sink = nullptr;
}

void SoundCloudThreadWithProgress::stopDownload()
{
    detach();
    SoundCloudDownloadThread::stopDownload();
}

void SoundCloudThreadWithProgress::cancelDownload()
{
    detach();
    SoundCloudDownloadThread::cancelDownload();
}

void SoundCloudThreadWithProgress::setProgress (double progress)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    if (auto* p = sink.get())
        p->progressValue (getRequestNumber(), progress);
}

void SoundCloudThreadWithProgress::setStatusMessage (const juce::String& text)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    if (auto* p = sink.get())
        p->progressMessage (getRequestNumber(), text);
}

void SoundCloudThreadWithProgress::setError (int code)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    if (auto* p = sink.get())
        p->errorStatus (getRequestNumber(), code);
}

} // namespace soundcloud
