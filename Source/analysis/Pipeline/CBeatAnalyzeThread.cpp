/*
 * Runs one track's analysis on its own thread and reports through the callback. `run()` wraps
 * `analyse()`, which opens the track, chooses between a fresh, a resumed and an already finished
 * first pass, feeds two-second chunks to the beat, loudness, overview and key analysers, then runs
 * the song-structure step and reports the outcome. `firstPassActive`, `firstPassDone` and
 * `resumePosition` carry the state from one start to the next, and the `saved` fields carry the
 * results. Links to the callback and the record are taken under `lock`, but the callback is called
 * without it.
 */
#include "CBeatAnalyzeThread.h"

#include "BeatGridReport.h"
#include "DecodedFrames.h"
#include "SongStructureDriver.h"

#include "Source/Audio/AudioSource/reader/PcmReader/PcmReader.h"
#include "Source/ComLib/DB/main/KeyNames.h"
#include "Source/ComLib/DB/main/TrackInfo.h"
#include "Source/Common/Tools/ThreadPriority.h"
#include "Source/analysis/Beat/AnalysisStop.h"
#include "Source/analysis/Beat/Analyzer.h"
#include "Source/analysis/Kernels/KeyDetector.h"
#include "Source/analysis/Kernels/LoudnessMeter.h"
#include "Source/analysis/Kernels/WholeWaveAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace analyzer
{
namespace
{
using Lock = std::lock_guard<vqxfrm::PriorityInheritanceMutex>;
using PcmReader = vqxfrm::PcmReaderTemplate<vqxfrm::Float2>;

constexpr std::int32_t kSubBlock = kReadSubBlock;
constexpr std::int32_t kKeyStagesStart = 4; // the key stages report 97, 98, 99
// The most frames kept for the song-structure step (64 MiB, 6 min 20 s at
// 44,100 Hz): a longer track requested with its song structure keeps only
// what the step's first pass reads and is decoded again for the second.
constexpr std::int32_t kKeptFramesLimit = 1 << 24;

std::atomic<std::uint32_t> threadSerial { 0 };

juce::String nextThreadName()
{
    // `fetch_add` returns the value before the addition, so the first thread's name ends in 0 and
    // the 27th's in 1a.
    return "CBeatAnalyzeThread:" + juce::String::toHexString ((juce::int64) threadSerial.fetch_add (1)).toLowerCase();
}

// Picks 44,100 or 48,000 Hz for any file: 96,000 and 32,000 divide by 8000 and give 48,000; 88,200
// leaves a remainder of 200 and gives 44,100, as does a rate of 0 or less.
std::int32_t analysisRateFor (std::int32_t fileRate)
{
    if (fileRate == 44100 || fileRate == 48000)
        return fileRate;
    if (fileRate > 0 && fileRate % 8000 == 0)
        return 48000;
    return 44100;
}

// The reader's source: the file's own rate, bit rate, bits per sample and
// channels, taken through a counted reference.
struct SourceFacts
{
    bool referenced = false;
    std::int32_t sampleRate = 0;
    std::int32_t bitRate = 0;
    std::uint16_t bitsPerSample = 0;
    std::int32_t channels = 2;
};

// Without a live source the reader's output rate stands in for the file's rate, the channels stay
// at 2 and `referenced` stays false, which makes the caller report a bit rate and sample size of
// 0.
SourceFacts factsOf (PcmReader& reader)
{
    SourceFacts facts;
    facts.sampleRate = reader.getOutputRate();
    if (auto* set = reader.getReaderSet())
    {
        vqxfrm::AbstractReaderPtr live;
        live.takeFrom (set->reader);
        if (live)
        {
            facts.referenced = true;
            facts.sampleRate = live->getSamplingRate();
            facts.bitRate = live->getBitRate();
            facts.bitsPerSample = live->getBitsPerSample();
            facts.channels = std::max<std::int32_t> (1, live->getNumChannels());
        }
    }
    return facts;
}

// A reader without a reader set counts as a failed opening and is deleted here, so callers need
// only test for null.
std::unique_ptr<PcmReader> openReader (const juce::String& location, std::int32_t rate)
{
    auto reader = std::make_unique<PcmReader> (location, rate);
    if (reader->getReaderSet() == nullptr)
        return nullptr;
    return reader;
}

bool waitForFrames (juce::Thread& thread, PcmReader& reader, std::int32_t frame, std::int32_t count, int number)
{
    return waitForDecodedFrames (reader, frame, count, number, [&thread] { return thread.threadShouldExit(); });
}

void yieldProcessor() { yieldProcessorNowAndThen(); }
} // namespace

// Position 0 gives 23 and position 21 gives 0, so 0 is a valid code. Anything outside 0 to 23,
// including the -1 used when the track has no database entry, gives -1, which the caller takes as
// "no stored key".
std::int32_t keyCodeOfWheelPosition (std::int32_t position) noexcept
{
    static constexpr std::int32_t kCodes[24] = { 23, 2, 18, 9, 13, 4, 20, 11, 15, 6, 22, 1,
                                                 17, 8, 12, 3, 19, 10, 14, 5, 21, 0, 16, 7 };
    return position >= 0 && position < 24 ? kCodes[position] : -1;
}

CBeatAnalyzeThread::CBeatAnalyzeThread() : juce::Thread (nextThreadName()) {}

CBeatAnalyzeThread::~CBeatAnalyzeThread()
{
    {
        // No report starts after this; one under way finishes with the
        // links it took.
        const Lock hold (lock);
        // Clearing the callback first means that a worker still running finds no target for its
        // later reports, the final one included.
        callback = nullptr;
        lastProgress = -1;
        firstPassDone = false;
        firstPassActive = false;
    }
    // Waits without a time limit, and outside `lock`: the worker takes that lock for its reports,
    // so holding it here could block both threads for good. The record is deleted only afterwards,
    // when nothing on the worker can still be using it.
    stopThread (-1);
    {
        const Lock hold (lock);
        request.reset();
    }
    freeAnalysers();
}

bool CBeatAnalyzeThread::holdsAnalysers() const noexcept
{
    return beatAnalyzer != nullptr || loudnessMeter != nullptr || wholeWave != nullptr;
}

void CBeatAnalyzeThread::freeAnalysers()
{
    wholeWave.reset();
    loudnessMeter.reset();
    beatAnalyzer.reset();
}

// Takes both links under one lock so that they belong together. The record stays owned by the
// worker, and the pointer holds until `reportFinal()` moves the record out on this same thread.
CBeatAnalyzeCallback* CBeatAnalyzeThread::currentCallback (AnalyzeRequestRecord*& record)
{
    const Lock hold (lock);
    record = request.get();
    return callback;
}

void CBeatAnalyzeThread::reportProgress (std::int32_t value)
{
    CBeatAnalyzeCallback* target = nullptr;
    AnalyzeRequestRecord* record = nullptr;
    {
        const Lock hold (lock);
        // Repeated values are dropped here, so callers may report after each chunk without
        // checking. The value is stored even when there is no callback, because the overview's
        // send interval is measured from it.
        if (value == lastProgress)
            return;
        lastProgress = value;
        target = callback;
        record = request.get();
    }
    if (target != nullptr)
        target->onAnalyzeProgress (record, value);
}

void CBeatAnalyzeThread::reportPassProgress (std::int64_t length)
{
    // The product is formed in 64 bits: an hour at 48,000 Hz is 172,800,000 frames, and a hundred
    // times that exceeds 32 bits. The divisor is at least 1.
    auto p = (std::int32_t) ((std::int64_t) resumePosition.load() * 100 / std::max<std::int64_t> (length, 1));
    // With a key wanted the pass covers only 0 to 96: 2% reports 0, 50% reports 46 and 100%
    // reports 96, which keeps the key stages' 97 to 99 ahead of it.
    if (wantKey)
        p = std::max (p, kKeyStagesStart) - kKeyStagesStart;
    // Without key detection a completed pass would come out as 100 here. It is held at 99, since
    // 100 is reported by the ending once the song structure is done too.
    if ((! firstPassDone || ! finalReported) && p > 98)
        p = 99;
    reportProgress (p);
}

void CBeatAnalyzeThread::reportFinal (std::int32_t status, const char* keyText)
{
    CBeatAnalyzeCallback* target = nullptr;
    std::unique_ptr<AnalyzeRequestRecord> record;
    {
        // The record goes with the result: the callback owns it from here
        // on, so the worker keeps no link to it.
        const Lock hold (lock);
        target = callback;
        record = std::move (request);
    }
    if (target != nullptr)
        target->onAnalyzeResult (std::move (record), status, result, keyText != nullptr ? keyText : "");
}

void CBeatAnalyzeThread::sendWholeWave()
{
    if (wholeWave == nullptr)
        return;
    wholeWave->toBytes (overviewBytes.data());
    AnalyzeRequestRecord* record = nullptr;
    if (auto* target = currentCallback (record))
        target->writeWholeWave (record, overviewBytes.data(), db::kWholeWaveColumns);
}

void CBeatAnalyzeThread::run()
{
    // Nothing may leave the thread function as an exception, and each way out has to give a final
    // report. `AnalysisStopped` becomes -129 and everything else -1; the normal paths report
    // inside `analyse()`.
    try
    {
        analyse();
    }
    catch (const AnalysisStopped&)
    {
        // A stop that reached the beat clean-up or the key detection: what
        // they made is incomplete, so the next start is a fresh one.
        freeAnalysers();
        firstFrames.release();
        {
            const Lock hold (lock);
            firstPassDone = false;
            firstPassActive = false;
        }
        reportFinal (-129, "");
    }
    catch (...)
    {
        // Whatever reaches here (a timeout, memory running out, anything a
        // decoder or kernel throws) fails the analysis; the text is not
        // passed on.
        failAfterException();
    }
}

void CBeatAnalyzeThread::failAfterException()
{
    freeAnalysers();
    firstFrames.release();
    {
        // With both flags cleared the next start takes the fresh branch. This has to go with
        // freeing the analysers, because a resumed pass would expect to find them still filled.
        const Lock hold (lock);
        firstPassDone = false;
        firstPassActive = false;
    }
    reportFinal (-1, "");
}

void CBeatAnalyzeThread::analyse()
{
    // Opening (on every start).
    const juce::String trackLocation = [this] {
        const Lock hold (lock);
        return location;
    }();

    // Ends a start that got no usable audio. `openFailed` is set only when no reader could be
    // made; a track of no length reports -1 without it.
    auto failOpening = [this] (bool openFailed) {
        {
            const Lock hold (lock);
            firstPassDone = false;
            firstPassActive = false;
            finalReported = false;
        }
        if (openFailed)
            result.openFailed = 1;
        reportFinal (-1, "");
    };

    // Cleared on every start, resumed ones included; the branches below put back what an earlier
    // start had saved. The grid's beats are not put back, which is why the song-structure step can
    // fall back on the database's beat count.
    result = AnalyzeResult {};
    reportedBeats = 0;
    reportedGrid.clear();
    auto reader = openReader (trackLocation, 0);
    if (reader == nullptr)
        return failOpening (true);

    const auto facts = factsOf (*reader);
    result.sampleRate = (std::uint32_t) std::max (facts.sampleRate, 0);
    result.bitRateKbps = facts.referenced ? facts.bitRate / 1000 : 0;
    result.bitsPerSample = facts.referenced ? facts.bitsPerSample : 0;

    const std::int32_t rate = analysisRateFor (facts.sampleRate);
    // The first opening, with a rate of 0, serves to learn the file's own rate. A second reader is
    // made only when the analysis needs another one, as for a 96,000 Hz file analysed at 48,000.
    if (rate != reader->getOutputRate())
    {
        reader->close();
        reader = openReader (trackLocation, rate);
        if (reader == nullptr)
            return failOpening (true);
    }

    // One frame less than the reader's length, so a track of exactly four minutes at 44,100 Hz
    // (10,584,000 frames) gives 239 seconds. The cap keeps the value within the 16-bit field.
    const std::int32_t length = std::max (reader->getLength() - 1, 0);
    result.durationSeconds = (std::uint16_t) std::min<std::int32_t> (length / rate, 0xFFFF);
    if (length <= 0)
    {
        reader->close();
        return failOpening (false);
    }

    // Entry state.
    if (! firstPassDone && ! firstPassActive)
    {
        // The requests are turned into `want` fields once per fresh pass. A resumed pass keeps
        // using these, so its analysers and its choices stay in step.
        wantBeatGrid = requestBeatGrid;
        wantTempoOnly = ! requestBeatGrid && requestRefresh && ! refreshSkipsTempo;
        wantKey = requestKey;
        fixBarsFromPhrases = requestBeatGrid && ! requestQuick;
        keyCode = -1;
        firstBeatMs = -1;
        barPosition = -1;
        bool levelsSet = false;

        // Uses the key in the database in place of detecting it. When there is none, or its name
        // is unknown, `wantKey` is switched on so that this pass finds the key the song structure
        // needs.
        auto storedKey = [this] {
            auto info = db::getTrackInfo (track);
            const auto position = info != nullptr ? db::keyNameToIndex (info->keyName.c_str()) : -1;
            keyCode = keyCodeOfWheelPosition (position);
            if (keyCode < 0)
                wantKey = true;
        };

        // Decides where the song structure gets its grid and key. With both requested, this pass
        // makes them; with only the grid requested, the key is the stored one; without the grid,
        // tempo and first beat come from the stored grid.
        if (requestSongStructure && requestKey && requestBeatGrid)
        {
            wantLevels = true;
            levelsSet = true;
        }
        else if (requestSongStructure && requestBeatGrid)
        {
            storedKey();
        }
        else if (requestSongStructure)
        {
            std::unique_ptr<std::uint32_t[]> entries;
            std::int32_t count = 0;
            AnalyzeRequestRecord* record = nullptr;
            if (auto* target = currentCallback (record))
                target->getBeatGrid (record, entries, count);
            // The tempo is in the high half of the first word: 0x32000002 gives 0x3200 = 12800, or
            // 128.00 BPM, with beat 2 of the bar in the low half. No grid gives 0.
            const std::uint32_t firstTempo = entries != nullptr && count > 0 ? entries[0] >> 16 : 0;
            if (entries != nullptr && count >= 8 && firstTempo != 0)
            {
                firstBeatMs = entries[1];
                result.bpmTimes100 = firstTempo;
                // Turns the first beat's number in the bar into the place, counted from 1, of the
                // first downbeat. A grid that starts on beat 2 runs 2, 3, 4, 1, so its downbeat is
                // the 4th beat. Numbers outside 1 to 4 are taken as 1.
                static constexpr std::int32_t kBarPosition[5] = { 1, 1, 4, 3, 2 };
                const auto number = entries[0] & 0xFFFFu;
                barPosition = number >= 1 && number <= 4 ? kBarPosition[number] : 1;
                entries.reset();
                if (! wantKey)
                    storedKey();
            }
            else
            {
                // Without a usable stored grid of at least 8 entries and a tempo, only the song
                // structure is given up; whatever else was requested still runs.
                const Lock hold (lock);
                requestSongStructure = false;
            }
        }

        if (requestSongStructure && ! (requestKey && requestBeatGrid))
        {
            // Saved before the pass as well as after it: if the pass is stopped midway, the
            // resumed start gets the stored tempo, key and first beat from here, as `result` is
            // cleared on every start.
            savedResult = result;
            savedKey = keyCode;
            savedFirstBeatMs = firstBeatMs;
            savedBarPosition = barPosition;
        }
        if (! levelsSet)
            wantLevels = requestBeatGrid || requestLevels || (requestRefresh && ! refreshSkipsLevels);
        {
            const Lock hold (lock);
            firstPassActive = true;
            firstPassDone = false;
            finalReported = false;
        }
        // Made even when neither grid nor tempo is wanted, because the key detector is handed this
        // analyser during the pass and again at detection.
        beatAnalyzer = std::make_unique<Analyzer>();
        beatAnalyzer->setup ((std::uint32_t) rate, length, (wantBeatGrid || wantTempoOnly) ? 32u : 0u,
                             requestQuick ? 1 : 0);
        wholeWave.reset();
        loudnessMeter.reset();
        if (wantLevels)
        {
            loudnessMeter = std::make_unique<LoudnessMeter> (rate);
            wholeWave = std::make_unique<WholeWaveAnalyzer>();
            wholeWave->setup (rate, length);
        }
        // The song-structure step reads the first 210 s again, and the whole
        // track when its song structure is asked for: the pass keeps those
        // frames (a few bytes each) so that the track is not decoded again.
        std::int32_t keep = 0;
        // Frames are kept only for sources of one or two channels. At 44,100 Hz a five-minute
        // track (13,230,000 frames) lies under the limit and is kept whole for a requested song
        // structure; a seven-minute one (18,522,000) keeps just the step's first part.
        if ((requestSongStructure || fixBarsFromPhrases) && facts.channels < 3)
        {
            keep = songStructureFirstPassFrames (rate, length);
            if (requestSongStructure && length <= kKeptFramesLimit)
                keep = length;
        }
        firstFrames.reset (keep);
        resumePosition = 0;
    }
    else if (firstPassDone && ! firstPassActive)
    {
        // The first pass was completed by an earlier start, so its saved results come back, while
        // the four facts about the file are taken from the opening just made.
        const auto fileFacts = result;
        result = savedResult;
        result.sampleRate = fileFacts.sampleRate;
        result.bitRateKbps = fileFacts.bitRateKbps;
        result.bitsPerSample = fileFacts.bitsPerSample;
        result.durationSeconds = fileFacts.durationSeconds;
        keyCode = savedKey;
        firstBeatMs = savedFirstBeatMs;
        barPosition = savedBarPosition;
        firstFrames.release();
        AnalyzeRequestRecord* record = nullptr;
        if (wantLevels)
            if (auto* target = currentCallback (record))
            {
                // The overview analyser was freed when the earlier start ended, so the stored
                // columns are read back and reported again.
                target->readWholeWave (record, overviewBytes.data());
                target->writeWholeWave (record, overviewBytes.data(), db::kWholeWaveColumns);
            }
    }
    else
    {
        // The pass goes on from where it stopped, through a reader opened
        // anew: the frames it reads now are not kept on those it kept, and
        // the song-structure step decodes the track again.
        firstFrames.release();
        if (requestSongStructure && ! (wantKey && wantBeatGrid))
        {
            result.bpmTimes100 = savedResult.bpmTimes100;
            keyCode = savedKey;
            firstBeatMs = savedFirstBeatMs;
            barPosition = savedBarPosition;
        }
        else
        {
            keyCode = -1;
            firstBeatMs = -1;
            barPosition = -1;
        }
    }

    // First pass.
    const std::int32_t chunk = 2 * rate;
    // Rounded down to a whole sub-block, and the wait below uses the same frame. The reads in the
    // loop pass their own frame number, so the pass itself goes on at exactly `resumePosition`.
    reader->setPosition ((std::int32_t) (resumePosition.load() / kSubBlock * kSubBlock));
    if (! threadShouldExit())
        waitForFrames (*this, *reader, (std::int32_t) (resumePosition.load() / kSubBlock * kSubBlock), chunk, 1);

    std::vector<float> left ((std::size_t) chunk), right ((std::size_t) chunk);
    std::vector<double> mono ((std::size_t) chunk);
    std::vector<vqxfrm::Float2> frames ((std::size_t) kSubBlock);
    KeyDetector key;
    // `keyReady` is false both when no key is wanted and when the detector cannot be prepared; in
    // the second case the result is `kNoKey`, not a failure.
    const bool keyReady = wantKey && key.prepare (length, rate, std::min (facts.channels, 2));

    std::uint32_t chunkIndex = 0;
    // `firstPassActive` is false when an earlier start completed the pass; the loop is then
    // skipped and control goes on to the song structure.
    while (! threadShouldExit() && firstPassActive)
    {
        const std::uint32_t position = resumePosition.load();
        if (position > (std::uint32_t) length)
            break;
        // A length of 200,000 at 44,100 Hz gives chunks of 88,200, 88,200 and 23,600; the next
        // round gets 0 and ends the loop with the position equal to the length.
        const std::int32_t n = std::min<std::int32_t> (chunk, length - (std::int32_t) position);
        if (n <= 0)
            break;

        std::int32_t got = 0;
        // A read may return fewer frames than asked, so `got` advances by what came and the next
        // read starts there. A failed wait, an empty read or a stop ends the chunk early.
        while (got < n)
        {
            const std::int32_t frame = (std::int32_t) position + got;
            const std::int32_t count = std::min (kSubBlock, n - got);
            if (! waitForFrames (*this, *reader, frame, count, 6))
                break;
            const std::int32_t read = reader->read (frame, frames.data(), count);
            if (read > 0)
                toSixteenBit (frames.data(), read, left.data() + got, right.data() + got, mono.data() + got);
            got += std::max (read, 0);
            yieldProcessor();
            if (read <= 0 || threadShouldExit())
                break;
        }
        if (got < n)
        {
            // A partly read chunk is filled up with silence, so that every analyser gets the same
            // `n` frames and the position can advance by `n`. `firstFrames` is given only the
            // frames really read.
            std::fill (left.begin() + got, left.begin() + n, 0.0f);
            std::fill (right.begin() + got, right.begin() + n, 0.0f);
            std::fill (mono.begin() + got, mono.begin() + n, 0.0);
        }
        // Leaves with the position unmoved. After a stop this chunk is read again by the next
        // start; when nothing could be read, the pass stays incomplete and the ending reports -1.
        if (got == 0 || threadShouldExit())
            break;
        firstFrames.keep ((std::int32_t) position, left.data(), right.data(), got);

        if (beatAnalyzer != nullptr && beatAnalyzer->acceptsInput())
        {
            beatAnalyzer->processBlock (left.data(), right.data(), n);
            // The analyser's `run()` follows in the same round in which it stops taking input;
            // while it takes none, later chunks pass it by.
            if (! beatAnalyzer->acceptsInput())
                beatAnalyzer->run();
            if ((beatAnalyzer->getFramesFed() / n) % 4 == 0)
                std::this_thread::sleep_for (std::chrono::nanoseconds (0));
        }
        if (wantLevels && wholeWave != nullptr)
            wholeWave->append (mono.data(), n);
        if (wantLevels && loudnessMeter != nullptr && loudnessMeter->isEnabled())
            loudnessMeter->feed (chunkIndex, result.durationSeconds, left.data(), right.data(), n);
        if (keyReady && ! key.isFull())
            key.collect (left.data(), right.data(), n, beatAnalyzer.get());
        ++chunkIndex;

        // Moved on only after all the analysers have had the chunk, so a resumed pass neither
        // repeats a chunk nor skips one.
        resumePosition = position + (std::uint32_t) n;
        yieldProcessor();
        if (threadShouldExit())
            break;

        reportPassProgress (length);
        if (wantLevels && wholeWave != nullptr)
        {
            std::int32_t progress;
            {
                const Lock hold (lock);
                progress = lastProgress;
            }
            // Limits the overview reports during the pass: after one at 23 the next comes at 33 or
            // later. The complete overview is sent once more after the pass, whatever the
            // interval.
            if (progress == 100 || progress - wholeWave->lastSentProgress >= 10)
            {
                wholeWave->lastSentProgress = progress;
                sendWholeWave();
            }
        }
        std::this_thread::sleep_for (std::chrono::nanoseconds (0));
        yieldProcessor();
    }

    const bool stopped = threadShouldExit();
    // Reaching the end is what completes the pass; a loop left early by a failed read does not get
    // here.
    if (! stopped && firstPassActive && resumePosition.load() >= (std::uint32_t) length)
    {
        {
            const Lock hold (lock);
            firstPassDone = true;
            firstPassActive = false;
        }
        reportPassProgress (length);
        yieldProcessor();

        // Results of the first pass.
        if (wantBeatGrid || wantTempoOnly)
        {
            // The state goes both ways: `reportBeatGrid()` receives the settings and the first
            // beat known so far, and the tempo, beats and bar position it leaves there are copied
            // back for the song structure.
            BeatGridReportState state;
            state.wantBeatGrid = wantBeatGrid;
            state.wantTempoOnly = wantTempoOnly;
            state.requestQuick = requestQuick;
            state.tempoRangeIndex = tempoRangeIndex;
            state.analysisRate = rate;
            state.trackLength = length;
            state.firstBeatMs = (std::int32_t) firstBeatMs;
            state.barPosition = barPosition;
            AnalyzeRequestRecord* record = nullptr;
            auto* target = currentCallback (record);
            reportBeatGrid (beatAnalyzer.get(), state, target, record);
            result.bpmTimes100 = state.bpmTimes100;
            reportedBeats = state.reportedBeats;
            reportedGrid = std::move (state.reportedGrid);
            firstBeatMs = state.firstBeatMs;
            barPosition = state.barPosition;
        }
        if (wantLevels && loudnessMeter != nullptr)
        {
            const auto levels = loudnessMeter->results();
            result.gain = levels.gain;
            result.peak = levels.peak;
        }
        // When no key is wanted, `keyCode` keeps the stored key or -1 from the entry state.
        if (wantKey)
            keyCode = keyReady ? key.detect (beatAnalyzer.get(), [this] (int value) { reportProgress (value); })
                               : KeyDetector::kNoKey;
        if (wantLevels && wholeWave != nullptr)
        {
            std::int32_t progress;
            {
                const Lock hold (lock);
                progress = lastProgress;
            }
            wholeWave->lastSentProgress = progress;
            sendWholeWave();
        }
        // From here a stop costs only the song structure: the next start finds `firstPassDone` set
        // and begins with these values.
        savedResult = result;
        savedKey = keyCode;
        savedFirstBeatMs = firstBeatMs;
        savedBarPosition = barPosition;
    }

    // The song structure (with the bar correction of the grid).
    if (! threadShouldExit() && firstPassDone && resumePosition.load() >= (std::uint32_t) length
        && (requestSongStructure || fixBarsFromPhrases))
    {
        // The first pass's analysers and key signal have given their results
        // (the ending would free them now too): their memory goes before the
        // song structure's whole-track tables are made.
        freeAnalysers();
        key.release();
        SongStructureInput input;
        input.bpmTimes100 = result.bpmTimes100;
        input.firstBeatMs = (std::int32_t) firstBeatMs;
        input.barPosition = barPosition;
        input.keyCode = keyCode;
        input.beatCount = reportedBeats;
        input.reportedGrid = &reportedGrid;
        // No beats were reported by this start when the grid was not wanted or the pass belongs to
        // an earlier start; the database's count is used then.
        if (input.beatCount == 0)
            if (auto info = db::getTrackInfo (track))
                input.beatCount = info->beatCount;
        input.length = length;
        input.rate = rate;
        input.channels = facts.channels;
        input.requestSongStructure = requestSongStructure;
        input.fixBarsFromPhrases = fixBarsFromPhrases;
        input.firstFrames = &firstFrames;
        input.fileName = trackLocation.fromLastOccurrenceOf ("/", false, false).toStdString();
        // This call also fills in `input.request`, so callback and record are taken together.
        input.callback = currentCallback (input.request);
        input.shouldExit = [this] { return threadShouldExit(); };
        const auto outcome = analyzeSongStructure (input, *reader);
        firstFrames.release();
        fixBarsFromPhrases = outcome.fixBarsFromPhrases;
        if (outcome.songStructureRequested)
            result.songStructureRequested = 1;
    }

    // Ending.
    const bool exitAsked = threadShouldExit();
    // The analysers outlive the run in one case only, a stop in the middle of the first pass,
    // because the next start goes on feeding them. `exitAsked` is read once, so that what is freed
    // and the status reported below agree even if a stop arrives in between.
    if (! (exitAsked && firstPassActive && ! firstPassDone))
    {
        freeAnalysers();
        firstFrames.release();
    }
    reader->close();
    reader.reset();

    if (exitAsked)
        return reportFinal (-129, "");
    // Reached without a stop when the pass could not read to the end. Its analysers are already
    // freed, so the flags are cleared and the next start is a fresh one.
    if (! firstPassDone)
    {
        {
            const Lock hold (lock);
            firstPassDone = false;
            firstPassActive = false;
            finalReported = false;
        }
        return reportFinal (-1, "");
    }
    finalReported = true;
    // The 100 has to come before the result, because `reportFinal()` gives the record away and a
    // later progress report would carry none.
    reportProgress (100);
    reportFinal (0, KeyDetector::keyName (keyCode));
}

} // namespace analyzer
