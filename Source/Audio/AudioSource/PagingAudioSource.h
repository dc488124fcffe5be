#pragma once

#include "BufferingStrategy.h"
#include "IStereoAudioSource.h"

#include "Source/Audio/AudioSource/reader/AbstractReader.h"
#include "Source/Audio/AudioSource/reader/SampleRateConverter/ISampleRateConverter.h"
#include "Source/Common/Tools/PageBuffer/PageBuffer.h"

#include <atomic>
#include <memory>
#include <vector>

namespace vqxfrm
{

// The source that plays a decoded track file. It opens the file through the
// reader factory, converts it to the output rate when needed, and keeps a
// window of the track decoded in its page buffer around the play position;
// its own buffering thread decodes the pages. The audio thread reads frames
// out of the pages without ever waiting: a block whose pages are not all
// there is silence and sets the failed-read flag.
//
// Threads:
//  - load: the loading thread, before the source is handed to a player (the
//    source must not be read or asked to buffer while it loads);
//  - readSimply, isReady, didFailedToRead: the audio thread (readSimply also
//    any other thread, with a page list of its own);
//  - prepareSpecifiedPos, continueToPrepare, lockBufferedRange,
//    ensureBufferedRange: one requesting thread at a time (the audio thread,
//    and the loading thread during load); they allocate nothing;
//  - getLength, getSamplingRate, getBufferedRange(s), isReadyToRead,
//    getReader: any thread.
class PagingAudioSource : public IStereoAudioSource
{
public:
    class BufferingThread;

    // samplingRate 0 lets load choose 44100 or 48000 after the file's rate.
    // pageFrames is the page length in frames; a null strategy gets the
    // default one; the source owns the strategy. threadPriority is on the
    // engine's 0..10 scale.
    PagingAudioSource (int samplingRate, int pageFrames, int pageCount, BufferingStrategy* strategy,
                       int taskRingBytes, int threadPriority);
    ~PagingAudioSource() override;

    // When positive, a track no longer than this many milliseconds (that fits
    // the page buffer) is decoded whole at load and its file closed. Before
    // load.
    void setPreloadLimitMs (double milliseconds) noexcept { preloadLimitMs = milliseconds; }

    int readSimply (Float2* dest, int start, int count, bool backward) override;
    juce::Range<int> getBufferedRange() override;
    void getBufferedRanges (juce::SparseSet<int>& ranges) override;
    int getLength() override;
    int getSamplingRate() override;
    bool setSamplingRate (int rate) override;
    bool isReady (int position, bool flag) override;
    bool isReadyToRead (int position, bool flag) override;
    bool awaitsRedecode (int position, bool flag) override;
    void prepareSpecifiedPos (int position, bool reverse, int dropStale, int alternateWindow) override;
    void continueToPrepare (bool reverse) override;
    void lockBufferedRange (juce::Range<int>& range, bool lock) override;
    void ensureBufferedRange (juce::Range<int>& range) override;
    bool didFailedToRead() override;
    AbstractReaderPtr getReader() override;
    bool load (const juce::String& location, AudioReaderFactory* factory, IAudioSourceListener* listener) override;

    // Page geometry, for owners that size their own buffers and for tests.
    int getFramesPerPage() const noexcept { return 2 * pageBuffer.getPageLength(); }
    int getPageCount() const noexcept { return pageBuffer.getPageCount(); }

    // The buffering thread's idle wait (ms). Every request wakes the thread at
    // once, from the audio thread too; this is only the backstop interval.
    static constexpr int kBufferingWaitTimeoutMs = 5;

private:
    using ConverterPtr = RefCountedObjExPtr<ISampleRateConverter>;

    void bufferSpecifiedPos (int position, int pagePos, bool reverse, bool dropStale, bool alternateWindow);

    // Queues the decoding of the prepared pairs; pairs that could not be queued
    // give their pages back and mark the request as incomplete.
    void queuePreparedPages (bool pinned);

    int pageStartOfFrame (int frame) const noexcept;

    // The priority window from `position` (frames) that readiness checks:
    // unknown without a track (or with a dead strategy, reported under
    // `method`); nothing to wait for past the end or before frame 0;
    // otherwise `count` frames from `position` (a negative position moved
    // to 0).
    enum class Window
    {
        unknown,
        nothingToWaitFor,
        frames
    };
    Window readinessWindow (int& position, int& count, const char* method);
    // Whether the reader can give the output frames position .. position +
    // count - 1 now.
    bool readerCanRead (int position, int count);
    int priorityWindowFrames();
    bool strategyIsAlive() const noexcept;

    int samplingRate;
    int readRetries = 0;
    double preloadLimitMs = -1.0;
    // Set by reads on the audio thread (or any reader), taken by
    // didFailedToRead; relaxed, it carries no other data.
    std::atomic<bool> failedToRead { false };
    // Frames at the output rate, and that rate. Set by load; the length is
    // refreshed by the buffering thread, the one thread the converter answers
    // (a streamed track grows). Relaxed: single values, read on their own.
    std::atomic<int> trackLength { 0 };
    std::atomic<int> trackRate { 0 };
    PageBuffer pageBuffer;
    const int requestedPageCount;
    int lastPagePos = -1;
    // True when the last buffering request could not queue every missing
    // page: the next request retries even within the same page.
    bool requestIncomplete = false;
    // The track's length when the pages were last asked for (a downloading
    // track grows). Requesting thread.
    int lengthAtLastRequest = 0;
    std::vector<int> positions;
    std::vector<int> pageIndexes;
    AbstractReaderPtr reader;
    ConverterPtr converter;
    std::unique_ptr<BufferingStrategy> strategy;
    const int threadPriority;
    std::unique_ptr<BufferingThread> bufferingThread;
};

} // namespace vqxfrm
