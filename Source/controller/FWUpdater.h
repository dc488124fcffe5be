#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace djplay
{

// A controller firmware updater as the update flow and the UI manager see
// it: a version request, a transfer of an image file, cancellation, and the
// listeners that hear the version, the progress and one final status.
//
// Threads: message thread only.
class FWUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // The controller's version (1.23 -> 123) and date stamp; (-1, 0) when
        // the request failed.
        virtual void fwVersion (int version, int dateStamp) = 0;
        // +1 success, a negative code for a failure.
        virtual void fwUpdateStatus (int status) = 0;
        // Share of the image sent, 0 to 1.
        virtual void fwUpdateProgress (float progress) = 0;
    };

    virtual ~FWUpdater() = default;

    virtual bool requestVersion() { return false; }
    virtual bool startUpdate (const juce::String& /*imagePath*/) { return false; }
    virtual bool startUpdateWithLatestImage() { return false; }
    virtual void cancel() {}

    // Adds nothing when null or already registered.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

protected:
    // Calls every listener, the last registered first. A listener may remove
    // itself or others meanwhile: the walk goes on below the one just called.
    void callListeners (const std::function<void (Listener&)>& call);

    juce::Array<Listener*> listeners;
};

} // namespace djplay
