#pragma once

#include "AudioSessionBackend.h"

#include <memory>
#include <mutex>

namespace platform
{

// The shared audio session of the process: one object whose calls go to the
// back-end installed at start-up (ALSA, a fixed file/null route, or a scripted
// session in tests). Callers never learn which back-end runs.
//
// Its notifications (AudioSessionNotification) are posted on the default
// NotificationCenter with this object as their object, by the back-end
// through the post... methods below.
//
// Threads: any control thread, never the audio thread. Without a back-end
// every setter fails with "no audio session" and every read answers 0 or an
// empty route.
class AudioSession
{
public:
    static AudioSession& shared();

    // Installs the back-end (once at start-up; tests install their own).
    void install (std::shared_ptr<AudioSessionBackend> backend);
    std::shared_ptr<AudioSessionBackend> getBackend() const;

    bool setActive (bool active, juce::String* error = nullptr);
    bool setCategory (AudioSessionCategory category, int options = 0, juce::String* error = nullptr);
    AudioSessionCategory getCategory() const;
    bool setMode (AudioSessionMode mode, juce::String* error = nullptr);
    AudioSessionMode getMode() const;
    bool setPreferredSampleRate (double rate, juce::String* error = nullptr);
    double getSampleRate() const;
    bool setPreferredIOBufferDuration (double seconds, juce::String* error = nullptr);
    double getIOBufferDuration() const;
    bool isInputAvailable() const;
    double getOutputLatency() const;
    double getInputLatency() const;
    AudioSessionRouteDescription getCurrentRoute() const;
    bool overrideOutputAudioPort (AudioSessionPortOverride portOverride, juce::String* error = nullptr);

    // Posting of the session's notifications, on the calling thread.
    void postInterruption (int interruptionType);
    void postRouteChange (int reason);
    void postMediaServicesWereLost();
    void postMediaServicesWereReset();

private:
    AudioSession() = default;

    mutable std::mutex backendLock;
    std::shared_ptr<AudioSessionBackend> backend;
};

} // namespace platform
