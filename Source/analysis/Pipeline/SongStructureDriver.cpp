/*
 * Decides whether a track qualifies for song-structure analysis, then reads it in blocks of about
 * 1.7 s and drives stages A to D over them. The first pass mixes and decimates up to 210 s for
 * stage A and, when the structure is wanted, stage B; the downbeat found there can then correct
 * the beat grid. A second pass from frame 0 feeds undecimated blocks to stage C, and stage D
 * follows. One context carries the stage number, the queues and the findings between these steps,
 * so their order is fixed. A failure in stages A to C leaves as an exception, while a stop request
 * just ends the reading.
 */
#include "SongStructureDriver.h"

#include "DecodedFrames.h"
#include "SixteenBitFrames.h"
#include "SongStructureResult.h"

#include "Source/analysis/Beat/AnalysisStop.h"
#include "Source/analysis/Phrase/PhraseFilters.h"
#include "Source/analysis/Phrase/SongStructureContext.h"
#include "Source/analysis/Phrase/SongStructureStageA.h"
#include "Source/analysis/Phrase/SongStructureStageB.h"
#include "Source/analysis/Phrase/SongStructureStageC.h"
#include "Source/analysis/Phrase/SongStructureStageD.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

namespace analyzer
{
namespace
{
constexpr std::int32_t kMaximumBeats = kSongStructureBeatLimit;
constexpr double kStageASeconds = 210.0;
constexpr double kMixLeft = 0.99;
constexpr double kSampleScale = 3.0517578125e-05; // 1 / 32768

// The frames of one read of a pass: about 1.7 s, the block of the stages.
std::int32_t blockFramesAt (double rate) noexcept { return (std::int32_t) (rate * 1.7066666666666668 + 0.5); }
// Integer form of blockFramesAt. Both give 75264 at 44100 Hz and 81920 at 48000 Hz, so one read
// fills exactly one block and takeBlock can swap storage instead of copying.
std::int32_t readFramesAt (std::int32_t rate) noexcept { return rate * 128 / 75; }

// Stage A's decimated samples of a track of `length` frames.
std::int32_t stageATarget (double rate, std::int32_t length) noexcept
{
    // At 44100 Hz the cap is 5512.5 * 210 = 1157625 samples. A three-minute track (7938000 frames)
    // stays below it with 992250.
    return std::min ((std::int32_t) (rate / 8.0 * kStageASeconds), length / 8);
}

// The order of the values matters: readPass stops once the stage is greater than its last one,
// run() takes anything above kStageA as a finished first pass, and a negative value means failure.
enum Stage : std::int32_t
{
    kFailed = -1,
    kCollecting = 1,
    kStageA = 2,
    kStageC = 3,
    kStageD = 4,
    kDone = 5
};

// State of one analysis run. It keeps references to the input and the reader, so both must outlive
// it, and it owns the context and the result that the stages fill.
class Driver
{
public:
    Driver (const SongStructureInput& in, vqxfrm::AbstractPcmReader& source) : input (in), reader (source)
    {
        frames.resize (kReadSubBlock);
    }

    bool exitAsked() const { return input.shouldExit && input.shouldExit(); }

    [[noreturn]] void fail (const char* what) const
    {
        // The context does not exist until setUp() has passed its range check, so an earlier
        // failure has no message to add.
        throw std::runtime_error ("[SongStructureAnalyze] \"" + input.fileName + "\" " + what + ": "
                                  + (context != nullptr ? context->message : std::string()));
    }

    // Reads `count` frames from `first` as 16-bit-scale floats; what could
    // not be read is 0. Answers count.
    std::int32_t readPcmBlock (std::int32_t first, std::int32_t count)
    {
        // The buffers grow but never shrink, so they may be longer than this block. Code that uses
        // them must go by the frame count, not by size().
        if (left.size() < (std::size_t) count)
        {
            left.resize ((std::size_t) count);
            right.resize ((std::size_t) count);
        }
        std::int32_t done = 0;
        if (fromFirstFrames)
        {
            // The pass's frames are all kept: no decoding, no waiting.
            done = std::clamp (input.firstFrames->frames() - first, 0, count);
            input.firstFrames->read (first, done, left.data(), right.data());
        }
        // A read may return fewer frames than asked for, so the loop goes on from what has
        // arrived. It ends on a stop request, on an empty read or when the block is full.
        while (! fromFirstFrames && ! exitAsked() && count != 0)
        {
            const std::int32_t k = std::min (count - done, kReadSubBlock);
            if (! waitFor (first + done, k))
                break;
            const std::int32_t r = reader.read (first + done, frames.data(), k);
            if (r <= 0)
                break;
            toSixteenBit (frames.data(), r, left.data() + done, right.data() + done, nullptr);
            done += r;
            yieldProcessorNowAndThen();
            if (exitAsked() || done >= count)
                break;
        }
        // Clears the unread tail, which would otherwise still hold samples of the previous block.
        // Since the full count is returned even after a stop, the caller has to ask exitAsked()
        // before using the block.
        std::fill (left.begin() + std::min (done, count), left.begin() + count, 0.0f);
        std::fill (right.begin() + std::min (done, count), right.begin() + count, 0.0f);
        return count;
    }

