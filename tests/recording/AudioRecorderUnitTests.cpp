// The recorder node end to end with the WAV format: what reaches it is in
// the file, results from their causes, pre-recording, stops in every state,
// dropped audio kept as silence, and the real-time contract of processBlock.
#include "RecordingTestSupport.h"

#include "support/MessageThread.h"
#include "support/RealtimeGuard.h"
#include "support/Signals.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cmath>
#include <random>
#include <thread>

namespace
{
using namespace rectest;
using vqxfrm::RecResult;
constexpr double kRate = 44100.0;
constexpr int kFadeIn = 146; // the gain adjuster's first ramp
// One step of a 16-bit sample, the most that a round trip through the file may change a value.
constexpr float kStep = 1.0f / 32768.0f;

// The noise makes neighbouring frames differ irregularly, so audio shifted by a frame shows up in
// a comparison. A fixed seed gives the same signal on each run, and the default peak stays near
// 0.6 + 0.2 = 0.8, below full scale.
std::vector<float> testSignal (std::size_t frames, unsigned seed, float amplitude = 0.6f)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> noise (-0.2f, 0.2f);
    auto s = testkit::sine (523.25, kRate, frames, amplitude);
    for (auto& x : s)
        x += noise (random);
    return s;
}

// The largest difference between the file and the input from `from` on.
float largestDifference (const juce::AudioBuffer<float>& file, int channel, const std::vector<float>& input,
                         std::size_t inputOffset, int from)
{
    // File frame i is compared with input frame inputOffset + i. The input must reach as far as
    // the file does, so callers assert the file's length first.
    float largest = 0.0f;
    for (int i = from; i < file.getNumSamples(); ++i)
        largest = std::max (largest, std::fabs (file.getSample (channel, i) - input[inputOffset + (std::size_t) i]));
    return largest;
}

TEST (AudioRecorderUnit, SixtySecondsAreWrittenAsTheyArrived)
{
    testkit::TemporaryFolder folder;
    RecorderRig rig;
    auto& results = rig.results;
    const auto file = folder.file ("sixty.wav");
    ASSERT_TRUE (rig.start (new juce::WavAudioFormat(), wavInfo (file)));

    // The 123 extra frames end the signal off a whole second: 2,646,123 frames in total, or about
    // 60,002.8 ms. A lost tail would show in the count.
    const auto left = testSignal ((std::size_t) (60 * kRate) + 123, 1);
    // Another seed and level than the left side, so swapped or merged channels fail the
    // comparison.
    const auto right = testSignal (left.size(), 2, 0.3f);
    rig.play (left, right);
    EXPECT_GT (rig.recorder().getRecordingTimeMs(), 59000u);
    rig.recorder().stopRecording();
    // The running time falls back to 0 with the stop, while the captured frame count stays
    // readable for the checks below.
    EXPECT_EQ (rig.recorder().getRecordingTimeMs(), 0u);
    const RecResult* done = results.waitFor (vqxfrm::kRecFinished);
    ASSERT_NE (done, nullptr);

    const auto captured = rig.recorder().getCapturedFrames();
    EXPECT_EQ (captured, (std::int64_t) left.size());
    ASSERT_EQ (done->files.size(), 1);
    EXPECT_EQ (done->files[0].path, file.getFullPathName());
    EXPECT_DOUBLE_EQ (done->files[0].lengthMs, (double) captured * 1000.0 / kRate);
    EXPECT_EQ (done->droppedFrames, 0);

    double rate = 0.0;
    const auto audio = readWav (file, &rate);
    EXPECT_EQ (rate, kRate);
    ASSERT_EQ (audio.getNumSamples(), (int) captured);
    // The first 146 frames are skipped because the gain is still ramping up there.
    EXPECT_LE (largestDifference (audio, 0, left, 0, kFadeIn), kStep);
    EXPECT_LE (largestDifference (audio, 1, right, 0, kFadeIn), kStep);
    EXPECT_TRUE (rig.recorder().isReadyToRecord());
}

