#include "AudioRecorderUnit.h"

#include "AutoTrackSplitJudge.h"

#include "Source/Common/CommonMessage/CallFunctionOnMessageThread.h"
#include "Source/Common/CommonMessage/TaskOnThread.h"

#include <algorithm>
#include <limits>

namespace vqxfrm
{

// The listener list, shared with the message-thread tasks that carry
// results, so a task that arrives after the recorder or the listener has
// gone calls nobody.
struct AudioRecorderUnit::Listeners
{
    std::recursive_mutex lock;
    juce::Array<IAudioRecordListener*> list;

    IAudioRecordListener* get (int index)
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        return index < list.size() ? list.getUnchecked (index) : nullptr;
    }

    bool contains (IAudioRecordListener* l)
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        return list.contains (l);
    }
};

// Carries one result to every listener that was there when it was posted:
// all of them hear it in one message, so nothing else the message thread
// runs (a script's next command, say) sees the result given to one listener
// and not yet to another.
class AudioRecorderUnit::NotifyListenerTask : public TaskOnThread
{
public:
    NotifyListenerTask (std::shared_ptr<Listeners> all, juce::Array<IAudioRecordListener*> those, const RecResult& r)
        : listeners (std::move (all)), targets (std::move (those)), result (r)
    {
    }

    bool run() override
    {
        for (auto* listener : targets)
            if (listeners->contains (listener))
                listener->onRecordingResult (result);
        return true;
    }

private:
    std::shared_ptr<Listeners> listeners;
    juce::Array<IAudioRecordListener*> targets;
    RecResult result;
};

//==============================================================================
AudioRecorderUnit::AudioRecorderUnit (ILevelMeter* judgeMeter)
    : ring (2, RecorderRing::kDefaultLength),
      judge (std::make_unique<AutoTrackSplitJudge> (judgeMeter)),
      listeners (std::make_shared<Listeners>())
{
    limiter.setSampleRate (44100);
    limiter.setIntegerParameter (960);
    limiter.prepare();
}

AudioRecorderUnit::~AudioRecorderUnit()
{
    stopRecording();
    // The REC thread finishes the file (a recording still starting is
    // stopped as soon as its writer exists).
    for (int i = 0; i < 2000 && (recording.load() || writerAlive.load()); ++i)
    {
        if (recording.load() && ! recThread.isThreadRunning())
            break;
        juce::Thread::sleep (1);
        stopRecording();
    }
    {
        const std::lock_guard<PriorityInheritanceMutex> guard (writerLock);
        deleteWriter();
    }
    recThread.removeTimeSliceClient (this);
    recThread.stopThread (1000);
    {
        const std::lock_guard<std::mutex> guard (taskLock);
        tasks.clear();
    }
    const std::lock_guard<std::recursive_mutex> guard (listeners->lock);
    listeners->list.clear();
}

//==============================================================================
void AudioRecorderUnit::prepareToPlay (double rate, int block)
{
    if ((int) rate < 1 || block < 1)
        return;
    if (std::abs (rate - graphRate.load()) >= std::numeric_limits<double>::epsilon())
    {
        if (recording.load() || writerAlive.load())
            return;
        const int output = converter.getOutputSamplingRate() < 1 ? 44100 : converter.getOutputSamplingRate();
        converter.init ((int) rate, output);
        graphRate.store (rate);
        framePeriod.store (1.0 / rate);
        judge->setSampleRate (rate, 1.0 / rate);
    }
    else if (block == blockSize)
    {
        if (converter.getInputSamplingRate() < 1)
            converter.init ((int) rate, 44100);
        return;
    }
    if (converter.getInputSamplingRate() < 1)
        converter.init ((int) rate, 44100);
    blockSize = block;
    setPlayConfigDetails (2, 2, rate, block);
}

