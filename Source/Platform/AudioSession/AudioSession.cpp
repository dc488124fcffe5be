/*
 * Routes the process-wide audio session's calls to whichever back-end is installed, and posts its
 * notifications. Each forwarding call first takes its own shared pointer to the back-end under the
 * lock, then makes the call with the lock released. A back-end replaced in the middle of a call
 * therefore lives until that call returns, and a back-end may call the session again without a
 * deadlock. The post methods do not involve the back-end at all.
 */
#include "AudioSession.h"

#include "Source/Platform/Foundation/NotificationCenter.h"

namespace platform
{
namespace
{
// Always returns false, so a setter can use it directly as its result; error may be null.
bool noSession (juce::String* error)
{
    if (error != nullptr)
        *error = "no audio session";
    return false;
}
} // namespace

AudioSession& AudioSession::shared()
{
    // Never destroyed: devices may still talk to it from static destructors.
    static auto* session = new AudioSession();
    return *session;
}

// Replaces any earlier back-end; passing null puts the session back in its state without one.
void AudioSession::install (std::shared_ptr<AudioSessionBackend> newBackend)
{
    const std::lock_guard<std::mutex> lock (backendLock);
    backend = std::move (newBackend);
}

// Returns a shared pointer by value, not a reference, so the caller keeps the object alive after
// the lock is gone.
std::shared_ptr<AudioSessionBackend> AudioSession::getBackend() const
{
    const std::lock_guard<std::mutex> lock (backendLock);
    return backend;
}

bool AudioSession::setActive (bool active, juce::String* error)
{
    // The local copy is tested and used, rather than asking twice, since install() could swap the
    // back-end between two reads.
    auto b = getBackend();
    return b != nullptr ? b->setActive (active, error) : noSession (error);
}

bool AudioSession::setCategory (AudioSessionCategory category, int options, juce::String* error)
{
    auto b = getBackend();
    return b != nullptr ? b->setCategory (category, options, error) : noSession (error);
}

// Falls back to ambient, the category an AlsaAudioSession also starts with.
AudioSessionCategory AudioSession::getCategory() const
{
    auto b = getBackend();
    return b != nullptr ? b->getCategory() : AudioSessionCategory::ambient;
}

bool AudioSession::setMode (AudioSessionMode mode, juce::String* error)
{
    auto b = getBackend();
    return b != nullptr ? b->setMode (mode, error) : noSession (error);
}

AudioSessionMode AudioSession::getMode() const
{
    auto b = getBackend();
    return b != nullptr ? b->getMode() : AudioSessionMode::defaultMode;
}

bool AudioSession::setPreferredSampleRate (double rate, juce::String* error)
{
    auto b = getBackend();
    return b != nullptr ? b->setPreferredSampleRate (rate, error) : noSession (error);
}

// Returns 0 without a back-end, so check the value before dividing by it.
double AudioSession::getSampleRate() const
{
    auto b = getBackend();
    return b != nullptr ? b->getSampleRate() : 0.0;
}

bool AudioSession::setPreferredIOBufferDuration (double seconds, juce::String* error)
{
    auto b = getBackend();
    return b != nullptr ? b->setPreferredIOBufferDuration (seconds, error) : noSession (error);
}

double AudioSession::getIOBufferDuration() const
{
    auto b = getBackend();
    return b != nullptr ? b->getIOBufferDuration() : 0.0;
}

bool AudioSession::isInputAvailable() const
{
    auto b = getBackend();
    // The null test comes first and short-circuits, so no back-end means no input.
    return b != nullptr && b->isInputAvailable();
}

double AudioSession::getOutputLatency() const
{
    auto b = getBackend();
    return b != nullptr ? b->getOutputLatency() : 0.0;
}

double AudioSession::getInputLatency() const
{
    auto b = getBackend();
    return b != nullptr ? b->getInputLatency() : 0.0;
}

AudioSessionRouteDescription AudioSession::getCurrentRoute() const
{
    auto b = getBackend();
    return b != nullptr ? b->getCurrentRoute() : AudioSessionRouteDescription {};
}

bool AudioSession::overrideOutputAudioPort (AudioSessionPortOverride portOverride, juce::String* error)
{
    auto b = getBackend();
    return b != nullptr ? b->overrideOutputAudioPort (portOverride, error) : noSession (error);
}

// Takes a value of AudioSessionInterruptionType, 1 when an interruption begins and 0 when it ends,
// and sends it as user information.
void AudioSession::postInterruption (int interruptionType)
{
    juce::NamedValueSet info;
    info.set (AudioSessionNotification::interruptionTypeKey, interruptionType);
    NotificationCenter::defaultCenter().post (AudioSessionNotification::interruption, this, info);
}

// A back-end should store its new route and release its own lock before calling this, because
// observers may read the route in response. The ALSA timer does so by posting after rescan() has
// returned.
void AudioSession::postRouteChange (int reason)
{
    juce::NamedValueSet info;
    info.set (AudioSessionNotification::routeChangeReasonKey, reason);
    NotificationCenter::defaultCenter().post (AudioSessionNotification::routeChange, this, info);
}

// Carries no user information; the notification's name says it all.
void AudioSession::postMediaServicesWereLost()
{
    NotificationCenter::defaultCenter().post (AudioSessionNotification::mediaServicesWereLost, this);
}

void AudioSession::postMediaServicesWereReset()
{
    NotificationCenter::defaultCenter().post (AudioSessionNotification::mediaServicesWereReset, this);
}

} // namespace platform
