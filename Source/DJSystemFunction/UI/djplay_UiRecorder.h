#pragma once

#include "Source/recording/IAudioRecorderControl.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

namespace djplay
{

// The UI side of the recorder: it starts and stops recordings for the record
// button, counts the recording time once per second for the screens, stops a
// recording before the free space on its volume falls below the reserve
// plus one second of audio or when it reaches three hours, and enters a
// finished recording in the library.
//
// Threads: message thread throughout (the recorder's results arrive there;
// the 200 ms timer runs there while a recording runs).
class UiRecorder : public vqxfrm::IAudioRecordListener, private juce::Timer
{
public:
    // Storage kept free on the recording's volume (10 MiB).
    static constexpr std::int64_t kReservedBytes = 10485760;
    // One second of 44.1 kHz, 16-bit stereo audio.
    static constexpr std::int64_t kBytesPerSecond = 176400;
    static constexpr int kLongestSeconds = 10800;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        // recording: 1 when it started, 0 when it ended with `result`.
        virtual void recordingStateChanged (int /*recording*/, const juce::String& /*path*/, int /*result*/) {}
        virtual void recordingTimeChanged (int /*seconds*/) {}
    };

    // Listens to `control` (may be null: a recorder-less system) and sets
    // its reserve.
    explicit UiRecorder (vqxfrm::IAudioRecorderControl* control);
    ~UiRecorder() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // The record button: records into `file` with `format` (owned from now
    // on). The answer comes to the listeners. False when there is no
    // recorder or a recording is on its way.
    bool startRecording (const juce::File& file, juce::AudioFormat* format);
    // The same with the whole description (its file path names the file);
    // the recorder gets a copy and this object keeps the description until
    // the recording ends.
    bool startRecording (const vqxfrm::RecInfo& description, juce::AudioFormat* format);
    // Ends the running recording; the result comes to the listeners.
    void stopRecording();
    bool hasCurrentRecording() const noexcept { return current != nullptr; }
    // The folder the record button records into (empty until it first
    // chooses one) and the name of its latest file, without the folder.
    void setRecordingFolder (const juce::String& path) { recordingFolder = path; }
    const juce::String& getRecordingFolder() const noexcept { return recordingFolder; }
    void setCurrentFileName (const juce::String& name) { currentFileName = name; }
    const juce::String& getCurrentFileName() const noexcept { return currentFileName; }
    vqxfrm::IAudioRecorderControl* getControl() const noexcept { return control; }

    // Free bytes on the volume of a file (the test hook replaces the
    // volume's own answer).
    void setFreeSpaceSource (std::function<std::int64_t (const juce::File&)> source) { freeSpace = std::move (source); }
    // Where a finished recording enters the library.
    void setRegistrar (std::function<void (const juce::File&)> registrar) { registerRecording = std::move (registrar); }

    void onRecordingResult (const vqxfrm::RecResult& result) override;
    // One look at the recording time (the timer's work, every 200 ms).
    void tick();

private:
    void timerCallback() override { tick(); }

    vqxfrm::IAudioRecorderControl* const control;
    std::unique_ptr<vqxfrm::RecInfo> current;
    juce::File recordingFile;
    juce::String recordingFolder, currentFileName;
    int lastSeconds = 0;
    std::vector<Listener*> listeners;
    std::function<std::int64_t (const juce::File&)> freeSpace;
    std::function<void (const juce::File&)> registerRecording;
};

} // namespace djplay