void AudioRecorderUnit::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int n = buffer.getNumSamples();
    if (n <= 0)
        return;
    const bool isRec = recording.load (std::memory_order_acquire);
    const bool capture = isRec ? ! captureHalted.load (std::memory_order_acquire)
                               : (preRecording.load (std::memory_order_acquire)
                                  && ! writerAlive.load (std::memory_order_acquire));
    if (! capture)
        return;

    // A dropped block still counts: the writer puts silence in its place.
    ring.write (buffer, n);
    capturedFrames.fetch_add (n, std::memory_order_acq_rel);

    if (isRec && (judgeSplits.load (std::memory_order_relaxed) || judgeStopOnSilence.load (std::memory_order_relaxed)))
        runJudge (n);
}

void AudioRecorderUnit::runJudge (int n) noexcept
{
    double splitMs = 0.0;
    const auto decision = judge->step (n, capturedFrames.load (std::memory_order_relaxed), graphRate.load (std::memory_order_relaxed), splitMs);
    if (decision == AutoTrackSplitJudge::Decision::newTrack)
    {
        const int count = numSplitPositions.load (std::memory_order_relaxed);
        if (judgeSplits.load (std::memory_order_relaxed) && splitMs > 0.0 && count < kMaxSplitPositions)
        {
            splitPositions[(std::size_t) count] = splitMs;
            numSplitPositions.store (count + 1, std::memory_order_release);
        }
    }
    else if (decision == AutoTrackSplitJudge::Decision::stop && judgeStopOnSilence.load (std::memory_order_relaxed))
    {
        // The file ends here; the REC thread ends the recording.
        stoppedBySilence.store (true, std::memory_order_release);
        captureHalted.store (true, std::memory_order_release);
        silenceStopPending.store (true, std::memory_order_release);
    }
}

//==============================================================================
void AudioRecorderUnit::startRecording (juce::AudioFormat* formatObject, RecInfo newInfo)
{
    std::unique_ptr<juce::AudioFormat> owned (formatObject);
    const auto refuse = [this] (int code) {
        RecResult result;
        result.result = code;
        reqNotifyListenersOfResultOnMessageThread (result);
    };

    if (newInfo.sampleRate < 1 || (newInfo.numChannels != 1 && newInfo.numChannels != 2) || newInfo.bitsPerSample < 1
        || newInfo.filePath.isEmpty() || owned == nullptr)
    {
        owned.reset();
        refuse (kRecRefused);
        return;
    }

    std::unique_lock<std::recursive_mutex> guard (controlLock);
    if (isRecording() || ! isReadyToRecord())
    {
        owned.reset();
        guard.unlock();
        refuse (kRecBusy);
        return;
    }

    format = std::move (owned);
    info = newInfo;
    judgeSplits.store (info.trackSplitMode == 2);
    judgeStopOnSilence.store (info.stopOnSilence);
    fileList.clear();
    const auto path = juce::File::isAbsolutePath (info.filePath)
                        ? juce::File (info.filePath)
                        : juce::File::getCurrentWorkingDirectory().getChildFile (info.filePath);
    fileList.add ({ path.getFullPathName(), 0.0 });
    numSplitPositions.store (0);

    // No writer reads the ring now, and the audio thread only writes it in
    // hold mode.
    ring.clearGaps();
    if (ring.getNumChannels() < info.numChannels)
    {
        ring.resize (info.numChannels);
    }
    else if (preRecording.load())
    {
        const int length = ring.getLength();
        const int h = std::min (length * 3 / 4, (int) (preRecordingMs * graphRate.load() * 0.001));
        if (h >= 0 && h < length)
            ring.placeReadBehind (h);
        ring.setHold (false);
    }
    else
    {
        ring.empty();
    }

    capturedFrames.store (0);
    if (info.trackSplitMode == 2 || info.stopOnSilence)
        judge->reset();
    captureHalted.store (false);
    silenceStopPending.store (false);
    stopWhileStarting = false;
    stoppedBySilence.store (false);
    recording.store (true, std::memory_order_release);

    if (! recThread.isThreadRunning())
        recThread.startThread();

    struct OnStartingRecTask : TaskOnRecThread
    {
        using TaskOnRecThread::TaskOnRecThread;
        int run() override
        {
            recorder.runStartTask();
            return 0;
        }
    };
    postTaskToRecThread (std::make_unique<OnStartingRecTask> (*this));
}