// The audio thread can capture a block while the stop is being taken (here
// the format, let go during the stop, plays it): the block reaches the file,
// and the length the stop reports is the length the file holds.
TEST (AudioRecorderUnit, ABlockCapturedWhileTheStopIsTakenIsInTheLengthItReports)
{
    testkit::TemporaryFolder folder;
    RecorderRig rig;
    auto shared = std::make_shared<ProbeFormat::Shared>();
    const auto file = folder.file ("stop.wav");
    ASSERT_TRUE (rig.start (new ProbeFormat (shared), wavInfo (file)));
    const auto tone = testSignal ((std::size_t) kRate, 1);
    rig.play (tone);
    const auto lateBlock = testSignal ((std::size_t) rig.block, 2);
    // Runs when the recorder deletes the format, which places one more block in the middle of the
    // stop.
    shared->onDelete = [&] { rig.play (lateBlock, false); };
    rig.recorder().stopRecording();
    // The callback refers to this test's locals, so it is taken out once the stop has used it.
    shared->onDelete = nullptr;
    const RecResult* done = rig.results.waitFor (vqxfrm::kRecFinished);
    ASSERT_NE (done, nullptr);

    const auto audio = readWav (file);
    EXPECT_EQ (audio.getNumSamples(), (int) (tone.size() + lateBlock.size()));
    ASSERT_EQ (done->files.size(), 1);
    EXPECT_DOUBLE_EQ (done->files[0].lengthMs, audio.getNumSamples() * 1000.0 / kRate);
}

// startRecording takes ownership of the format even when it refuses, which the shared deletion
// counter proves for each case.
TEST (AudioRecorderUnit, RefusedStartsGiveTheirResultsAndDeleteTheFormat)
{
    testkit::TemporaryFolder folder;
    RecorderRig rig;
    auto& results = rig.results;
    auto shared = std::make_shared<ProbeFormat::Shared>();

    const auto existing = folder.file ("exists.wav");
    existing.replaceWithText ("x");
    const auto aFile = folder.file ("plain");
    aFile.replaceWithText ("x");

    // info is a function, so the settings are built when the case runs. expected is the result
    // code the listener must hear.
    struct Case
    {
        const char* name;
        std::function<vqxfrm::RecInfo()> info;
        int expected;
        bool nullFormat = false;
        std::int64_t minimumFree = 1000000;
    };
    // Each case spoils one thing and leaves the rest valid. The uncreatable folder has a plain
    // file as its parent, the unopenable name is 300 characters long, beyond the usual limit of
    // 255, and 1 << 62 bytes is more free space than a disk has.
    const Case cases[] = {
        { "no channels", [&] { auto i = wavInfo (folder.file ("a.wav")); i.numChannels = 0; return i; }, 1 },
        { "three channels", [&] { auto i = wavInfo (folder.file ("a.wav")); i.numChannels = 3; return i; }, 1 },
        { "rate 0", [&] { auto i = wavInfo (folder.file ("a.wav")); i.sampleRate = 0; return i; }, 1 },
        { "bits 0", [&] { auto i = wavInfo (folder.file ("a.wav")); i.bitsPerSample = 0; return i; }, 1 },
        { "no format", [&] { return wavInfo (folder.file ("a.wav")); }, 1, true },
        { "folder not creatable", [&] { return wavInfo (aFile.getChildFile ("sub/a.wav")); }, 3 },
        { "file exists", [&] { return wavInfo (existing); }, 4 },
        { "too little space", [&] { return wavInfo (folder.file ("a.wav")); }, 5, false, (std::int64_t) 1 << 62 },
        { "cannot open", [&] { return wavInfo (folder.file (juce::String::repeatedString ("n", 300) + ".wav")); }, 6 },
        { "no writer", [&] { auto i = wavInfo (folder.file ("a.wav")); i.bitsPerSample = 13; return i; }, 7 },
        { "rate pair refused", [&] { return wavInfo (folder.file ("a.wav"), 44123); }, 11 },
    };

    // Runs on over the cases, as the deletion counter does. Ten of the eleven cases make a format;
    // the one without leaves both counts alone.
    int formatsMade = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Emptied so that the size check below counts the results of this case alone.
        results.results.clear();
        rig.recorder().setMinimumFreeStorage (c.minimumFree);
        juce::AudioFormat* format = c.nullFormat ? nullptr : new ProbeFormat (shared);
        formatsMade += c.nullFormat ? 0 : 1;
        rig.recorder().startRecording (format, c.info());
        ASSERT_NE (results.waitFor (c.expected), nullptr);
        // The result can be heard before the recorder is ready again. Starting the next case too
        // early would give busy instead of the expected code.
        testkit::pumpMessagesUntil ([&] { return rig.recorder().isReadyToRecord(); }, 5000);
        EXPECT_EQ (results.results.size(), 1u);
        EXPECT_TRUE (results.results[0].files.isEmpty());
        EXPECT_EQ (shared->deleted.load(), formatsMade);
        // A refused start leaves no file behind. The cases share this name, so a leftover would
        // also turn the next one into "file exists".
        EXPECT_FALSE (folder.file ("a.wav").exists());
        EXPECT_TRUE (rig.recorder().isReadyToRecord());
    }
    rig.recorder().setMinimumFreeStorage (1000000);

    // A second start while one runs.
    results.results.clear();
    rig.recorder().startRecording (new ProbeFormat (shared), wavInfo (folder.file ("first.wav")));
    // Comes before any message is pumped, so the recorder must count as busy from the first call
    // on, not from the started result.
    rig.recorder().startRecording (new ProbeFormat (shared), wavInfo (folder.file ("second.wav")));
    ASSERT_NE (results.waitFor (vqxfrm::kRecBusy), nullptr);
    // Only the refused second format is gone here (10 + 1); the first is still in use and follows
    // when its recording finishes (10 + 2).
    EXPECT_EQ (shared->deleted.load(), formatsMade + 1);
    ASSERT_NE (results.waitFor (vqxfrm::kRecStarted), nullptr);
    rig.playSilence (4410);
    rig.recorder().stopRecording();
    ASSERT_NE (results.waitFor (vqxfrm::kRecFinished), nullptr);
    EXPECT_EQ (shared->deleted.load(), formatsMade + 2);
    EXPECT_FALSE (folder.file ("second.wav").exists());
}

