#pragma once

#include "Compressor.h"
#include "IAudioRecorderControl.h"
#include "RecorderRing.h"
#include "VqxThreadedWriter.h"

#include "Source/Audio/AudioGraph/IAudioProcessUnit.h"
#include "Source/Audio/DSP/Float2Module/SRC/Float2_SamplingFunctionSRC.h"
#include "Source/Audio/DSP/FloatModule/LevelMeter/ILevelMeter.h"
#include "Source/Common/Locks/PriorityInheritanceMutex.h"

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

namespace vqxfrm
{

// The audio-graph node that records whatever reaches its input. The audio
// thread copies each block into a ring (RecorderRing); a writer
// (VqxThreadedWriter) on the recorder's own "REC Thread" drains the ring
// through the limiter into the format writer. Commands arrive through
// IAudioRecorderControl; results go to the listeners on the message thread.
// Optional: pre-recording (up to 1.5 s of audio from before the start),
// automatic split positions and stop on long silence (AutoTrackSplitJudge).
//
// Threads:
// - processBlock on the audio thread: ring write, frame count, judge. It
//   allocates nothing, takes no lock and never touches the writer: it reads
//   atomic flags only. A silence stop decided there halts the capture and is
//   carried out on the REC thread.
// - REC thread: the start, stop and error tasks and the writer.
// - Control operations on any other thread (the message thread in
//   practice); they are serialised among themselves and with the tasks by
//   the control lock. The writer is deleted only under the writer lock.
class AudioRecorderUnit : public IAudioProcessUnit,
                          public IAudioRecorderControl,
                          public juce::TimeSliceClient,
                          public VqxThreadedWriter::Listener
{
public:
    class AutoTrackSplitJudge;

    // A job for the REC thread; every task returns 0.
    class TaskOnRecThread : public virtual ExistenceConfirmable
    {
    public:
        explicit TaskOnRecThread (AudioRecorderUnit& r) : recorder (r) {}
        virtual ~TaskOnRecThread() = default;
        virtual int run() = 0;

    protected:
        AudioRecorderUnit& recorder;
    };

    static constexpr int kOutputBufferSize = 32768;
    static constexpr std::int64_t kDefaultMinimumFreeStorage = 1000000;
    static constexpr int kMaxSplitPositions = 4096;

    // `judgeMeter`: the two-channel meter the judge reads (may be null: the
    // judge then hears silence).
    explicit AudioRecorderUnit (ILevelMeter* judgeMeter);
    ~AudioRecorderUnit() override;

    void prepareToPlay (double sampleRate, int blockSize) override;
    using IAudioProcessUnit::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void startRecording (juce::AudioFormat* format, RecInfo info) override;
    void stopRecording() override;
    void stopRecordingNow() override;
    void setMinimumFreeStorage (std::int64_t bytes) override;
    std::int64_t getMinimumFreeStorage() override { return minimumFreeStorage.load(); }
    void setRecThreadPriority (int priority) override;
    // The processor's own listener registration stays reachable beside this one.
    using juce::AudioProcessor::addListener;
    using juce::AudioProcessor::removeListener;
    void addListener (IAudioRecordListener* listener) override;
    void removeListener (IAudioRecordListener* listener) override;
    bool isRecording() override { return recording.load (std::memory_order_acquire); }
    bool isWriterIdle() override { return ! writerAlive.load (std::memory_order_acquire); }
    bool isReadyToRecord() override { return ! isRecording() && isWriterIdle(); }
    unsigned int getRecordingTimeMs() override;
    void setAutoStopSilenceMs (double ms) override;
    double getAutoStopSilenceMs() override;
    void setPreRecording (bool on, double ms) override;
    void setSilenceThresholdDb (double db) override;
    double getSilenceThresholdDb() override;
    void setTrackGapMs (double ms) override;
    double getTrackGapMs() override;
    void setNewTrackMinMs (double ms) override;
    double getNewTrackMinMs() override;
    int getNumRecordedFiles() override;

    void notifyOfAllDataFlushed() override;
    void notifyOfShortageInStorageCapacity() override;
    void notifyOfWritingError() override;

    int useTimeSlice() override;

    // Builds the writer for a started recording and makes it current.
    virtual void createThreadedWriter (std::unique_ptr<juce::AudioFormatWriter> formatWriter,
                                       juce::OutputStream* stream, bool useRateConversion);

    // Delivers `result` to every listener on the message thread (at once
    // when called there).
    void reqNotifyListenersOfResultOnMessageThread (const RecResult& result);

    // Frames handed to the recording since its start (audio thread counts).
    std::int64_t getCapturedFrames() const noexcept { return capturedFrames.load (std::memory_order_acquire); }
    // Frames waiting in the ring for the writer.
    int getFramesInRing() const noexcept { return ring.available(); }
    double getGraphRate() const noexcept { return graphRate.load (std::memory_order_relaxed); }
    AutoTrackSplitJudge& getJudge() noexcept { return *judge; }
    Compressor& getLimiter() noexcept { return limiter; }

private:
    struct Listeners;
    class NotifyListenerTask;

    // The framework's time-slice thread with its priority setter open.
    struct RecThread : juce::TimeSliceThread
    {
        using juce::TimeSliceThread::TimeSliceThread;
        using juce::Thread::setPriority;
    };

    void postTaskToRecThread (std::unique_ptr<TaskOnRecThread> task);
    void runStartTask();
    void finishWithResult (int code, std::uint64_t writerId);
    void setLastEntryLength (double recordedMs);
    RecResult makeFinishedResult (bool stoppedBySilenceFlag);
    void deleteWriter();
    void deliverHere (const RecResult& result);
    void runJudge (int numFrames) noexcept;
    juce::Array<double> copySplitPositions() const;

    juce::Array<RecordedFile> fileList;
    RecThread recThread { "REC Thread" };
    RecorderRing ring;
    Compressor limiter { "comp" };
    VqxThreadedWriter* writer = nullptr;       // under writerLock
    std::uint64_t writerId = 0;               // the current writer's number
    std::uint64_t writersMade = 0;
    std::unique_ptr<juce::AudioFormat> format; // under controlLock
    RecInfo info;                              // under controlLock
    std::atomic<bool> recording { false };
    std::atomic<bool> writerAlive { false };
    std::atomic<double> graphRate { 44100.0 };
    std::atomic<double> framePeriod { 1.0 / 44100.0 };
    int blockSize = 0;
    std::atomic<std::int64_t> capturedFrames { 0 };
    std::atomic<bool> preRecording { false };
    double preRecordingMs = 0.0;

    // Split positions: appended by the audio thread into fixed storage, the
    // count published with release; read after the capture has stopped.
    std::array<double, kMaxSplitPositions> splitPositions {};
    std::atomic<int> numSplitPositions { 0 };
    std::atomic<bool> judgeSplits { false };
    std::atomic<bool> judgeStopOnSilence { false };
    std::unique_ptr<AutoTrackSplitJudge> judge;

    std::atomic<std::int64_t> minimumFreeStorage { kDefaultMinimumFreeStorage };
    std::shared_ptr<Listeners> listeners;

    std::mutex taskLock;
    std::deque<std::unique_ptr<TaskOnRecThread>> tasks; // under taskLock
    bool clientRegistered = false;                      // under taskLock

    std::recursive_mutex controlLock;
    PriorityInheritanceMutex writerLock { PriorityInheritanceMutex::Kind::recursive };
    f2dsp::SamplingFunctionSRC<Float2> converter;
    std::atomic<bool> stoppedBySilence { false };
    std::atomic<bool> captureHalted { false };       // the judge ended the capture
    std::atomic<bool> silenceStopPending { false };  // ... and the REC thread stops the recording
    bool stopWhileStarting = false;                  // under controlLock
    std::atomic<std::uint64_t> errorReportedFor { 0 };
};

} // namespace vqxfrm
