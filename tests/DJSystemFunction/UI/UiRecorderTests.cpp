// The UI recorder's reports, limits and library entry, over a recorder
// control whose clock the test sets (three hours of recording cannot be
// waited for).
#include "Source/DJSystemFunction/UI/djplay_UiRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Plays the recording engine without making audio: it keeps the recording flag, the storage
// reserve and a count of stops, and ignores the other settings. Stopping sends no result by
// itself, so a test must call report() to let the UI recorder learn the outcome.
class ClockedRecorder : public vqxfrm::IAudioRecorderControl
{
public:
    void startRecording (juce::AudioFormat* format, vqxfrm::RecInfo) override
    {
        // The control owns the format it is handed, so it frees it here; deleting null does
        // nothing.
        delete format;
        recording = true;
    }
    void stopRecording() override
    {
        ++stops;
        recording = false;
    }
    void stopRecordingNow() override { stopRecording(); }
    void setMinimumFreeStorage (std::int64_t bytes) override { reserve = bytes; }
    std::int64_t getMinimumFreeStorage() override { return reserve; }
    void setRecThreadPriority (int) override {}
    void addListener (vqxfrm::IAudioRecordListener* l) override { listener = l; }
    void removeListener (vqxfrm::IAudioRecordListener*) override { listener = nullptr; }
    bool isRecording() override { return recording; }
    bool isWriterIdle() override { return ! recording; }
    bool isReadyToRecord() override { return true; }
    unsigned int getRecordingTimeMs() override { return ms; }
    void setAutoStopSilenceMs (double) override {}
    double getAutoStopSilenceMs() override { return 0.0; }
    void setPreRecording (bool, double) override {}
    void setSilenceThresholdDb (double) override {}
    double getSilenceThresholdDb() override { return 0.0; }
    void setTrackGapMs (double) override {}
    double getTrackGapMs() override { return 0.0; }
    void setNewTrackMinMs (double) override {}
    double getNewTrackMinMs() override { return 0.0; }
    int getNumRecordedFiles() override { return 0; }

    // Delivers a result synchronously on the caller's thread. A listener must have been added
    // first.
    void report (int code)
    {
        vqxfrm::RecResult result;
        result.result = code;
        listener->onRecordingResult (result);
    }

    vqxfrm::IAudioRecordListener* listener = nullptr;
    bool recording = false;
    unsigned int ms = 0;
    std::int64_t reserve = 0;
    int stops = 0;
};

class Screens : public djplay::UiRecorder::Listener
{
public:
    void recordingStateChanged (int recording, const juce::String& path, int result) override
    {
        // The tests compare these strings whole, so the order is fixed: state, path, result.
        lines.push_back ("state " + std::to_string (recording) + " " + path.toStdString() + " " + std::to_string (result));
    }
    void recordingTimeChanged (int seconds) override { lines.push_back ("time " + std::to_string (seconds)); }
    std::vector<std::string> lines;
};

struct RecorderRig
{
    RecorderRig()
    {
        recorder.addListener (&screens);
        // The lambda reads freeBytes when it is called, so a test can still change the value after
        // building the rig.
        recorder.setFreeSpaceSource ([this] (const juce::File&) { return freeBytes; });
        recorder.setRegistrar ([this] (const juce::File& file) { registered.push_back (file.getFileName().toStdString()); });
    }
    // Starts a recording and lets the recorder answer.
    void start()
    {
        ASSERT_TRUE (recorder.startRecording (juce::File ("/music/Recording/Rec-2026-12-16.WAV"), nullptr));
        control.report (vqxfrm::kRecStarted);
    }
    // The recorder's clock at `seconds`, and one timer tick.
    void at (double seconds)
    {
        // The control's clock counts milliseconds, so 1.4 becomes 1400. Calling tick() directly
        // means no message loop has to run.
        control.ms = (unsigned int) (seconds * 1000.0);
        recorder.tick();
    }

    // Declared before the recorder, which takes its address: members are built in this order and
    // destroyed in reverse, so the control outlives the recorder.
    ClockedRecorder control;
    djplay::UiRecorder recorder { &control };
    Screens screens;
    // At 176400 bytes a second this lasts about 72 days, so storage ends no recording unless a
    // test lowers it. The cast comes before the shift because 1 << 40 does not fit a 32-bit int.
    std::int64_t freeBytes = (std::int64_t) 1 << 40;
    std::vector<std::string> registered;
};
} // namespace

TEST (UiRecorder, ReportsTheStartEachNewSecondAndTheEnd)
{
    RecorderRig rig;
    EXPECT_EQ (rig.control.reserve, 10485760);
    rig.start();
    // Nine ticks give five time lines: 0.2 is still second 0, 1.4 and 1.8 repeat 1, and 2.6
    // repeats 2. The jump from 3.0 to 3599.9 reports 3599 alone, without the seconds skipped.
    for (const double s : { 0.2, 1.0, 1.4, 1.8, 2.0, 2.6, 3.0, 3599.9, 3600.0 })
        rig.at (s);
    rig.control.stopRecording();
    rig.control.report (vqxfrm::kRecFinished);
    EXPECT_EQ (rig.screens.lines, (std::vector<std::string> { "state 1 /music/Recording/Rec-2026-12-16.WAV 0", "time 1", "time 2",
                                                              "time 3", "time 3599", "time 3600",
                                                              "state 0 /music/Recording/Rec-2026-12-16.WAV 8" }));
    EXPECT_EQ (rig.registered, std::vector<std::string> { "Rec-2026-12-16.WAV" });
    // A result with no recording of its own is nobody's.
    rig.control.report (vqxfrm::kRecFinished);
    EXPECT_EQ (rig.screens.lines.size(), 7u);
}

TEST (UiRecorder, StopsBeforeTheStorageReserveAndAtThreeHours)
{
    struct Case
    {
        std::int64_t freeAboveReserve;
        double seconds;
        bool stops;
    };
    // A second of recording takes 176400 bytes: 529201 bytes leave three whole seconds, 176399
    // leave none. The last two rows have ample storage, so only the time limit of 3 x 3600 = 10800
    // seconds can stop them.
    const Case cases[] = {
        { 3 * 176400 + 1, 1.0, false }, // three seconds left
        { 176399, 1.0, true },          // less than one
        { -100000, 1.0, true },         // already below the reserve
        { (std::int64_t) 1 << 40, 10799.0, false },
        { (std::int64_t) 1 << 40, 10800.0, true },
    };
    for (const auto& c : cases)
    {
        // A new rig for each case starts the stop count at 0 again.
        RecorderRig rig;
        rig.freeBytes = 10485760 + c.freeAboveReserve;
        rig.start();
        rig.at (c.seconds);
        EXPECT_EQ (rig.control.stops, c.stops ? 1 : 0) << c.freeAboveReserve << " " << c.seconds;
        // The second is reported all the same.
        EXPECT_EQ (rig.screens.lines.back(), "time " + std::to_string ((int) c.seconds));
    }
}

TEST (UiRecorder, AWriteErrorEntersNoLibraryRowAStorageShortageDoes)
{
    for (const int code : { 9, 10, 11 })
    {
        RecorderRig rig;
        rig.start();
        // The test requests no stop first: the result alone must end the current recording,
        // whichever code it carries.
        rig.control.report (code);
        EXPECT_EQ (rig.registered.size(), code == 9 ? 1u : 0u) << code;
        EXPECT_EQ (rig.screens.lines.back(), "state 0 /music/Recording/Rec-2026-12-16.WAV " + std::to_string (code));
        EXPECT_FALSE (rig.recorder.hasCurrentRecording());
    }
}