// Nobody calls stopRecording here: the recorder has to notice the trouble itself, end, and still
// list the partial file.
TEST (AudioRecorderUnit, StorageShortageAndAVanishedFileEndWithThePartialFile)
{
    for (int cause : { vqxfrm::kRecStorageShortage, vqxfrm::kRecWriteError })
    {
        SCOPED_TRACE (cause);
        testkit::TemporaryFolder folder;
        RecorderRig rig;
        auto& results = rig.results;
        auto shared = std::make_shared<ProbeFormat::Shared>();
        const auto file = folder.file ("partial.wav");
        ASSERT_TRUE (rig.start (new ProbeFormat (shared), wavInfo (file)));
        rig.play (testSignal (2 * (std::size_t) kRate, 3));
        // Lets the audio reach the file before the trouble starts, otherwise the partial file
        // could be almost empty.
        rig.waitForWriter();

        // Raising the limit beyond any disk's free space acts as a shortage without filling the
        // disk.
        if (cause == vqxfrm::kRecStorageShortage)
            rig.recorder().setMinimumFreeStorage ((std::int64_t) 1 << 62);
        else
            file.deleteFile();
        const RecResult* end = results.waitFor (cause);
        ASSERT_NE (end, nullptr);
        EXPECT_FALSE (rig.recorder().isRecording());
        EXPECT_TRUE (rig.recorder().isWriterIdle());
        EXPECT_EQ (shared->deleted.load(), 1);
        ASSERT_EQ (end->files.size(), 1);
        EXPECT_EQ (end->files[0].path, file.getFullPathName());
        // In the other case the file has been deleted, so there is nothing to read back.
        if (cause == vqxfrm::kRecStorageShortage)
        {
            // What was written is in the file, and the entry says how long.
            const auto audio = readWav (file);
            // At least one of the two seconds played must have survived.
            EXPECT_GE (audio.getNumSamples(), (int) kRate);
            EXPECT_NEAR (end->files[0].lengthMs, audio.getNumSamples() * 1000.0 / kRate, 1e-6);
        }
        rig.recorder().setMinimumFreeStorage (1000000);
    }
}