    SongStructureOutcome run();

private:
    bool waitFor (std::int32_t frame, std::int32_t count)
    {
        // The 3 is the number shown in the timeout message. Frames that are not decoded after
        // about 10 s of waiting end the analysis with that exception.
        return waitForDecodedFrames (reader, frame, count, 3, [this] { return exitAsked(); });
    }

    void setUp();
    void appendMixed (std::int32_t n);
    bool takeBlock (const char* failure);
    // Reads the track from its start in blocks of about 1.7 s and hands each
    // block's frame count to `feed` (the block is in left/right) until the
    // stage passes `lastStage` or the track ends; a failed stage throws
    // `failure`.
    void readPass (std::int32_t lastStage, const char* failure, const std::function<void (std::int32_t)>& feed);
    void passOne();
    void passTwo();
    void correctGrid();

    const SongStructureInput& input;
    vqxfrm::AbstractPcmReader& reader;
    // Chosen anew by readPass for each pass: the first pass may run from memory while the second,
    // which needs the whole track, goes through the reader.
    bool fromFirstFrames = false; // this pass reads input.firstFrames
    std::unique_ptr<SongStructureContext> context;
    std::unique_ptr<SongStructureResult> result;
    std::vector<float> left, right;
    std::vector<vqxfrm::Float2> frames;
    SongStructureOutcome outcome;
};

void Driver::setUp()
{
    const double rate = input.rate;
    const double bpm = input.bpmTimes100 * 0.01;
    // 6000000 / bpmTimes100 is the length of a beat in milliseconds, 500 at 120 BPM (12000), so
    // the first beat must lie within one beat of the start. A negative key code is accepted and
    // becomes key 0 below.
    if (rate < 1.0 || input.firstBeatMs < 0 || input.firstBeatMs > 6000000.0 / input.bpmTimes100
        || input.barPosition < 1 || input.barPosition > 4 || std::max (input.keyCode, 0) > 23)
        fail ("initialize error");

    context = std::make_unique<SongStructureContext>();
    result = std::make_unique<SongStructureResult>();
    auto& c = *context;
    c.songStructInfo = result.get();
    c.mixWeight0 = kMixLeft;
    c.mixWeight1 = 1.0 - kMixLeft;
    c.stage = kCollecting;
    c.decimationHigh = 2;
    c.decimationMid = 8;
    c.decimationLow = 32;
    c.sampleRate = rate;
    c.rateHigh = rate * 0.5;
    c.rateMid = rate * 0.125;
    c.rateLow = rate * 0.03125;
    c.framesQueued = 0;
    c.totalFrames = input.length;
    c.sampleScale = kSampleScale;
    c.decimationDone = 0;
    c.decimatedTarget = stageATarget (rate, input.length);
    c.decimatedCount = 0;
    c.framesDecimated = 0;
    // The frequency passed is 0.4 of the decimated rate: 2205 Hz for a 44100 Hz track, below the
    // 2756.25 Hz that samples at 5512.5 Hz can represent.
    if (! designDecimationFilter (c.decimator, 8, 0.4 * rate / 8.0, rate))
        fail ("initialize error");
    // Room for the target and the last block's samples past it (a block
    // decimated by 8 keeps at most an eighth of its frames), so that the
    // signal never moves to a larger block: the last block would copy the
    // whole signal into fresh memory only for the excess to be cut off.
    const std::int32_t decimatedRoom = c.decimatedTarget + blockFramesAt (rate) / 8;
    // Sizes the array to its full room first and then sets the count back to 0, so that passOne
    // can append. At 44100 Hz a long track gets 1157625 + 9408 = 1167033 samples of room.
    if (c.decimatedTarget < 0 || AnalysisDoubleArray::setSize (c.decimatedSignal, decimatedRoom, false) == nullptr
        || AnalysisDoubleArray::resize (c.decimatedSignal, 0, false) == nullptr)
        fail ("initialize error");
    c.firstBeatMs = input.firstBeatMs;
    c.bpm = bpm;
    c.keyIndex = std::max (input.keyCode, 0);
    c.firstBeatInBar = input.barPosition;
    c.blockFrames = blockFramesAt (rate);
    // The driver never raises this flag itself. Unless a stage called in the first pass does,
    // run() leaves out the second pass.
    c.runStageCD = 0;
    // Without a structure request stage A alone is enough, since the grid correction needs just
    // its downbeat.
    c.skipStageB = input.requestSongStructure ? 0 : 1;
    c.keepFirstBeat = c.keepBarPhase = input.fixBarsFromPhrases ? 0 : 1;
    outcome.blockFrames = c.blockFrames;
}

void Driver::appendMixed (std::int32_t n)
{
    auto& c = *context;
    const std::int32_t old = c.pcmQueue.count;
    // Resizing may move the storage, so the pointer is taken from the call and the new samples are
    // written behind the old count.
    auto* queue = AnalysisDoubleArray::resize (c.pcmQueue, old + n, false);
    if (queue == nullptr)
        fail ("analyze error");
    // Mixes 99 % left with 1 % right and brings the 16-bit scale back to -1 .. 1: left 16384 with
    // right 0 gives 16220.16 / 32768 = 0.495.
    for (std::int32_t i = 0; i < n; ++i)
        queue[old + i] = (c.mixWeight0 * (double) left[(std::size_t) i] + c.mixWeight1 * (double) right[(std::size_t) i])
                         * c.sampleScale;
    c.framesQueued += n;
}

// Moves the next block from the queue; false when the queue must fill first.
bool Driver::takeBlock (const char* failure)
{
    auto& c = *context;
    // A short block is given out only once the whole track is queued. With blocks of 75264, a
    // track of 100000 frames yields one full block and then a last one of 24736.
    if (c.pcmQueue.count < c.blockFrames && c.framesQueued < input.length)
        return false;
    const std::int32_t m = std::min (c.pcmQueue.count, c.blockFrames);
    const std::int32_t rest = c.pcmQueue.count - m;
    // Storage marked external stays where it is, and while pcmBlock has no storage there is
    // nothing to give the queue in return; both cases take the copying path below.
    if (m >= 1 && rest == 0 && c.pcmQueue.isExternal == 0 && c.pcmBlock.isExternal == 0 && c.pcmBlock.data != nullptr)
    {
        // The whole queue is the block (as it is whenever the reads come in
        // blocks of the block's length): its storage becomes the block's and
        // the block's old storage the empty queue's, with no copy.
        std::swap (c.pcmBlock.data, c.pcmQueue.data);
        // The capacity describes the storage and has to travel with its pointer, or a later resize
        // would misjudge the room.
        std::swap (c.pcmBlock.capacityBytes, c.pcmQueue.capacityBytes);
        c.pcmBlock.count = m;
        c.pcmQueue.count = 0;
        return true;
    }
    // An empty queue counts as a failure here. Once the whole track is queued, the calling loop
    // must therefore stop with the block that uses up the queue: passOne does so through
    // framesDecimated, passTwo when stage C reports state 2.
    if (m < 1 || AnalysisDoubleArray::assign (c.pcmBlock, c.pcmQueue.data, m) == nullptr)
    {
        c.stage = kFailed;
        fail (failure);
    }
    // The remainder can overlap its new place at the front, which memmove allows and memcpy does
    // not.
    std::memmove (c.pcmQueue.data, c.pcmQueue.data + m, (std::size_t) rest * sizeof (double));
    AnalysisDoubleArray::resize (c.pcmQueue, rest, false);
    return true;
}

void Driver::readPass (std::int32_t lastStage, const char* failure, const std::function<void (std::int32_t)>& feed)
{
    auto& c = *context;
    const std::int32_t blockLength = readFramesAt (input.rate);
    const std::int32_t passFrames =
        lastStage == kStageA ? songStructureFirstPassFrames (input.rate, input.length) : input.length;
    // Kept frames are used only if they cover the whole pass, because readPcmBlock does not switch
    // to the reader part-way and would fill the missing part with zeros.
    fromFirstFrames = input.firstFrames != nullptr && input.firstFrames->frames() >= passFrames;
    if (! fromFirstFrames)
        reader.setPosition (0);
    std::int32_t p = 0;
    std::int32_t n = blockLength;
    for (;;)
    {
        n = readPcmBlock (p, n);
        // Must come before feed: a block cut short by a stop request is padded with zeros, and the
        // stages would take that for silence in the track.
        if (n < 1 || exitAsked())
            break;
        feed (n);
        // The feed functions report a failed stage by setting kFailed, which is turned into the
        // exception here, before another block is read.
        if (c.stage < 0)
            fail (failure);
        p += n;
        if (c.stage > lastStage || p >= input.length)
            break;
        n = std::min (blockLength, input.length - p);
    }
}

void Driver::passOne()
{
    auto& c = *context;
    readPass (kStageA, "analyze error", [this, &c] (std::int32_t n) {
        // Blocks are accepted only while the queued total stays within the track length, which
        // takeBlock relies on to recognise the last block.
        if ((c.stage == kCollecting || c.stage == kStageA) && c.framesQueued + n <= input.length)
        {
            appendMixed (n);
            while (takeBlock ("analyze error"))
            {
                if (c.stage == kCollecting)
                {
                    c.decimationDone = 0;
                    c.framesDecimated += c.pcmBlock.count;
                    if (c.decimator.factor < 2 || ! biquadCascadeRun (c.decimator, c.pcmBlock, c.decimatedBlock))
                    {
                        c.stage = kFailed;
                        break;
                    }
                    const std::int32_t old = c.decimatedSignal.count;
                    auto* out = AnalysisDoubleArray::resize (c.decimatedSignal, old + c.decimatedBlock.count, false);
                    if (out == nullptr)
                    {
                        c.stage = kFailed;
                        break;
                    }
                    std::copy (c.decimatedBlock.data, c.decimatedBlock.data + c.decimatedBlock.count, out + old);
                    c.decimatedCount = c.decimatedSignal.count;
                    // At 44100 Hz a block gives up to 9408 samples, so a long track reaches
                    // 1157625 with its 124th block, and the excess is cut off below. The second
                    // condition ends a track whose samples fall short of the target when its
                    // frames run out.
                    if (c.decimatedCount >= c.decimatedTarget || c.framesDecimated >= input.length)
                    {
                        c.decimationDone = 1;
                        AnalysisDoubleArray::resize (c.decimatedSignal, std::min (c.decimatedCount, c.decimatedTarget),
                                                     false);
                        AnalysisDoubleArray::release (c.decimatedBlock);
                    }
                }
                if (c.decimationDone != 0)
                {
                    c.stage = kStageA;
                    break;
                }
            }
            // Runs in the same call that completed the samples, so the stage has moved on to
            // kStageC or kFailed before readPass looks at it.
            if (c.stage == kStageA)
            {
                outcome.stageASamples = c.decimatedSignal.count;
                if (! songStructureStageA (c, c.decimatedSignal))
                    c.stage = kFailed;
                else
                {
                    // Stage A is done with the long signal, and it is freed before stage B starts;
                    // stage B therefore cannot read it from the context. The sample count was
                    // noted above for the same reason.
                    AnalysisDoubleArray::release (c.decimatedSignal);
                    outcome.stageAFirstBeatMs = c.downbeatMs;
                    outcome.stageAStartBeat = c.downbeatBeat;
                    outcome.kickPatternFound = c.kickPatternFound;
                    outcome.firstAudibleBeat = c.firstAudibleBeat;
                    // The stage becomes kStageC even when stage B is skipped, because run() and
                    // the check below read that value as a completed first pass.
                    if (c.skipStageB == 0 && ! songStructureStageB (c, c.downbeatMs, c.downbeatBeat))
                        c.stage = kFailed;
                    else
                        c.stage = kStageC;
                }
            }
        }
    });
    // Reached without a stop request, a lower stage means the track ended before stage A had its
    // samples, so this is an error rather than an early exit.
    if (! exitAsked() && c.stage < kStageC)
        fail ("analyze A/B not finished");
}

void Driver::passTwo()
{
    auto& c = *context;
    readPass (kStageD, "analyze2 error", [this, &c] (std::int32_t n) {
        if ((c.stage == kStageC || c.stage == kStageD) && c.runStageCD != 0 && c.framesQueued + n <= input.length)
        {
            appendMixed (n);
            while (takeBlock ("analyze2 error"))
            {
                if (c.stage == kStageC)
                {
                    // Unlike stage A, which waits for the collected signal, stage C takes each
                    // block as it comes and keeps its progress in the context.
                    if (! songStructureStageC (c, c.pcmBlock))
                    {
                        c.stage = kFailed;
                        break;
                    }
                    if (c.stageCState == 2)
                    {
                        AnalysisDoubleArray::release (c.pcmQueue);
                        AnalysisDoubleArray::release (c.pcmBlock);
                        c.stage = kStageD;
                        break;
                    }
                }
            }
            // Stage D needs no further audio, so it runs at once, in the call in which stage C
            // finished. The observer sees the context between the two, before stage D can change
            // it.
            if (c.stage == kStageD)
            {
                outcome.stageCBatches = c.batchNumber;
                outcome.stageCBeats = c.beatsDone;
                if (input.handOverObserver)
                    input.handOverObserver (c);
                // Content that stage D cannot structure (too short, a
                // kernel refusing its features) leaves the structure empty:
                // the track is reported without one, the analysis stands.
                outcome.stageDStructured = songStructureStageD (c);
                AnalysisDoubleArray::release (c.pcmQueue);
                AnalysisDoubleArray::release (c.pcmBlock);
                // Set whatever stage D answered; otherwise the check after the pass would throw
                // for a track that merely has no structure.
                c.stage = kDone;
            }
        }
    });
    if (! exitAsked() && c.stage < kDone)
        fail ("analyze C/D not finished");
}

void Driver::correctGrid()
{
    const auto& c = *context;
    const std::int32_t a = c.downbeatMs, s = c.downbeatBeat;
    // The same test as in correctBeatGrid, made here first so that an unchanged grid is neither
    // fetched nor written. A downbeat outside 1 .. 4 leaves the bar numbering alone, but the times
    // can still move.
    const bool barsChange = s != c.firstBeatInBar && s >= 1 && s <= 4;
    if (! barsChange && input.firstBeatMs == a)
        return;
    if (input.callback == nullptr)
        return;
    // The grid reported in this run takes precedence; the callback is asked for one only when
    // there is none. If that brings nothing, the outcome still says that the bars need fixing.
    std::vector<db::sBeatInfo> entries;
    if (input.reportedGrid != nullptr && ! input.reportedGrid->empty())
        entries = *input.reportedGrid;
    else
    {
        std::unique_ptr<std::uint32_t[]> words;
        std::int32_t count = 0;
        input.callback->getBeatGrid (input.request, words, count);
        if (count < 1 || words == nullptr)
            return;
        entries.resize ((std::size_t) count);
        // Each beat is two 32-bit words. The first splits into two 16-bit fields, low half first:
        // 0x2EE00001 becomes 1 and 12000. The second word fills the third field.
        for (std::size_t i = 0; i < entries.size(); ++i)
            entries[i] = { (std::uint16_t) (words[2 * i] & 0xFFFFu), (std::uint16_t) (words[2 * i] >> 16),
                           words[2 * i + 1] };
    }
    correctBeatGrid (entries, input.firstBeatMs, c.firstBeatInBar, a, s);
    input.callback->writeBeatGrid (input.request, entries.data(), (std::int32_t) entries.size());
    outcome.gridRewritten = true;
    outcome.fixBarsFromPhrases = false;
}

SongStructureOutcome Driver::run()
{
    outcome.fixBarsFromPhrases = input.fixBarsFromPhrases;
    const double rate = input.rate;
    // bpmTimes100 / 6000 is beats per second, so the product counts the beats after the first one,
    // and at least 8 are needed: about 4 s at 120 BPM. The test for a positive tempo stands before
    // the division by it.
    const bool admitted =
        input.channels < 3
        && std::trunc (input.bpmTimes100 * 0.00016666666666666666 * (input.length - 32 - rate * input.firstBeatMs * 0.001)
                       / rate) > 7.0
        && input.bpmTimes100 > 0 && input.firstBeatMs >= 0 && input.barPosition > 0
        && input.firstBeatMs <= 6000000.0 / input.bpmTimes100 && input.beatCount < kMaximumBeats;
    // An unsuitable track is not an error: the outcome returns with admitted unset, and the
    // callback gets no structure.
    if (! admitted)
    {
        outcome.songStructureRequested = input.requestSongStructure;
        return outcome;
    }
    outcome.admitted = true;
    setUp();
    passOne();
    // A stage above kStageA also shows that no stop request cut the first pass short, so the
    // downbeat in the context is valid.
    if (input.fixBarsFromPhrases && context->stage > kStageA)
        correctGrid();
    if (input.requestSongStructure && context->stage > kStageA && context->runStageCD != 0 && ! exitAsked())
    {
        outcome.stageCDRan = true;
        passTwo();
    }
    // Also reached when the second pass was left out. The result then has no phrases unless the
    // first pass stored some, and an empty one is written with status 1.
    if (input.requestSongStructure && ! exitAsked())
    {
        outcome.songStructureRequested = true;
        if (input.callback != nullptr)
        {
            const auto& r = *result;
            const bool failed = r.phraseCount == 0 || r.phraseStartBeat.empty() || r.phraseStartBeat.front() < 0;
            // The result remains the driver's and is destroyed with it, so the callback must copy
            // whatever it needs beyond this call.
            input.callback->writeSongStruct (input.request, failed ? 1 : 0, result.get());
        }
    }
    return outcome;
}
} // namespace

// Upper bound on the frames the first pass reads, by which readPass judges whether the kept frames
// suffice. For a ten-minute track at 44100 Hz, 1157625 samples take 124 reads, and one more makes
// 125 * 75264 = 9408000 frames, about 213 s.
std::int32_t songStructureFirstPassFrames (std::int32_t rate, std::int32_t length) noexcept
{
    // Each read of the pass is one block, which decimates to an eighth of
    // its frames; the pass ends with the block that completes stage A's
    // samples. One block more than that is counted, for safety's sake.
    const std::int32_t read = readFramesAt (rate);
    // The lower limit of 1 keeps the division below from dividing by zero at very small rates.
    const std::int32_t decimatedPerRead = std::max (blockFramesAt (rate) / 8, 1);
    const std::int64_t reads = (stageATarget (rate, length) + decimatedPerRead - 1) / decimatedPerRead + 1;
    return (std::int32_t) std::min<std::int64_t> (length, reads * read);
}

bool correctBeatGrid (std::vector<db::sBeatInfo>& entries, std::int32_t firstBeatMs, std::int32_t startBeat,
                      std::int32_t stageAFirstBeatMs, std::int32_t stageAStartBeat)
{
    // Maps the start beat to the number of the first beat. The start beat says which beat, counted
    // from the first, opens a bar: with 2 the first beat is a 4 and the next one a 1.
    static constexpr std::uint16_t kBeatInBar[4] = { 1, 4, 3, 2 };
    const bool barsChange = stageAStartBeat != startBeat && stageAStartBeat >= 1 && stageAStartBeat <= 4;
    if ((! barsChange && firstBeatMs == stageAFirstBeatMs) || entries.empty())
        return false;
    // The stored grid may hold one beat before the first beat the check
    // used: number from the entry at that beat.
    std::size_t first = 0;
    // Finds the entry nearest to the old first beat, the earlier one on a tie. This has to happen
    // before the times are moved, as firstBeatMs refers to the old times. The 64-bit difference
    // keeps the unsigned times from wrapping.
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (std::abs ((std::int64_t) entries[i].timeMs - firstBeatMs)
            < std::abs ((std::int64_t) entries[first].timeMs - firstBeatMs))
            first = i;
    // One offset for the whole grid, so the beat spacing stays: a first beat moved from 120 to 135
    // ms shifts each entry by 15 ms.
    const std::int32_t moveMs = stageAFirstBeatMs - firstBeatMs;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        if (moveMs != 0)
            entries[i].timeMs = (std::uint32_t) ((std::int32_t) entries[i].timeMs + moveMs);
        if (barsChange)
        {
            const auto b = (std::int64_t) kBeatInBar[stageAStartBeat - 1];
            const std::int64_t step = (std::int64_t) i - (std::int64_t) first;
            // Counts 1 .. 4 in both directions from the entry `first`. Adding 4 handles entries
            // before it, where % gives a negative remainder: with b = 1 and step = -1, -1 becomes
            // 3 and the beat is a 4.
            entries[i].beatInBar = (std::uint16_t) ((((b - 1 + step) % 4) + 4) % 4 + 1);
        }
    }
    return true;
}

// Entry point for one track, running on the caller's thread until it is finished, stopped or
// failed. Exceptions from the stages and from the decoding timeout pass through to the caller.
SongStructureOutcome analyzeSongStructure (const SongStructureInput& input, vqxfrm::AbstractPcmReader& reader)
{
    // Context and result belong to the driver and go with it on every way
    // out, a failure's exception included.
    Driver driver (input, reader);
    return driver.run();
}

} // namespace analyzer
