/*
 * Drives the shared audio session and one output unit through opening, route changes,
 * interruptions and resets. open stores the wanted channels and buffer size, configureAudioSession
 * negotiates rate and buffer with the session, and handleRouteChangeReason then builds and starts
 * the unit. The same handler serves real route changes, where it also rescans the route and tells
 * the listeners. isRunning gates most entry points, so start has an effect only after a successful
 * open or activation. The callback pointer is swapped under callbackLock, which is recursive
 * because these operations call one another and run listeners while holding it.
 */
#include "MultiRouteAudioIODevice.h"

#include "AudioSessionHolder.h"
#include "Source/Platform/AudioSession/AudioSession.h"
#include "Source/Platform/AudioUnit/AudioComponent.h"
#include "Source/Platform/Foundation/MainQueue.h"
#include "Source/Platform/Foundation/NotificationCenter.h"

#include <cmath>

namespace vqxfrm
{
namespace
{
// Used by open when the caller asks for a buffer of less than one sample.
constexpr int kDefaultBufferSize = 256;
} // namespace

MultiRouteAudioIODevice::MultiRouteAudioIODevice (const juce::String& deviceName)
    : juce::AudioIODevice (deviceName, deviceTypeName)
{
    // The array has no initialiser of its own; -1 marks a hardware channel that no engine channel
    // feeds.
    outputChannelMap.fill (-1);

    AudioSessionHolder::getInstance()->addDevice (this);

    readSessionState();
    isMultiRoute = rebuildRoutePortLists (true);
    updateAvailableSampleRates();
}

// Leaves the holder first, so that no session event can reach a device that is being taken apart.
// If another thread is running forEachDevice, removeDevice waits for it to finish.
MultiRouteAudioIODevice::~MultiRouteAudioIODevice()
{
    if (auto* holder = AudioSessionHolder::getInstanceWithoutCreating())
        holder->removeDevice (this);
    close();
}

//==============================================================================
juce::StringArray MultiRouteAudioIODevice::getOutputChannelNames()
{
    juce::StringArray names;
    for (const auto& info : outputChannelInfos)
        names.add (info.channelName);
    return names;
}

juce::StringArray MultiRouteAudioIODevice::getInputChannelNames() { return inputChannelNames; }
juce::Array<double> MultiRouteAudioIODevice::getAvailableSampleRates() { return availableSampleRates; }
juce::Array<int> MultiRouteAudioIODevice::getAvailableBufferSizes() { return { 64, 128, 256, 512, 1024, 2048 }; }
int MultiRouteAudioIODevice::getDefaultBufferSize() { return kDefaultBufferSize; }

juce::String MultiRouteAudioIODevice::open (const juce::BigInteger&, const juce::BigInteger& outputChannelsWanted,
                                            double sampleRate, int bufferSizeSamples)
{
    close();
    lastError = {};

    preferredBufferSize = bufferSizeSamples < 1 ? getDefaultBufferSize() : bufferSizeSamples;
    // Copied once here, so a change of the setting has no effect on the open device until the next
    // open.
    audioSplitActive = audioSplitRequested;

    activeOutputChans = outputChannelsWanted;
    // Drops wanted channels that the route lacks. With maxOutputChannels 2 and bits 0 to 3 wanted,
    // the highest bit is 3, bits 2 and 3 are cleared and two channels remain. With split active
    // the limit is 4, so all four stay, since they are folded into a stereo pair later. An empty
    // request has highest bit -1 and skips the clearing.
    const int firstCleared = audioSplitActive ? kMaxEngineOutputChannels : maxOutputChannels;
    const int highest = activeOutputChans.getHighestBit();
    if (highest >= firstCleared)
        activeOutputChans.setRange (firstCleared, highest - firstCleared + 1, false);
    numOutputChannels = activeOutputChans.countNumberOfSetBits();

    // The device never records, whatever is asked.
    activeInputChans.clear();
    numInputChannels = 0;

    const auto result = configureAudioSession (sampleRate);
    lastError = result == -1 ? juce::String ("Couldn't open the device") : juce::String();

    platform::AudioSession::shared().setActive (true);
    return lastError;
}

void MultiRouteAudioIODevice::close()
{
    if (! isRunning)
        return;

    isRunning = false;
    // The unit's stop returns after its last render call, so no lock is
    // needed against the render callback.
    disposeAudioUnit();
    // Follows the unit's stop because iOS reports an error when a session is deactivated while its
    // audio I/O is still running.
    platform::AudioSession::shared().setActive (false);
}

bool MultiRouteAudioIODevice::isOpen() { return isRunning; }

void MultiRouteAudioIODevice::start (juce::AudioIODeviceCallback* newCallback)
{
    if (! isRunning || newCallback == callback)
        return;

    // The new callback is prepared before it is installed, so the rendering thread can't call it
    // unprepared. This happens outside the lock, which leaves the old callback rendering
    // meanwhile.
    if (newCallback != nullptr)
        newCallback->audioDeviceAboutToStart (this);

    const std::lock_guard<PriorityInheritanceMutex> lock (callbackLock);
    callback = newCallback;
}

void MultiRouteAudioIODevice::stop()
{
    if (! isRunning)
        return;

    // The pointer is taken out under the lock and the callback told after release, so
    // audioDeviceStopped runs when rendering can no longer pick it up and doesn't hold the lock.
    // The unit itself keeps running without a callback.
    juce::AudioIODeviceCallback* taken = nullptr;
    {
        const std::lock_guard<PriorityInheritanceMutex> lock (callbackLock);
        taken = callback;
        callback = nullptr;
    }

    if (taken != nullptr)
        taken->audioDeviceStopped();
}

bool MultiRouteAudioIODevice::isPlaying() { return isRunning && callback != nullptr; }
juce::String MultiRouteAudioIODevice::getLastError() { return lastError; }
int MultiRouteAudioIODevice::getCurrentBufferSizeSamples() { return actualBufferSize; }
double MultiRouteAudioIODevice::getCurrentSampleRate() { return hardwareSampleRate; }
int MultiRouteAudioIODevice::getCurrentBitDepth() { return 16; }
juce::BigInteger MultiRouteAudioIODevice::getActiveOutputChannels() const { return activeOutputChans; }
juce::BigInteger MultiRouteAudioIODevice::getActiveInputChannels() const { return activeInputChans; }

int MultiRouteAudioIODevice::getOutputLatencyInSamples()
{
    // The session reports seconds: 0.01 s at 48000 Hz gives 480 samples.
    return juce::roundToInt (platform::AudioSession::shared().getOutputLatency() * getCurrentSampleRate());
}

int MultiRouteAudioIODevice::getInputLatencyInSamples()
{
    return juce::roundToInt (platform::AudioSession::shared().getInputLatency() * getCurrentSampleRate());
}

bool MultiRouteAudioIODevice::setAudioPreprocessingEnabled (bool shouldBeEnabled)
{
    const auto mode = shouldBeEnabled ? platform::AudioSessionMode::measurement : platform::AudioSessionMode::defaultMode;
    platform::AudioSession::shared().setMode (mode);
    // The mode is read back, so the result tells whether the session really took it.
    return platform::AudioSession::shared().getMode() == mode;
}

//==============================================================================
void MultiRouteAudioIODevice::addExtListener (MultiRouteAudioDeviceExtListener* listener)
{
    if (listener != nullptr)
        extListeners.addIfNotAlreadyThere (listener);
}

void MultiRouteAudioIODevice::removeExtListener (MultiRouteAudioDeviceExtListener* listener)
{
    extListeners.removeFirstMatchingValue (listener);
}

bool MultiRouteAudioIODevice::isAudioSessionActive() { return isRunning; }

bool MultiRouteAudioIODevice::requestStartAudioSession()
{
    // Blocks until the main queue has run the activation. The true below says that the request
    // ran, not that the session came up, as setAudioSessionActive returns nothing.
    platform::MainQueue::dispatchSync ([this] { setAudioSessionActive (true, "RequestStartAudioSession"); });
    return true;
}

void MultiRouteAudioIODevice::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void MultiRouteAudioIODevice::removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

// Plain listeners are told before extension listeners. The size check in both loops also covers a
// listener that removes others: if the call at index 2 of three removes two entries, the size is 1
// and index 1 is passed over.
void MultiRouteAudioIODevice::notifyListeners()
{
    // From the last to the first; a listener may remove itself meanwhile.
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->deviceRouteChanged();

    for (int i = extListeners.size(); --i >= 0;)
        if (i < extListeners.size())
            extListeners.getUnchecked (i)->onAudioRouteChanged();
}

//==============================================================================
void MultiRouteAudioIODevice::readSessionState()
{
    hardwareSampleRate = platform::AudioSession::shared().getSampleRate();
    audioInputIsAvailable = platform::AudioSession::shared().isInputAvailable();
    // Duration is in seconds, so 256 frames at 48000 Hz arrive as about 0.005333; rounding
    // restores the whole number.
    actualBufferSize = juce::roundToInt (platform::AudioSession::shared().getIOBufferDuration() * hardwareSampleRate);
}

// For 256 frames at 48000 Hz it asks for 257 / 48000, about 5.354 ms. A rate of zero or less asks
// for 0.0 instead of dividing by it, so hardwareSampleRate should be read from the session
// beforehand.
void MultiRouteAudioIODevice::setPreferredBufferDuration()
{
    // One frame more than wanted: hardware that rounds down to a power of two
    // then settles on the wanted size itself.
    platform::AudioSession::shared().setPreferredIOBufferDuration (hardwareSampleRate > 0.0 ? (preferredBufferSize + 1) / hardwareSampleRate
                                                                       : 0.0);
}

// Must run again whenever the channel count or actualBufferSize changes, since setSize can move
// the memory that outputChannels points into. Input channels come first in the buffer, then
// outputs; with no inputs and two outputs the table holds two pointers and two nulls. With no
// channels at all, buffer and pointers stay as they were.
void MultiRouteAudioIODevice::sizeFloatData()
{
    if (numInputChannels + numOutputChannels <= 0)
        return;

    floatData.setSize (numInputChannels + numOutputChannels, std::max (1, actualBufferSize));
    floatData.clear();
    outputChannels.fill (nullptr);
    for (int i = 0; i < numOutputChannels && i < kMaxEngineOutputChannels; ++i)
        outputChannels[(size_t) i] = floatData.getWritePointer (numInputChannels + i);
}

int MultiRouteAudioIODevice::configureAudioSession (double sampleRate)
{
    platform::AudioSession::shared().setActive (true);
    platform::AudioSession::shared().setCategory (isMultiRoute ? platform::AudioSessionCategory::multiRoute
                                        : platform::AudioSessionCategory::playback,
                           0);
    overrideReceiverToSpeaker();
    platform::AudioSession::shared().setPreferredSampleRate (sampleRate);
    // Read twice: the first read supplies the rate needed to turn frames into a duration, the
    // second picks up the buffer the hardware actually settled on.
    readSessionState();
    setPreferredBufferDuration();
    readSessionState();
    sizeFloatData();

    // Must be set before the call below, which otherwise returns without building a unit.
    isRunning = true;
    routeChangedWhileStopped = false;
    // With -1 the handler skips the rescan and the listeners; telling them here could make one
    // reopen the device from inside open.
    handleRouteChangeReason (-1);

    return audioUnit != nullptr ? 0 : -1;
}

// Reasons 0 and 5 have no case of their own and get the unknown text.
juce::String MultiRouteAudioIODevice::routeChangeReasonText (int reason)
{
    switch (reason)
    {
        case 1: return "AVAudioSessionRouteChangeReasonNewDeviceAvailable";
        case 2: return "AVAudioSessionRouteChangeReasonOldDeviceUnavailable";
        case 3: return "AVAudioSessionRouteChangeReasonCategoryChange";
        case 4: return "AVAudioSessionRouteChangeReasonOverride";
        case 6: return "AVAudioSessionRouteChangeReasonWakeFromSleep";
        case 7: return "AVAudioSessionRouteChangeReasonNoSuitableRouteForCategory";
        case 8: return "AVAudioSessionRouteChangeReasonRouteConfigurationChange";
        case -1: return "open IODevice";
        default: return "AVAudioSessionRouteChangeReasonUnknown";
    }
}

void MultiRouteAudioIODevice::handleRouteChangeReason (int reason)
{
    const std::lock_guard<PriorityInheritanceMutex> lock (callbackLock);

    overrideReceiverToSpeaker();

    if (! isRunning)
    {
        // While stopped, a change is only remembered and announced. The next activation replays it
        // as reason 0, which rebuilds the unit for the new route.
        if (reason != -1)
        {
            routeChangedWhileStopped = true;
            notifyListeners();
        }
        return;
    }

    if (reason != -1)
    {
        if (callback != nullptr)
            callback->audioDeviceError (routeChangeReasonText (reason));

        // unitStarted is set only where a unit exists and cleared when it is disposed of, so
        // audioUnit needs no null check here.
        if (unitStarted)
        {
            audioUnit->stop();
            unitStarted = false;
        }

        readSessionState();
        setPreferredBufferDuration();
        readSessionState();

        const auto found = rebuildRoutePortLists (false);
        if (found != isMultiRoute)
        {
            // The unit stays stopped until a listener reopens the device,
            // whose configuration then chooses the other category.
            updateAvailableSampleRates();
            // Stored before the listeners run, because a listener that reopens the device lands in
            // configureAudioSession, which picks the category from this flag.
            isMultiRoute = found;
            notifyListeners();
            return;
        }
    }

    buildAudioUnit();

    // The unit is already started by now, but callbackLock is still held, so rendering can't enter
    // the callback before it has been prepared for the new rate and block size.
    if (callback != nullptr)
        callback->audioDeviceAboutToStart (this);

    if (reason != -1)
        notifyListeners();
}

void MultiRouteAudioIODevice::fillStreamFormat()
{
    // Four interleaved channels are used only when all four outputs are open and not split;
    // otherwise the stream is stereo. At 2 bytes per sample that makes 8 or 4 bytes per frame, and
    // the same per packet, as a packet is one frame.
    const std::uint32_t channels = (numOutputChannels == kMaxEngineOutputChannels && ! audioSplitActive) ? 4u : 2u;
    streamFormat = {};
    streamFormat.sampleRate = 0.0;
    streamFormat.formatId = platform::kAudioFormatLinearPCM;
    streamFormat.formatFlags = platform::kLinearPCMFormatFlagIsSignedInteger | platform::kLinearPCMFormatFlagIsPacked;
    streamFormat.bitsPerChannel = 16;
    streamFormat.framesPerPacket = 1;
    streamFormat.channelsPerFrame = channels;
    streamFormat.bytesPerFrame = 2 * channels;
    streamFormat.bytesPerPacket = 2 * channels;
}

// Does no harm without a unit, which lets buildAudioUnit call it first on each build, so that two
// units never exist side by side.
void MultiRouteAudioIODevice::disposeAudioUnit()
{
    if (audioUnit != nullptr)
    {
        audioUnit->stop();
        audioUnit->uninitialize();
        audioUnit.reset();
    }
    unitStarted = false;
}

void MultiRouteAudioIODevice::buildAudioUnit()
{
    using platform::AudioUnitScope;

    disposeAudioUnit();
    fillStreamFormat();

    platform::AudioComponentDescription description;
    description.componentType = platform::kAudioUnitType_Output;
    description.componentSubType = platform::kAudioUnitSubType_RemoteIO;
    description.componentManufacturer = platform::kAudioUnitManufacturer_Apple;

    // If no component is found, audioUnit stays null, the steps below are skipped and
    // configureAudioSession returns -1.
    if (auto* component = platform::AudioComponent::findNext (nullptr, description))
        component->instantiate (audioUnit);

    if (audioUnit != nullptr)
    {
        audioUnit->setChannelLayoutTag (AudioUnitScope::input, 0, platform::kAudioChannelLayoutTag_Stereo);
        audioUnit->setChannelLayoutTag (AudioUnitScope::output, 1, platform::kAudioChannelLayoutTag_Stereo);
        // On this kind of unit, the input scope of element 0 is what the application feeds to the
        // output hardware, so the render callback is attached there.
        audioUnit->setRenderCallback (AudioUnitScope::input, 0, &MultiRouteAudioIODevice::renderCallback, this);
        audioUnit->setStreamFormat (AudioUnitScope::input, 0, streamFormat);
        audioUnit->setStreamFormat (AudioUnitScope::output, 1, streamFormat);

        // Each entry stands for a hardware channel and names the engine channel that feeds it: -1,
        // -1, 0, 1 sends engine channels 0 and 1 to the third and fourth hardware channels. The
        // count is capped at the array's 32 entries.
        if (isMultiRoute)
            audioUnit->setChannelMap (AudioUnitScope::output, 0, outputChannelMap.data(),
                                      std::min (getOutputChannelNames().size(), kChannelMapEntries));

        audioUnit->initialize();

        audioUnit->setMaximumFramesPerSlice ((std::uint32_t) std::max (0, actualBufferSize));
        std::uint32_t settled = 0;
        // The unit may settle on another maximum. If 256 was asked for and it reports 4096, the
        // float buffers grow to 4096 so that the largest block still fits.
        if (audioUnit->getMaximumFramesPerSlice (settled) == platform::kAudioNoError && (int) settled != actualBufferSize)
        {
            actualBufferSize = (int) settled;
            sizeFloatData();
        }
    }

    platform::AudioSession::shared().setActive (true);

    if (audioUnit != nullptr)
    {
        // Replaces the requested format, whose rate was left at 0, with the one the unit reports.
        audioUnit->getStreamFormat (AudioUnitScope::output, 1, streamFormat);
        audioUnit->start();
        unitStarted = true;
    }
}

void MultiRouteAudioIODevice::setAudioSessionActive (bool active, const juce::String& reason)
{
    const std::lock_guard<PriorityInheritanceMutex> lock (callbackLock);

    // Set before anything else because handleRouteChangeReason, called below for a pending change,
    // does the full rebuild only on a running device.
    isRunning = active;

    if (active)
    {
        juce::String error;
        const bool activated = platform::AudioSession::shared().setActive (true, &error);

        if (routeChangedWhileStopped)
        {
            handleRouteChangeReason (0);
            routeChangedWhileStopped = false;
        }
        else if (activated && error.isEmpty() && audioUnit != nullptr)
        {
            // No route change is pending, so the unit kept from the deactivation is simply started
            // again.
            audioUnit->start();
            unitStarted = true;
        }
        return;
    }

    // Stopped but not disposed of, so that a later activation can restart it without a rebuild.
    if (audioUnit != nullptr)
    {
        audioUnit->stop();
        unitStarted = false;
    }
    platform::AudioSession::shared().setActive (false);

    // Observers run here, under this device's lock.
    platform::NotificationCenter::defaultCenter().post (audioSessionStoppedNotification);

    // The callback stays installed and only learns why the sound stopped, for example
    // "RequestStopAudioSession".
    if (callback != nullptr)
        callback->audioDeviceError (reason);
}

void MultiRouteAudioIODevice::handleMediaServicesReset()
{
    const std::lock_guard<PriorityInheritanceMutex> lock (callbackLock);

    if (audioUnit != nullptr)
    {
        if (unitStarted)
            audioUnit->stop();
        // Audio objects created before a media-services reset no longer work on iOS, so the unit
        // is discarded and the whole session configured again.
        disposeAudioUnit();
    }

    isRunning = true;
    // Falls back to 44100 Hz if no rate was ever read from the session.
    configureAudioSession (hardwareSampleRate != 0.0 ? hardwareSampleRate : 44100.0);
    // Needed here because configureAudioSession goes through the -1 path, which doesn't tell the
    // listeners.
    notifyListeners();
}

void MultiRouteAudioIODevice::handleWillEnterForeground()
{
    // The flag keeps a foreground notification without an earlier background one, such as at
    // launch, from activating the session. It is cleared even when there is no unit to restart.
    if (enteredBackground && audioUnit != nullptr)
        setAudioSessionActive (true, "UIApplicationWillEnterForegroundNotification");
    enteredBackground = false;
}

// Only remembers the event; the unit and the session are left as they are.
void MultiRouteAudioIODevice::handleDidEnterBackground() { enteredBackground = true; }

} // namespace vqxfrm
