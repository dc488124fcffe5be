/*
 * Plays the part of audio hardware from plain member variables, all guarded by one mutex. The
 * scripting setters fix what the hardware can do, while the session calls record each request and
 * answer from that state. A sample rate is settled when it is requested or when the list of rates
 * changes; the buffer duration is worked out afresh at each read, from the rate then current. The
 * fire methods post through the shared AudioSession without holding the mutex, so an observer may
 * call back into this object.
 */
#include "ScriptedAudioSession.h"

#include "AudioSession.h"

#include <cmath>

namespace platform
{
namespace
{
constexpr double kLowestRate = 8000.0;
constexpr double kHighestRate = 192000.0;
} // namespace

// A positive preference below 16 still gives 16 frames, and one above 4096 gives 4096.
int hardwareBufferFrames (double preferredFrames)
{
    // Like the phone's hardware: the largest power of two not above the
    // preference, 16 to 4096 frames; 256 before any preference.
    if (preferredFrames <= 0.0)
        return 256;
    int frames = 16;
    // The small tolerance absorbs rounding when a duration is turned back into frames: 256 frames
    // divided and multiplied by the rate may come out a hair under 256, and would otherwise drop
    // to 128. A preference of 441 stops at 256, since 512 is too large.
    while (frames * 2 <= preferredFrames + 1.0e-6 && frames < 4096)
        frames *= 2;
    return frames;
}

ScriptedAudioSession::ScriptedAudioSession() : route (speakerRoute()) {}

AudioSessionRouteDescription ScriptedAudioSession::speakerRoute()
{
    AudioSessionRouteDescription r;
    r.outputs.push_back (outputPort ("Speaker", AudioSessionPortType::builtInSpeaker, 2));
    return r;
}

AudioSessionPortDescription ScriptedAudioSession::outputPort (const juce::String& name, const juce::String& type,
                                                              int channels)
{
    AudioSessionPortDescription port;
    port.portName = name;
    port.portType = type;
    // Channel numbers start at 1, as do the names; a count of zero or less gives a port without
    // channels.
    for (int c = 0; c < channels; ++c)
        port.channels.push_back ({ name + " " + juce::String (c + 1), c + 1 });
    return port;
}

// Settles the current rate again at once, without posting any event. With no preference yet, the
// rate in use is the one matched: 44,100 becomes 48,000 when the list holds only 48,000.
void ScriptedAudioSession::setHardwareSampleRates (std::vector<double> rates)
{
    const std::lock_guard<std::mutex> l (lock);
    hardwareRates = std::move (rates);
    currentRate = rateFor (preferredRate > 0.0 ? preferredRate : currentRate);
}

void ScriptedAudioSession::setFixedIOBufferFrames (int frames)
{
    const std::lock_guard<std::mutex> l (lock);
    // Negative counts become 0, so they also mean following the preferred duration.
    fixedBufferFrames = std::max (0, frames);
}

// Replaces the whole route silently, including any port that a speaker override has rewritten;
// fireRouteChange does the announcing.
void ScriptedAudioSession::setRoute (AudioSessionRouteDescription newRoute)
{
    const std::lock_guard<std::mutex> l (lock);
    route = std::move (newRoute);
}

void ScriptedAudioSession::setInputAvailable (bool available)
{
    const std::lock_guard<std::mutex> l (lock);
    inputAvailable = available;
}

void ScriptedAudioSession::setLatencies (double outputSeconds, double inputSeconds)
{
    const std::lock_guard<std::mutex> l (lock);
    outputLatency = outputSeconds;
    inputLatency = inputSeconds;
}

void ScriptedAudioSession::setActivationFails (bool fails)
{
    const std::lock_guard<std::mutex> l (lock);
    activationFails = fails;
}

void ScriptedAudioSession::fireInterruption (int interruptionType)
{
    AudioSession::shared().postInterruption (interruptionType);
}

void ScriptedAudioSession::fireRouteChange (int reason) { AudioSession::shared().postRouteChange (reason); }

void ScriptedAudioSession::fireRouteChange (int reason, AudioSessionRouteDescription newRoute)
{
    // The route is stored before the event is posted, so an observer that asks for the current
    // route sees the new one. setRoute has released the mutex by then; holding it while posting
    // would deadlock such an observer.
    setRoute (std::move (newRoute));
    fireRouteChange (reason);
}

void ScriptedAudioSession::fireMediaServicesWereLost() { AudioSession::shared().postMediaServicesWereLost(); }
void ScriptedAudioSession::fireMediaServicesWereReset() { AudioSession::shared().postMediaServicesWereReset(); }

bool ScriptedAudioSession::isActive() const
{
    const std::lock_guard<std::mutex> l (lock);
    return active;
}

int ScriptedAudioSession::getActivationCount() const
{
    const std::lock_guard<std::mutex> l (lock);
    return activations;
}

int ScriptedAudioSession::getDeactivationCount() const
{
    const std::lock_guard<std::mutex> l (lock);
    return deactivations;
}

double ScriptedAudioSession::getPreferredSampleRate() const
{
    const std::lock_guard<std::mutex> l (lock);
    return preferredRate;
}

// Returns a copy made under the lock, in order of request and with repeats kept.
std::vector<double> ScriptedAudioSession::getPreferredSampleRateRequests() const
{
    const std::lock_guard<std::mutex> l (lock);
    return preferredRateRequests;
}

double ScriptedAudioSession::getPreferredIOBufferDuration() const
{
    const std::lock_guard<std::mutex> l (lock);
    return preferredDuration;
}

int ScriptedAudioSession::getSpeakerOverrideCount() const
{
    const std::lock_guard<std::mutex> l (lock);
    return speakerOverrides;
}

AudioSessionPortOverride ScriptedAudioSession::getPortOverride() const
{
    const std::lock_guard<std::mutex> l (lock);
    return portOverride;
}

// Deactivation succeeds and is counted even when the session is already inactive or activation is
// set to fail. A refused activation changes neither the active flag nor the count, so a session
// that was active stays active.
bool ScriptedAudioSession::setActive (bool shouldBeActive, juce::String* error)
{
    const std::lock_guard<std::mutex> l (lock);
    if (! shouldBeActive)
    {
        active = false;
        ++deactivations;
        return true;
    }

    if (activationFails)
    {
        if (error != nullptr)
            *error = "session activation refused";
        return false;
    }

    active = true;
    ++activations;
    return true;
}

// Accepts every category; the options are neither stored nor checked.
bool ScriptedAudioSession::setCategory (AudioSessionCategory newCategory, int, juce::String*)
{
    const std::lock_guard<std::mutex> l (lock);
    category = newCategory;
    return true;
}

AudioSessionCategory ScriptedAudioSession::getCategory() const
{
    const std::lock_guard<std::mutex> l (lock);
    return category;
}

bool ScriptedAudioSession::setMode (AudioSessionMode newMode, juce::String*)
{
    const std::lock_guard<std::mutex> l (lock);
    mode = newMode;
    return true;
}

AudioSessionMode ScriptedAudioSession::getMode() const
{
    const std::lock_guard<std::mutex> l (lock);
    return mode;
}

// Takes no lock itself: callers must already hold it, because std::mutex cannot be locked twice by
// one thread. With no list, a preference of 4,000 is raised to 8,000, and one of zero or less
// keeps the current rate.
double ScriptedAudioSession::rateFor (double preferred) const
{
    if (hardwareRates.empty())
        return preferred > 0.0 ? juce::jlimit (kLowestRate, kHighestRate, preferred) : currentRate;

    auto best = hardwareRates.front();
    // The strict comparison lets the earlier entry win a tie: for 46,050 with 44,100 and 48,000
    // listed in that order, both are 1,950 away and 44,100 stays.
    for (auto r : hardwareRates)
        if (std::abs (r - preferred) < std::abs (best - preferred))
            best = r;
    return best;
}

bool ScriptedAudioSession::setPreferredSampleRate (double rate, juce::String*)
{
    const std::lock_guard<std::mutex> l (lock);
    // The request is kept exactly as asked, while currentRate takes what the hardware would give,
    // so the two may differ.
    preferredRate = rate;
    preferredRateRequests.push_back (rate);
    currentRate = rateFor (rate);
    return true;
}

double ScriptedAudioSession::getSampleRate() const
{
    const std::lock_guard<std::mutex> l (lock);
    return currentRate;
}

bool ScriptedAudioSession::setPreferredIOBufferDuration (double seconds, juce::String*)
{
    const std::lock_guard<std::mutex> l (lock);
    // Only the duration is stored; its size in frames depends on the rate at the time
    // getIOBufferDuration is called.
    preferredDuration = seconds;
    return true;
}

double ScriptedAudioSession::getIOBufferDuration() const
{
    const std::lock_guard<std::mutex> l (lock);
    // Guards the divisions below, as a scripted list may hold a rate of zero.
    if (currentRate <= 0.0)
        return 0.0;
    if (fixedBufferFrames > 0)
        return fixedBufferFrames / currentRate;

    // A preferred 0.01 s at 44,100 Hz is 441 frames, cut to 256, so the answer is about 0.0058 s.
    return hardwareBufferFrames (preferredDuration * currentRate) / currentRate;
}

bool ScriptedAudioSession::isInputAvailable() const
{
    const std::lock_guard<std::mutex> l (lock);
    return inputAvailable;
}

double ScriptedAudioSession::getOutputLatency() const
{
    const std::lock_guard<std::mutex> l (lock);
    return outputLatency;
}

double ScriptedAudioSession::getInputLatency() const
{
    const std::lock_guard<std::mutex> l (lock);
    return inputLatency;
}

AudioSessionRouteDescription ScriptedAudioSession::getCurrentRoute() const
{
    const std::lock_guard<std::mutex> l (lock);
    return route;
}

// Each request for the speaker is counted, repeats included, and turns receiver outputs into
// speakers in the stored route. Other override values are only recorded and leave the route as it
// is. No route change is posted here.
bool ScriptedAudioSession::overrideOutputAudioPort (AudioSessionPortOverride newOverride, juce::String*)
{
    const std::lock_guard<std::mutex> l (lock);
    portOverride = newOverride;
    if (newOverride != AudioSessionPortOverride::speaker)
        return true;

    ++speakerOverrides;
    for (auto& port : route.outputs)
    {
        if (port.portType == AudioSessionPortType::builtInReceiver)
        {
            port.portType = AudioSessionPortType::builtInSpeaker;
            port.portName = "Speaker";
        }
    }
    return true;
}

} // namespace platform