TEST (AudioRecorderUnit, PreRecordingStartsWithTheAudioHeardBefore)
{
    // 2000 ms yields only 66,150 frames, which is 1.5 s, so longer requests are capped there. 500
    // ms lies below the cap and gives its full 22,050 frames.
    const struct
    {
        double ms;
        int frames;
    } cases[] = { { 2000.0, 66150 }, { 500.0, 22050 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ms);
        testkit::TemporaryFolder folder;
        RecorderRig rig;
        auto& results = rig.results;
        // Has to be on before the first audio is played, since only what is heard from then on can
        // be put in front of a recording.
        rig.recorder().setPreRecording (true, c.ms);

        // A sawtooth whose neighbouring values lie 1.6 steps apart.
        std::vector<float> saw (5 * (std::size_t) kRate);
        // One frame adds 1/20,000, more than the 1/32,768 tolerated, so an offset of a single
        // frame fails the comparison. The ramp repeats after 20,000 frames; the length check
        // covers shifts of that size.
        for (std::size_t i = 0; i < saw.size(); ++i)
            saw[i] = (float) (i % 20000) / 20000.0f - 0.5f;
        // Three seconds, more than the longest pre-recording, so the file must begin inside this
        // part and not at its start.
        const std::size_t before = 3 * (std::size_t) kRate;
        rig.play (std::vector<float> (saw.begin(), saw.begin() + (long) before));

        const auto file = folder.file ("pre.wav");
        ASSERT_TRUE (rig.start (new juce::WavAudioFormat(), wavInfo (file)));
        rig.play (std::vector<float> (saw.begin() + (long) before, saw.end()));
        rig.recorder().stopRecording();
        ASSERT_NE (results.waitFor (vqxfrm::kRecFinished), nullptr);

        const auto audio = readWav (file);
        // For 2000 ms: 66,150 frames from before the start plus the 88,200 played after it make
        // 154,350.
        ASSERT_EQ (audio.getNumSamples(), c.frames + (int) (saw.size() - before));
        // The file's first frame is input frame 132,300 - 66,150 = 66,150 in the 2000 ms case. The
        // comparison starts at 0, with no fade-in allowed, because the audio was already running.
        EXPECT_LE (largestDifference (audio, 0, saw, before - (std::size_t) c.frames, 0), kStep);

        // Pre-recording goes on: the next recording starts the same way.
        EXPECT_TRUE (rig.recorder().isReadyToRecord());
    }
}

// The stop must neither be lost nor cancel the start: both the started and the finished result
// arrive, and the file exists although no audio was played.
TEST (AudioRecorderUnit, AStopWhileStartingIsKept)
{
    testkit::TemporaryFolder folder;
    RecorderRig rig;
    auto& results = rig.results;
    rig.recorder().startRecording (new juce::WavAudioFormat(), wavInfo (folder.file ("short.wav")));
    rig.recorder().stopRecording(); // before the REC thread has created the writer
    ASSERT_NE (results.waitFor (vqxfrm::kRecFinished), nullptr);
    EXPECT_TRUE (results.has (vqxfrm::kRecStarted));
    EXPECT_FALSE (rig.recorder().isRecording());
    EXPECT_TRUE (folder.file ("short.wav").existsAsFile());
}

