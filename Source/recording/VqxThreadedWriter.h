#pragma once

#include "Compressor.h"
#include "RecorderRing.h"

#include "Source/Audio/DSP/Float2Module/SRC/Float2_SamplingFunctionSRC.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace vqxfrm
{

// Moves one recording from the recorder's ring into its file: a time-slice
// client of the recorder's "REC Thread" that reads a chunk from the ring,
// converts it to the file's rate when asked to, limits it (Compressor) and
// hands it to the format writer. It watches the file and the free storage
// and tells its listener when everything is flushed after a stop request,
// when storage runs short and when writing fails.
//
// The format writer and its stream are flushed twice a second, so a
// process that dies leaves a file that is complete up to the last flush. On
// a stop the frames the limiter still holds are written too.
//
// Threads: the REC thread calls useTimeSlice; the recorder's control thread
// may run writeFromRing and finish() after taking the writer off the REC
// thread. setListener, setStopRequest and setMinimumFreeStorage from any
// thread. All buffers are allocated by the constructor; a step allocates
// nothing.
class VqxThreadedWriter : public juce::TimeSliceClient, public virtual ExistenceConfirmable
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void notifyOfAllDataFlushed() = 0;
        virtual void notifyOfShortageInStorageCapacity() = 0;
        virtual void notifyOfWritingError() = 0;
    };

    static constexpr int kFlushIntervalMs = 500;

    // Joins the REC thread's clients. `converter` (graph rate to file rate)
    // may be null: no conversion.
    VqxThreadedWriter (std::unique_ptr<juce::AudioFormatWriter> formatWriter, juce::OutputStream* stream,
                       RecorderRing& ring, juce::TimeSliceThread& thread, Compressor& limiter,
                       const juce::String& filePath, std::int64_t minimumFreeStorage,
                       f2dsp::SamplingFunctionSRC<Float2>* converter);
    // Leaves the REC thread and deletes the format writer, which finishes
    // the file.
    ~VqxThreadedWriter() override;

    int useTimeSlice() override;

    // Free bytes on the volume of the file (its folder while it does not
    // exist); 0 when the file system cannot be asked.
    virtual std::int64_t getBytesFreeOnVolume() const;

    // One writing step: 10 when the ring had nothing, 0 otherwise.
    int writeFromRing();

    // Writes everything left in the ring and in the limiter and flushes the
    // file.
    void finish();

    void setListener (Listener* l) noexcept { listener.store (l, std::memory_order_release); }
    void setStopRequest (bool on) noexcept { stopRequest.store (on, std::memory_order_release); }
    void setMinimumFreeStorage (std::int64_t bytes) noexcept { minimumFreeStorage.store (bytes, std::memory_order_relaxed); }

    // Frames in the file so far (at the file's rate).
    std::int64_t getFramesWritten() const noexcept { return framesWritten.load (std::memory_order_relaxed); }
    double getFileSampleRate() const noexcept { return fileRate; }
    // Frames the ring dropped (replaced by silence) and the limiter could
    // not take.
    std::int64_t getLostFrames() const noexcept;

private:
    bool writeLimited (std::int64_t count);
    bool processLimiter();
    void flushFile();
    void maybeFlush();
    bool fillGap (int& readable);
    void notifyWritingError();

    std::unique_ptr<juce::AudioFormatWriter> formatWriter;
    RecorderRing& ring;
    juce::TimeSliceThread& thread;
    std::atomic<bool> active { true };
    juce::File file;
    juce::OutputStream* stream;
    Compressor& limiter;
    juce::AudioBuffer<float> readBuffer;
    std::atomic<Listener*> listener { nullptr };
    std::atomic<bool> stopRequest { false };
    std::atomic<std::int64_t> minimumFreeStorage;
    f2dsp::SamplingFunctionSRC<Float2>* converter;
    std::vector<Float2> interleaved;
    std::vector<Float2> converted;
    std::vector<int> integerScratch;
    double ratio = 1.0;
    double fileRate = 0.0;

    bool failed = false;
    std::int64_t gapFramesDone = 0;
    std::atomic<std::int64_t> limiterDropped { 0 };
    std::atomic<std::int64_t> framesWritten { 0 };
    std::int64_t framesAtLastFlush = 0;
    juce::uint32 lastFlushMs = 0;
};

} // namespace vqxfrm
