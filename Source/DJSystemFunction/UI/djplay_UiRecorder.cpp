/*
 * Runs one recording at a time between the UI and the recorder control. startRecording keeps the
 * description in current and hands the work over; onRecordingResult drives the rest. A start
 * result starts the timer, and any other result stops it, tells the listeners and drops current.
 * While the timer runs, tick turns the elapsed time into whole seconds and ends the recording when
 * space or length runs out.
 */
#include "djplay_UiRecorder.h"

#include <algorithm>

namespace djplay
{

namespace
{
constexpr int kTickMs = 200;
} // namespace

UiRecorder::UiRecorder (vqxfrm::IAudioRecorderControl* controlIn)
    : control (controlIn), freeSpace ([] (const juce::File& file) { return file.getBytesFreeOnVolume(); })
{
    if (control != nullptr)
    {
        control->addListener (this);
        control->setMinimumFreeStorage (kReservedBytes);
    }
}

UiRecorder::~UiRecorder()
{
    stopTimer();
    if (control != nullptr)
    {
        control->removeListener (this);
        if (control->isRecording())
            control->stopRecording();
    }
}

void UiRecorder::addListener (Listener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void UiRecorder::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

bool UiRecorder::startRecording (const juce::File& file, juce::AudioFormat* format)
{
    vqxfrm::RecInfo description;
    description.filePath = file.getFullPathName();
    return startRecording (description, format);
}

bool UiRecorder::startRecording (const vqxfrm::RecInfo& description, juce::AudioFormat* format)
{
    // The format is owned before the checks, so a refused start deletes it too.
    std::unique_ptr<juce::AudioFormat> owned (format);
    if (control == nullptr || current != nullptr || control->isRecording() || ! control->isWriterIdle())
        return false;
    // Set before the recorder is told, because onRecordingResult ignores a result that finds
    // current null.
    current = std::make_unique<vqxfrm::RecInfo> (description);
    recordingFile = juce::File (description.filePath);
    lastSeconds = 0;
    control->startRecording (owned.release(), *current);
    return true;
}

void UiRecorder::stopRecording()
{
    if (control != nullptr && control->isRecording())
        control->stopRecording();
}

void UiRecorder::onRecordingResult (const vqxfrm::RecResult& result)
{
    if (current == nullptr)
        return;
    const auto path = current->filePath;
    const int code = result.result;
    if (code == vqxfrm::kRecStarted)
    {
        startTimer (kTickMs);
        for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
            (*it)->recordingStateChanged (1, path, 0);
        return;
    }
    stopTimer();
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        (*it)->recordingStateChanged (0, path, code);
    if ((code == vqxfrm::kRecFinished || code == vqxfrm::kRecStorageShortage) && registerRecording)
        registerRecording (recordingFile);
    // Cleared last, so a listener that calls startRecording from its callback is still refused.
    current.reset();
}

void UiRecorder::tick()
{
    if (control == nullptr)
        return;
    const bool recording = control->isRecording();
    const int seconds = recording ? (int) (control->getRecordingTimeMs() / 1000u) : 0;
    // Ticks within the same second end here, before the volume is asked for its free space.
    if (seconds == lastSeconds)
        return;
    // Signed: free space below the reserve leaves no time at all.
    const std::int64_t remaining = (freeSpace (recordingFile) - control->getMinimumFreeStorage()) / kBytesPerSecond;
    // With 10662160 bytes free and a reserve of 10485760, one second remains and the recording
    // goes on; one byte less gives 0 and stops it, as does reaching 10800 seconds.
    const std::int64_t limit = std::min<std::int64_t> (remaining, kLongestSeconds - seconds);
    if (limit <= 0 && recording)
        control->stopRecording();
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        (*it)->recordingTimeChanged (seconds);
    lastSeconds = seconds;
}

} // namespace djplay