TEST (AudioRecorderUnit, StopRecordingNowFinishesOnTheCallersThread)
{
    testkit::TemporaryFolder folder;
    RecorderRig rig;
    auto& results = rig.results;
    const auto file = folder.file ("now.wav");
    ASSERT_TRUE (rig.start (new juce::WavAudioFormat(), wavInfo (file)));
    // Seven frames more than 3 s, so the end doesn't fall on a round count.
    const auto signal = testSignal (3 * (std::size_t) kRate + 7, 5);
    rig.play (signal);
    rig.recorder().stopRecordingNow();
    // Looks at the results already received, without waiting. The file is read straight after, so
    // audio still queued must have been written within the call.
    ASSERT_TRUE (results.has (vqxfrm::kRecFinished)); // delivered at once
    const auto audio = readWav (file);
    ASSERT_EQ (audio.getNumSamples(), (int) signal.size());
    EXPECT_LE (largestDifference (audio, 0, signal, 0, kFadeIn), kStep);
}

// Dropped audio may cost sound but not time: the file stays as long as what was played, so later
// audio keeps its position.
TEST (AudioRecorderUnit, AudioTheWriterCouldNotTakeIsCountedAndKeptAsSilence)
{
    testkit::TemporaryFolder folder;
    RecorderRig rig;
    auto& results = rig.results;
    auto shared = std::make_shared<ProbeFormat::Shared>();
    const auto file = folder.file ("stalled.wav");
    ASSERT_TRUE (rig.start (new ProbeFormat (shared), wavInfo (file)));

    rig.play (testSignal ((std::size_t) kRate, 6), false);
    // The writer catches up first, so that the losses come from the stall and not from this
    // opening second.
    rig.waitForWriter();
    shared->stall.store (true);
    // Hold the writer up in its next write, then play more than the ring holds.
    const auto signal = testSignal (4 * (std::size_t) kRate, 7);
    rig.play (signal, false);
    shared->stall.store (false);
    rig.play (testSignal ((std::size_t) kRate, 8), true);
    rig.recorder().stopRecording();
    const RecResult* done = results.waitFor (vqxfrm::kRecFinished);
    ASSERT_NE (done, nullptr);
    EXPECT_GT (done->droppedFrames, 0);

    const auto audio = readWav (file);
    EXPECT_EQ (audio.getNumSamples(), (int) rig.recorder().getCapturedFrames());
    // 1 + 4 + 1 s, which shows that the captured count includes the dropped frames.
    EXPECT_EQ (rig.recorder().getCapturedFrames(), 6 * (std::int64_t) kRate);
    // The dropped blocks are silent in the file.
    std::int64_t silentFrames = 0;
    // A frame counts as silent when both channels are exactly zero. Real audio can be zero by
    // chance and the fade-in starts low, so the total may exceed the dropped frames but not fall
    // short.
    for (int i = 0; i < audio.getNumSamples(); ++i)
        silentFrames += audio.getSample (0, i) == 0.0f && audio.getSample (1, i) == 0.0f ? 1 : 0;
    EXPECT_GE (silentFrames, done->droppedFrames);
}

TEST (AudioRecorderUnit, ProcessBlockWithTheJudgeKeepsTheRealtimeContract)
{
    if (! testkit::RealtimeGuard::isAvailable())
        GTEST_SKIP() << "no real-time guard in this build";
    testkit::TemporaryFolder folder;
    RecorderRig rig;
    auto& results = rig.results;
    // Pre-recording, track splitting and the silence stop are all switched on, so that
    // processBlock runs its optional work under the guard too.
    rig.recorder().setPreRecording (true, 1000.0);
    rig.playSilence (22050);
    auto info = wavInfo (folder.file ("guarded.wav"));
    info.trackSplitMode = 2;
    info.stopOnSilence = true;
    // Shorter than the default 20 s, so the 6 s of silence below are enough to end the recording.
    rig.recorder().setAutoStopSilenceMs (4000.0);
    ASSERT_TRUE (rig.start (new juce::WavAudioFormat(), info));

    // Clears what the setup may have caused; the count then covers just the two plays that follow.
    testkit::RealtimeGuard::resetViolations();
    rig.play (testkit::sine (440.0, kRate, 7 * (std::size_t) kRate, 0.5));
    rig.playSilence (6 * (std::size_t) kRate); // ends it
    const auto violations = testkit::RealtimeGuard::violationCount();
    EXPECT_EQ (violations, 0u) << testkit::RealtimeGuard::describeViolations();
    const RecResult* done = results.waitFor (vqxfrm::kRecFinished);
    ASSERT_NE (done, nullptr);
    EXPECT_TRUE (done->stoppedBySilence);
}