void AudioRecorderUnit::runStartTask()
{
    std::unique_lock<std::recursive_mutex> guard (controlLock);
    juce::File target;
    bool created = false;
    const auto fail = [&] (int code) {
        recording.store (false, std::memory_order_release);
        format.reset();
        if (created)
            target.deleteFile();
        RecResult result;
        result.result = code;
        guard.unlock();
        reqNotifyListenersOfResultOnMessageThread (result);
    };

    if (! recording.load())
        return; // stopped for good before it began (the recorder is going)
    if (fileList.isEmpty())
        return fail (kRecInternalFailure);

    target = juce::File (fileList.getLast().path);
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return fail (kRecNoFolder);
    if (target.exists())
        return fail (kRecFileExists);
    if (target.getBytesFreeOnVolume() < minimumFreeStorage.load())
        return fail (kRecNoSpaceAtStart);

    auto stream = std::make_unique<juce::FileOutputStream> (target, kOutputBufferSize);
    created = target.existsAsFile();
    if (! stream->openedOk())
        return fail (kRecCannotOpen);
    if (format == nullptr)
        return fail (kRecInternalFailure);

    std::unique_ptr<juce::AudioFormatWriter> formatWriter (format->createWriterFor (
        stream.get(), (double) info.sampleRate, (unsigned int) info.numChannels, info.bitsPerSample, info.metadata,
        info.qualityOptionIndex));
    if (formatWriter == nullptr)
    {
        stream.reset();
        return fail (kRecNoWriter);
    }
    auto* output = stream.release(); // the format writer owns it now

    int inputRate = converter.getInputSamplingRate();
    if (inputRate < 1)
        inputRate = (int) graphRate.load();
    const bool convert = inputRate != info.sampleRate;
    if (convert)
    {
        if (! converter.init (inputRate, info.sampleRate))
        {
            formatWriter.reset();
            return fail (kRecInternalFailure);
        }
        converter.reset();
    }

    createThreadedWriter (std::move (formatWriter), output, convert);
    {
        const std::lock_guard<PriorityInheritanceMutex> w (writerLock);
        writer->setListener (this);
    }
    RecResult started;
    started.result = kRecStarted;
    reqNotifyListenersOfResultOnMessageThread (started);

    // Pre-recorded audio goes into the file at once.
    writer->setStopRequest (false);
    while (writer->writeFromRing() == 0)
    {
    }
    notifyOfAllDataFlushed();

    if (stopWhileStarting)
    {
        stopWhileStarting = false;
        stopRecording();
    }
}

void AudioRecorderUnit::createThreadedWriter (std::unique_ptr<juce::AudioFormatWriter> formatWriter,
                                              juce::OutputStream* stream, bool useRateConversion)
{
    const std::lock_guard<PriorityInheritanceMutex> w (writerLock);
    writer = new VqxThreadedWriter (std::move (formatWriter), stream, ring, recThread, limiter,
                                    fileList.isEmpty() ? juce::String() : fileList.getLast().path,
                                    minimumFreeStorage.load(), useRateConversion ? &converter : nullptr);
    writerId = ++writersMade;
    writerAlive.store (true, std::memory_order_release);
}

void AudioRecorderUnit::deleteWriter()
{
    // Caller holds writerLock.
    if (writer == nullptr)
        return;
    writerAlive.store (false, std::memory_order_release);
    auto* w = writer;
    writer = nullptr;
    writerId = 0;
    delete w;
}