TEST (AudioRecorderUnit, DeletingTheRecorderMidRecordingFinishesTheFile)
{
    testkit::TemporaryFolder folder;
    const auto file = folder.file ("deleted.wav");
    const auto signal = testSignal (2 * (std::size_t) kRate, 9);
    {
        RecorderRig rig;
        ASSERT_TRUE (rig.start (new juce::WavAudioFormat(), wavInfo (file)));
        rig.play (signal);
    }
    const auto audio = readWav (file);
    ASSERT_EQ (audio.getNumSamples(), (int) signal.size());
    EXPECT_LE (largestDifference (audio, 0, signal, 0, kFadeIn), kStep);
}

// Each result reaches every listener in one message: a script that answers
// on one listener's result and at once lists the library (where another
// listener enters the recording) must not run in between. Refused starts
// from another thread post their results while a third thread keeps
// posting messages, as a running application's timers do.
TEST (AudioRecorderUnit, EveryListenerHearsAResultInTheSameMessage)
{
    struct Probe : vqxfrm::IAudioRecordListener
    {
        std::function<void()> heard;
        void onRecordingResult (const RecResult&) override { heard(); }
    };
    vqxfrm::AudioRecorderUnit recorder (nullptr);
    // Shared, because a posted message may still be queued when this function's locals are gone;
    // each message holds its own reference.
    auto othersRun = std::make_shared<std::atomic<int>> (0);
    // Filled by the listeners on the message thread and read there too, so they need no lock.
    std::vector<int> seenByFirst, seenBySecond;
    Probe first, second;
    // Each listener notes how many foreign messages have run so far. Equal numbers for a result
    // mean that none ran between the two.
    first.heard = [&] { seenByFirst.push_back (othersRun->load()); };
    second.heard = [&] { seenBySecond.push_back (othersRun->load()); };
    recorder.addListener (&first);
    recorder.addListener (&second);

    constexpr int kResults = 300;
    std::atomic<bool> refusing { true };
    std::atomic<int> posted { 0 };
    std::thread poster ([&] {
        while (refusing.load())
        {
            // A bounded backlog: the message thread keeps up.
            if (posted.load() - othersRun->load() < 64)
            {
                // Counted before it is posted, so the backlog computed above can't become
                // negative.
                posted.fetch_add (1);
                juce::MessageManager::callAsync ([othersRun] { othersRun->fetch_add (1); });
            }
            std::this_thread::yield();
        }
    });
    std::thread refuser ([&] {
        for (int i = 0; i < kResults; ++i)
        {
            // A null format is refused at once, which gives a result without a recording.
            recorder.startRecording (nullptr, {});
            // The pause spreads the results among the other messages instead of posting them in
            // one burst.
            std::this_thread::sleep_for (std::chrono::microseconds (50));
        }
    });
    testkit::pumpMessagesUntil ([&] { return seenBySecond.size() == (std::size_t) kResults; }, 60000);
    // The poster runs until the refuser is done, so foreign messages compete with the results to
    // the end.
    refuser.join();
    refusing.store (false);
    poster.join();
    // Runs the remaining messages, so none is left over for a later test.
    testkit::pumpMessagesUntil ([&] { return othersRun->load() == posted.load(); }, 60000);
    recorder.removeListener (&first);
    recorder.removeListener (&second);

    ASSERT_EQ (seenByFirst.size(), (std::size_t) kResults);
    // Compares result by result: entry i of both lists must show the same count.
    EXPECT_EQ (seenByFirst, seenBySecond);
}

} // namespace