void AudioRecorderUnit::setLastEntryLength (double recordedMs)
{
    if (fileList.isEmpty())
        return;
    double before = 0.0;
    for (int i = 0; i < fileList.size() - 1; ++i)
        before += fileList.getReference (i).lengthMs;
    fileList.getReference (fileList.size() - 1).lengthMs = recordedMs - before;
}

void AudioRecorderUnit::stopRecording()
{
    const std::lock_guard<std::recursive_mutex> guard (controlLock);
    if (! recording.load())
        return;
    if (! writerAlive.load())
    {
        // Still starting: the start task stops it once the writer exists.
        stopWhileStarting = true;
        return;
    }
    setLastEntryLength ((double) capturedFrames.load() * 1000.0 / graphRate.load());
    format.reset();
    // The flag goes first: the writer's flush report is ignored while it is set.
    recording.store (false, std::memory_order_release);
    const std::lock_guard<PriorityInheritanceMutex> w (writerLock);
    if (writer != nullptr)
        writer->setStopRequest (true);
}

juce::Array<double> AudioRecorderUnit::copySplitPositions() const
{
    juce::Array<double> copy;
    const int count = numSplitPositions.load (std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        copy.add (splitPositions[(std::size_t) i]);
    return copy;
}

RecResult AudioRecorderUnit::makeFinishedResult (bool silenceFlag)
{
    RecResult result;
    result.result = kRecFinished;
    result.files = fileList;
    // The file's length is what its writer wrote, all of it by now: the
    // length taken at the stop misses a block the audio thread captured
    // while the stop was being taken, which still reaches the file.
    if (writer != nullptr && ! result.files.isEmpty())
        if (const double rate = writer->getFileSampleRate(); rate > 0.0)
            result.files.getReference (result.files.size() - 1).lengthMs = (double) writer->getFramesWritten() * 1000.0 / rate;
    if (info.trackSplitMode == 2)
        result.splitPositionsMs = copySplitPositions();
    result.stoppedBySilence = silenceFlag;
    if (writer != nullptr)
        result.droppedFrames = writer->getLostFrames();
    return result;
}

void AudioRecorderUnit::stopRecordingNow()
{
    std::unique_lock<std::recursive_mutex> guard (controlLock);
    if (! recording.load() || ! writerAlive.load())
        return;
    setLastEntryLength ((double) capturedFrames.load() * 1000.0 / graphRate.load());
    recording.store (false, std::memory_order_release);
    format.reset();

    VqxThreadedWriter* current = nullptr;
    {
        const std::lock_guard<PriorityInheritanceMutex> w (writerLock);
        current = writer;
    }
    if (current == nullptr)
        return;
    // The writer runs here from now on, never on the REC thread too. (Only
    // tasks that take the control lock delete it, so it stays.) The writer
    // lock is not held while waiting for a running slice, which may report
    // to the recorder.
    current->setListener (nullptr);
    recThread.removeTimeSliceClient (current);

    RecResult result;
    {
        const std::lock_guard<PriorityInheritanceMutex> w (writerLock);
        writer->setStopRequest (false);
        writer->finish();
        result = makeFinishedResult (false);
        if (preRecording.load())
        {
            ring.empty();
            ring.setHold (true);
        }
        deleteWriter();
    }
    guard.unlock();
    deliverHere (result);
}

//==============================================================================
void AudioRecorderUnit::notifyOfAllDataFlushed()
{
    if (recording.load (std::memory_order_acquire) || ! writerAlive.load())
        return;

    struct OnStoppingRecTask : TaskOnRecThread
    {
        OnStoppingRecTask (AudioRecorderUnit& r, std::uint64_t id) : TaskOnRecThread (r), forWriter (id) {}
        int run() override
        {
            RecResult result;
            {
                const std::lock_guard<std::recursive_mutex> guard (recorder.controlLock);
                const std::lock_guard<PriorityInheritanceMutex> w (recorder.writerLock);
                if (recorder.writer == nullptr || recorder.writerId != forWriter)
                    return 0;
                result = recorder.makeFinishedResult (recorder.stoppedBySilence.load());
                if (recorder.preRecording.load())
                {
                    recorder.ring.empty();
                    recorder.ring.setHold (true);
                }
                recorder.deleteWriter();
            }
            recorder.reqNotifyListenersOfResultOnMessageThread (result);
            return 0;
        }
        std::uint64_t forWriter;
    };

    std::uint64_t id = 0;
    {
        const std::lock_guard<PriorityInheritanceMutex> w (writerLock);
        id = writerId;
    }
    if (id != 0)
        postTaskToRecThread (std::make_unique<OnStoppingRecTask> (*this, id));
}

void AudioRecorderUnit::finishWithResult (int code, std::uint64_t forWriter)
{
    RecResult result;
    {
        const std::lock_guard<std::recursive_mutex> guard (controlLock);
        const std::lock_guard<PriorityInheritanceMutex> w (writerLock);
        if (writer == nullptr || writerId != forWriter)
            return;
        result.result = code;
        // The partial file stays; its entry carries the length written.
        if (! fileList.isEmpty())
        {
            auto entry = fileList.getLast();
            const double rate = writer->getFileSampleRate();
            entry.lengthMs = rate > 0.0 ? (double) writer->getFramesWritten() * 1000.0 / rate : 0.0;
            result.files.add (entry);
        }
        result.droppedFrames = writer->getLostFrames();
        deleteWriter();
        recording.store (false, std::memory_order_release);
        format.reset();
        if (preRecording.load())
        {
            ring.empty();
            ring.setHold (true);
        }
    }
    reqNotifyListenersOfResultOnMessageThread (result);
}

void AudioRecorderUnit::notifyOfShortageInStorageCapacity()
{
    struct OnErrorOfShortageInStorageCapacityTask : TaskOnRecThread
    {
        OnErrorOfShortageInStorageCapacityTask (AudioRecorderUnit& r, std::uint64_t id) : TaskOnRecThread (r), forWriter (id) {}
        int run() override
        {
            recorder.finishWithResult (kRecStorageShortage, forWriter);
            return 0;
        }
        std::uint64_t forWriter;
    };

    std::uint64_t id = 0;
    {
        const std::lock_guard<PriorityInheritanceMutex> w (writerLock);
        id = writerId;
    }
    if (id != 0 && errorReportedFor.exchange (id) != id)
        postTaskToRecThread (std::make_unique<OnErrorOfShortageInStorageCapacityTask> (*this, id));
}

void AudioRecorderUnit::notifyOfWritingError()
{
    struct LocalTask : TaskOnRecThread
    {
        LocalTask (AudioRecorderUnit& r, std::uint64_t id) : TaskOnRecThread (r), forWriter (id) {}
        int run() override
        {
            recorder.finishWithResult (kRecWriteError, forWriter);
            return 0;
        }
        std::uint64_t forWriter;
    };

    std::uint64_t id = 0;
    {
        const std::lock_guard<PriorityInheritanceMutex> w (writerLock);
        id = writerId;
    }
    // One report per writer is enough: the task ends it.
    if (id != 0 && errorReportedFor.exchange (id) != id)
        postTaskToRecThread (std::make_unique<LocalTask> (*this, id));
}

//==============================================================================
void AudioRecorderUnit::postTaskToRecThread (std::unique_ptr<TaskOnRecThread> task)
{
    {
        const std::lock_guard<std::mutex> guard (taskLock);
        tasks.push_back (std::move (task));
        if (! clientRegistered)
        {
            clientRegistered = true;
            recThread.addTimeSliceClient (this);
        }
    }
    recThread.moveToFrontOfQueue (this);
    recThread.notify();
}

int AudioRecorderUnit::useTimeSlice()
{
    if (silenceStopPending.exchange (false))
        stopRecording();

    std::unique_ptr<TaskOnRecThread> task;
    {
        const std::lock_guard<std::mutex> guard (taskLock);
        if (tasks.empty())
            return 10;
        task = std::move (tasks.front());
        tasks.pop_front();
    }
    return task->run();
}

//==============================================================================
void AudioRecorderUnit::reqNotifyListenersOfResultOnMessageThread (const RecResult& result)
{
    if (djplay::isMessageThread())
    {
        deliverHere (result);
        return;
    }
    juce::Array<IAudioRecordListener*> targets;
    for (int i = 0;; ++i)
    {
        auto* l = listeners->get (i);
        if (l == nullptr)
            break;
        targets.add (l);
    }
    if (! targets.isEmpty())
        (new NotifyListenerTask (listeners, std::move (targets), result))->post();
}

void AudioRecorderUnit::deliverHere (const RecResult& result)
{
    for (int i = 0;; ++i)
    {
        auto* l = listeners->get (i);
        if (l == nullptr)
            break;
        l->onRecordingResult (result);
    }
}

void AudioRecorderUnit::addListener (IAudioRecordListener* l)
{
    if (l == nullptr)
        return;
    const std::lock_guard<std::recursive_mutex> guard (listeners->lock);
    listeners->list.addIfNotAlreadyThere (l);
}

void AudioRecorderUnit::removeListener (IAudioRecordListener* l)
{
    const std::lock_guard<std::recursive_mutex> guard (listeners->lock);
    listeners->list.removeAllInstancesOf (l);
}

//==============================================================================
void AudioRecorderUnit::setMinimumFreeStorage (std::int64_t bytes)
{
    if (bytes <= 0)
        return;
    minimumFreeStorage.store (bytes);
    const std::lock_guard<PriorityInheritanceMutex> w (writerLock);
    if (writer != nullptr)
        writer->setMinimumFreeStorage (bytes);
}

void AudioRecorderUnit::setRecThreadPriority (int priority)
{
    if (priority < 0 || priority > 10)
        return;
    using P = juce::Thread::Priority;
    const P level = priority <= 1 ? P::background : priority <= 3 ? P::low : priority <= 6 ? P::normal : priority <= 8 ? P::high : P::highest;
    recThread.setPriority (level);
}

unsigned int AudioRecorderUnit::getRecordingTimeMs()
{
    if (! recording.load() || ! writerAlive.load())
        return 0;
    return (unsigned int) ((double) capturedFrames.load() * 1000.0 * framePeriod.load());
}

void AudioRecorderUnit::setPreRecording (bool on, double ms)
{
    const std::lock_guard<std::recursive_mutex> guard (controlLock);
    if (on && ! recording.load() && ! preRecording.load())
    {
        ring.empty();
        ring.setHold (true);
    }
    else if (! on)
    {
        ring.setHold (false);
    }
    preRecordingMs = std::max (ms, 0.0);
    preRecording.store (on, std::memory_order_release);
}

void AudioRecorderUnit::setAutoStopSilenceMs (double ms) { judge->setAutoStopSilenceMs (ms); }
double AudioRecorderUnit::getAutoStopSilenceMs() { return judge->getAutoStopSilenceMs(); }
void AudioRecorderUnit::setSilenceThresholdDb (double db) { judge->setSilenceThresholdDb (db); }
double AudioRecorderUnit::getSilenceThresholdDb() { return judge->getSilenceThresholdDb(); }
void AudioRecorderUnit::setTrackGapMs (double ms) { judge->setTrackGapMs (ms); }
double AudioRecorderUnit::getTrackGapMs() { return judge->getTrackGapMs(); }
void AudioRecorderUnit::setNewTrackMinMs (double ms) { judge->setNewTrackMinMs (ms); }
double AudioRecorderUnit::getNewTrackMinMs() { return judge->getNewTrackMinMs(); }

int AudioRecorderUnit::getNumRecordedFiles()
{
    const std::lock_guard<std::recursive_mutex> guard (controlLock);
    return fileList.size();
}

} // namespace vqxfrm
