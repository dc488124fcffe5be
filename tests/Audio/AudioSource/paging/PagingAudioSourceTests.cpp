/*
 * Exercises a source that decodes a track into a fixed set of pages on a buffering thread, while
 * reads are served from the pages present. The usual path is to load, wait until the wanted range
 * is buffered, read, and compare with a reference decode of the same file. A read that meets an
 * absent page yields silence and raises a flag, which the next query clears. In-memory readers,
 * supplied through their own factories, act as tracks that fail, grow, shrink or outlast the
 * pages, and several share atomics with the test across threads. Page ordering is checked apart
 * from any source.
 */
#include "PagingTestSupport.h"

#include "Source/Audio/AudioSource/DummyReader.h"
#include "Source/Audio/AudioSource/IAudioSourceListener.h"
#include "Source/Audio/AudioSource/PagingAudioSource.h"
#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/Audio/AudioSource/reader/IIndividualReaderFactory.h"

#include "support/CheckLog.h"
#include "support/RealtimeGuard.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

using namespace vqxfrm;
using namespace pagingtest;

namespace
{
constexpr int kRate = 44100;
// At 44100 a page is half a second, so the default 12 pages hold 264600 frames, or 6 s. Many
// expectations below rest on that figure: a 3 s track fits whole, a 20 s track does not.
constexpr int kPageFrames = 22050;

AudioReaderFactory* factory()
{
    return &AudioReaderFactory::getInstance();
}

// A preview-sized source, as the player unit builds it.
StereoAudioSourcePtr<PagingAudioSource> makeSource (int rate = kRate, int pages = 12)
{
    // With a rate of 0 the output rate stays open until load picks one to suit the file.
    return StereoAudioSourcePtr<PagingAudioSource> (new PagingAudioSource (rate, kPageFrames, pages, nullptr, 16384, 5));
}

std::vector<Float2> readBlock (IStereoAudioSource& source, int position, int count, int* result = nullptr)
{
    // The fill value is not silence, so a frame the source failed to write shows up as 9 and
    // cannot pass for padding or for a missed page.
    std::vector<Float2> out (static_cast<size_t> (count), Float2 (9.0f));
    const int next = source.readSimply (out.data(), position, count, false);
    if (result != nullptr)
        *result = next;
    return out;
}

// The comparison is exact, so even a faint remnant counts as sound. An empty vector counts as
// silent.
bool allSilent (const std::vector<Float2>& frames)
{
    for (const auto& frame : frames)
        if (! (frame == Float2()))
            return false;
    return true;
}

// Counts the open descriptors of this process on `file`.
int openDescriptorsOn (const juce::File& file)
{
    int count = 0;
    std::error_code error;
    // Each entry of /proc/self/fd is a link to what the descriptor has open. If the folder cannot
    // be opened, the error form of the iterator yields no entries and the count is 0.
    for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/fd", error))
    {
        // A descriptor can be closed between being listed and being read, so a link that fails to
        // resolve is skipped and does not end the count.
        std::error_code linkError;
        const auto target = std::filesystem::read_symlink (entry.path(), linkError);
        if (! linkError && target.string() == file.getFullPathName().toStdString())
            ++count;
    }
    return count;
}

class PagingAudioSourceTest : public ::testing::Test
{
protected:
    // Googletest builds a new fixture object for each test, so tests do not share this one.
    testfiles::TempFolder folder;
};
} // namespace

TEST_F (PagingAudioSourceTest, DecodedTrackReadsBackExactlyAtTheOutputRate)
{
    struct Case
    {
        FileKind kind;
        int fileRate;
    };
    for (auto c : { Case { FileKind::wav, 44100 }, Case { FileKind::flac, 44100 }, Case { FileKind::wav, 48000 },
                    Case { FileKind::flac, 48000 } })
    {
        const auto file = writeTrack (folder, c.kind == FileKind::wav ? "t.wav" : "t.flac", c.kind, c.fileRate,
                                      identifyingSamples (c.fileRate * 3, c.fileRate));
        // The reference is decoded at the output rate, so a 48000 file is compared after
        // conversion: its 144000 frames become about 132300.
        const auto reference = decodeReference (file, kRate);
        ASSERT_FALSE (reference.empty());

        auto source = makeSource();
        ASSERT_TRUE (source->load (file.getFullPathName(), factory(), nullptr));
        EXPECT_EQ (source->getLength(), static_cast<int> (reference.size()));
        EXPECT_EQ (source->getSamplingRate(), kRate);

        juce::Range<int> whole (0, source->getLength());
        // Three seconds take 132300 of the 264600 frames the pages hold, so the whole track can be
        // in memory at once and none of the reads below should meet a missing page.
        source->ensureBufferedRange (whole);
        ASSERT_TRUE (waitUntil ([&] { return isBuffered (*source, 0, source->getLength()); }));

        // The step does not divide the page size, so blocks cross page edges: the one at 18996
        // runs to 23994, over the edge at 22050. The first block starts 1000 frames before the
        // track and the last runs beyond its end.
        for (int at = -1000; at < source->getLength() + 1000; at += 4999)
        {
            int next = 0;
            const auto block = readBlock (*source, at, 4999, &next);
            EXPECT_EQ (firstMismatch (block.data(), 4999, reference, at), -1) << "block at " << at << " rate " << c.fileRate;
        }
        // Some of those blocks lay partly outside the track, which shows that padding at either
        // end is not reported as a failed read.
        EXPECT_FALSE (source->didFailedToRead());
    }
}

TEST_F (PagingAudioSourceTest, ReadsBeforeTheStartAndPastTheEndArePaddedWithSilence)
{
    const auto file = writeTrack (folder, "t.wav", FileKind::wav, kRate, identifyingSamples (30000, kRate));
    const auto reference = decodeReference (file, kRate);
    auto source = makeSource();
    ASSERT_TRUE (source->load (file.getFullPathName(), factory(), nullptr));
    ASSERT_TRUE (waitUntil ([&] { return isBuffered (*source, 0, 30000); }));

    std::vector<Float2> out (100);
    // Of the 100 frames, 10 are padding and 90 are frames 0 to 89, so the next position is 90.
    EXPECT_EQ (source->readWithNoWarp (out.data(), -10, 100, false), 90);
    EXPECT_EQ (firstMismatch (out.data(), 100, reference, -10), -1);

    int next = 0;
    // Frames -300 to -201 end before the track begins, so this block is padding from end to end.
    const auto beforeStart = readBlock (*source, -300, 100, &next);
    EXPECT_TRUE (allSilent (beforeStart));

    const auto acrossEnd = readBlock (*source, 29950, 100, &next);
    // Only 50 frames are left from 29950. The returned position stops at the length, 30000 and not
    // 30050, although the block is still filled to its full 100 frames.
    EXPECT_EQ (next, 30000);
    EXPECT_EQ (firstMismatch (acrossEnd.data(), 100, reference, 29950), -1);
}

TEST_F (PagingAudioSourceTest, MissingPageGivesSilenceForTheWholeBlockAndTheFlagOnce)
{
    // 20 s: far more than the 12 pages of 0.5 s hold.
    const auto file = writeTrack (folder, "long.wav", FileKind::wav, kRate, identifyingSamples (kRate * 20, kRate));
    auto source = makeSource();
    ASSERT_TRUE (source->load (file.getFullPathName(), factory(), nullptr));
    ASSERT_TRUE (waitUntil ([&] { return isBuffered (*source, 0, 4 * kRate); }));

    // The block straddles the last buffered page and a page never requested.
    juce::SparseSet<int> ranges;
    source->getBufferedRanges (ranges);
    // How many pages are in at this moment depends on the buffering thread, so the edge is asked
    // for instead of assumed. The wait above guarantees that there is a first range to ask about.
    const int end = ranges.getRange (0).getEnd();
    int next = 0;
    const auto straddling = readBlock (*source, end - 100, 512, &next);
    EXPECT_TRUE (allSilent (straddling));
    // The first 100 frames of the block are buffered and the other 412 are not, yet nothing is
    // delivered in part. The position does not advance on a miss, so a caller can ask for the same
    // block again.
    EXPECT_EQ (next, end - 100);
    EXPECT_TRUE (source->didFailedToRead());
    // Asking takes the flag down, so the second query answers false with no read in between. Code
    // that wants the answer twice has to keep it.
    EXPECT_FALSE (source->didFailedToRead());

    const auto farAway = readBlock (*source, 15 * kRate, 512, &next);
    EXPECT_TRUE (allSilent (farAway));
    EXPECT_TRUE (source->didFailedToRead());
}

TEST_F (PagingAudioSourceTest, FarSeekIsSilentAndFlaggedUntilItsPagesArrive)
{
    const auto file = writeTrack (folder, "long.flac", FileKind::flac, kRate, identifyingSamples (kRate * 20, kRate));
    const auto reference = decodeReference (file, kRate);
    auto source = makeSource();
    ASSERT_TRUE (source->load (file.getFullPathName(), factory(), nullptr));

    const int target = 15 * kRate + 123;
    // Nothing has asked for this position yet. It lies at 661623, well outside the 6 s of pages
    // that could be filled from the start of the track.
    auto first = readBlock (*source, target, 256);
    EXPECT_TRUE (allSilent (first));
    // This query also clears the flag, so the check at the end of the test speaks for the second
    // read alone.
    EXPECT_TRUE (source->didFailedToRead());

    // The failed read is not relied on to fetch its pages: the request is made here, and isReady
    // tells when they have arrived.
    source->prepareSpecifiedPos (target, false, 1, 0);
    ASSERT_TRUE (waitUntil ([&] { return source->isReady (target, false); }));
    const auto later = readBlock (*source, target, 256);
    EXPECT_EQ (firstMismatch (later.data(), 256, reference, target), -1);
    EXPECT_FALSE (source->didFailedToRead());
}

TEST_F (PagingAudioSourceTest, ReadinessAtAndBeyondTheEnd)
{
    auto unloaded = makeSource();
    // With no track loaded, not even position 0 is ready.
    EXPECT_FALSE (unloaded->isReady (0, false));

    const auto file = writeTrack (folder, "t.wav", FileKind::wav, kRate, identifyingSamples (kRate, kRate));
    auto source = makeSource();
    ASSERT_TRUE (source->load (file.getFullPathName(), factory(), nullptr));
    ASSERT_TRUE (waitUntil ([&] { return isBuffered (*source, 0, kRate); }));
    // The length is 44100. The position equal to it is not ready, the one after it is, and a
    // position 10 frames before the end is ready although fewer frames than a usual block remain.
    EXPECT_FALSE (source->isReady (kRate, false));
    EXPECT_TRUE (source->isReady (kRate + 1, false));
    EXPECT_TRUE (source->isReady (kRate - 10, false));
}

TEST_F (PagingAudioSourceTest, SamplingRateIsSetOnlyBeforeLoadWithinItsRange)
{
    testkit::CheckLog log;
    struct Case
    {
        int rate;
        bool accepted;
    };
    // Both limits are exclusive: 8001 to 394239 is accepted, while 8000 and 394240 are refused.
    // Each case gets a new source, so no earlier setting can affect the answer.
    for (auto c : { Case { 8000, false }, Case { 8001, true }, Case { 394239, true }, Case { 394240, false } })
        EXPECT_EQ (makeSource()->setSamplingRate (c.rate), c.accepted) << c.rate;

    const auto file = writeTrack (folder, "t.wav", FileKind::wav, kRate, identifyingSamples (1000, kRate));
    auto source = makeSource();
    ASSERT_TRUE (source->load (file.getFullPathName(), factory(), nullptr));
    // Loading settles the rate: 48000 lies within the accepted range but is refused once a track
    // is in.
    EXPECT_FALSE (source->setSamplingRate (48000));
}

TEST_F (PagingAudioSourceTest, UnsetRateFollowsTheFileFamily)
{
    struct Case
    {
        int fileRate, expectedRate;
    };
    // A file rate that is neither 44100 nor 48000 is raised to the one it divides more simply
    // into: 32000 is two thirds of 48000 and 22050 is half of 44100. The other two rates are kept.
    for (auto c : { Case { 32000, 48000 }, Case { 22050, 44100 }, Case { 48000, 48000 }, Case { 44100, 44100 } })
    {
        const auto file = writeTrack (folder, "r.wav", FileKind::wav, c.fileRate, identifyingSamples (c.fileRate, c.fileRate));
        auto source = makeSource (0);
        ASSERT_TRUE (source->load (file.getFullPathName(), factory(), nullptr));
        EXPECT_EQ (source->getSamplingRate(), c.expectedRate) << c.fileRate;
        // The length is counted in output frames, so it must match a decode at the chosen rate and
        // not the number of frames in the file.
        EXPECT_EQ (source->getLength(), static_cast<int> (decodeReference (file, c.expectedRate).size())) << c.fileRate;
    }
}

TEST_F (PagingAudioSourceTest, ShortClipIsDecodedWholeAndItsFileClosed)
{
    const auto shortFile = writeTrack (folder, "five.wav", FileKind::wav, kRate, identifyingSamples (5 * kRate, kRate));
    const auto longFile = writeTrack (folder, "eight.wav", FileKind::wav, kRate, identifyingSamples (8 * kRate, kRate));
    const auto reference = decodeReference (shortFile, kRate);

    // Fourteen pages hold 308700 frames, exactly 7 s and equal to the preload limit set next. The
    // 5 s clip takes 220500 of them, while the 8 s one would need 352800.
    StereoAudioSourcePtr<PagingAudioSource> clip (new PagingAudioSource (kRate, kPageFrames, 14, nullptr, 4096, 5));
    clip->setPreloadLimitMs (7000.0);
    ASSERT_TRUE (clip->load (shortFile.getFullPathName(), factory(), nullptr));
    auto clipReader = clip->getReader();
    // By the time load returns, a DummyReader has replaced the reader of the file. It still
    // answers for length and rate, so those queries work after the file is closed.
    ASSERT_NE (dynamic_cast<DummyReader*> (clipReader.get()), nullptr);
    EXPECT_EQ (clipReader->getLength(), 5u * kRate);
    EXPECT_EQ (clipReader->getSamplingRate(), kRate);
    EXPECT_TRUE (waitUntil ([&] { return openDescriptorsOn (shortFile) == 0; }));
    // There is no wait here on purpose of order: once the file has been closed nothing more can be
    // decoded from it, so the whole clip must already be in the pages.
    EXPECT_TRUE (isBuffered (*clip, 0, 5 * kRate));
    const auto tail = readBlock (*clip, 5 * kRate - 512, 512);
    EXPECT_EQ (firstMismatch (tail.data(), 512, reference, 5 * kRate - 512), -1);

    StereoAudioSourcePtr<PagingAudioSource> longer (new PagingAudioSource (kRate, kPageFrames, 14, nullptr, 4096, 5));
    longer->setPreloadLimitMs (7000.0);
    ASSERT_TRUE (longer->load (longFile.getFullPathName(), factory(), nullptr));
    // At 8 s the track exceeds the limit, so it keeps a reader that can go on fetching pages.
    EXPECT_EQ (dynamic_cast<DummyReader*> (longer->getReader().get()), nullptr);
}

TEST_F (PagingAudioSourceTest, ShortTrackTakesOnlyThePagesItNeeds)
{
    const auto file = writeTrack (folder, "three.wav", FileKind::wav, kRate, identifyingSamples (3 * kRate, kRate));
    auto source = makeSource();
    ASSERT_TRUE (source->load (file.getFullPathName(), factory(), nullptr));
    // 132300 / 22050 = 6, half of the 12 pages the source was allowed.
    EXPECT_EQ (source->getPageCount(), 6);
}

TEST_F (PagingAudioSourceTest, SecondLoadNeverReadsThePreviousTrack)
{
    // A short track first shrinks the page buffer; a long one loaded next
    // into the same source must get its full buffer and only its own audio.
    const auto shortFile = writeTrack (folder, "short.wav", FileKind::wav, kRate, sineSamples (kRate, kRate, 440.0));
    const auto longFile = writeTrack (folder, "long.wav", FileKind::wav, kRate, identifyingSamples (20 * kRate, kRate));
    const auto reference = decodeReference (longFile, kRate);

    auto source = makeSource();
    ASSERT_TRUE (source->load (shortFile.getFullPathName(), factory(), nullptr));
    ASSERT_TRUE (waitUntil ([&] { return isBuffered (*source, 0, kRate); }));
    // One second needs 44100 / 22050 = 2 pages. The next load must bring the count back up to 12,
    // so the allowance given to the constructor has to survive the shrinking.
    EXPECT_EQ (source->getPageCount(), 2);

    ASSERT_TRUE (source->load (longFile.getFullPathName(), factory(), nullptr));
    EXPECT_EQ (source->getPageCount(), 12);
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // The first attempt races the buffering thread, so silence is accepted as well as the
        // right audio. What may not appear is the sine of the earlier track, which matches
        // neither.
        const auto block = readBlock (*source, 1000, 4096);
        const bool silent = allSilent (block);
        EXPECT_TRUE (silent || firstMismatch (block.data(), 4096, reference, 1000) == -1);
        source->didFailedToRead();
        ASSERT_TRUE (waitUntil ([&] { return isBuffered (*source, 0, 4 * kRate); }));
    }
}

namespace
{
// A reader of an in-memory track that stops delivering at `failFrame`: in
// one mode it says so (the data cannot be read), in the other its reads
// simply leave the frames from there untouched.
class FailingReader : public AbstractReader
{
public:
    FailingReader (int failFrameIn, bool admitsFailureIn) : failFrame (failFrameIn), admitsFailure (admitsFailureIn) {}

    // The right lane is a constant 0.5, so no frame of this track equals silence, not even those
    // whose left lane is 0.
    static Float2 frameAt (std::int64_t f) { return { float (f % 1000) / 1000.0f, 0.5f }; }

    bool open (const juce::String&) override { return true; }
    void close() override {}
    // Frames from failFrame on are not written at all, so the caller's buffer keeps whatever it
    // held before. A page reused without being cleared would then play old audio.
    void read (std::int64_t first, Float2* destination, std::int32_t count) override
    {
        for (std::int32_t i = 0; i < count; ++i)
            if (first + i < failFrame)
                destination[i] = frameAt (first + i);
    }
    bool isReadable (std::int64_t first, std::int32_t count) override
    {
        // A span is readable only if it ends at or before failFrame. With failFrame at 49100, the
        // page from 44100 to 66150 is denied as a whole, though its first 5000 frames could be
        // read.
        return ! admitsFailure || first + count <= failFrame;
    }
    std::int32_t getBufferingPercent() override { return -1; }
    bool analyze() override { return true; }
    std::uint32_t getLength() override { return kLength; }
    std::int32_t getSamplingRate() override { return kRate; }
    std::int32_t getFileSamplingRate() override { return kRate; }
    std::uint16_t getBitsPerSample() override { return 16; }
    std::int32_t getBitRate() override { return 0; }
    std::uint16_t getNumChannels() override { return 2; }
    void setFileReadCallback (FileReadCallback*) override {}

    static constexpr int kLength = 4 * kRate;

private:
    int failFrame;
    bool admitsFailure;
};

class FailingReaderFactory : public IIndividualReaderFactory
{
public:
    FailingReaderFactory (int failFrameIn, bool admitsIn) : failFrame (failFrameIn), admits (admitsIn) {}
    AbstractReader* createReader (const juce::String&) override { return new FailingReader (failFrame, admits); }

private:
    int failFrame;
    bool admits;
};
} // namespace

TEST_F (PagingAudioSourceTest, ReaderFailingMidTrackGivesSilenceNeverStaleAudio)
{
    const int failFrame = 2 * kPageFrames + 5000; // inside the third page
    for (const bool admitsFailure : { true, false })
    {
        AudioReaderFactory failing;
        failing.addFactory (new FailingReaderFactory (failFrame, admitsFailure));
        auto source = makeSource();
        ASSERT_TRUE (source->load ("memory", &failing, nullptr));
        // The range extends over the third and fourth pages, which the reader cannot fill
        // completely. They count as buffered all the same, so this wait does not hang on the
        // failure.
        ASSERT_TRUE (waitUntil ([&] { return isBuffered (*source, 0, 4 * kPageFrames); }));

        const auto before = readBlock (*source, 2 * kPageFrames - 256, 256);
        // The block covers the last 256 frames of the second page, 43844 to 44099. Its first frame
        // is checked to show that pages before the failure are unharmed.
        EXPECT_EQ (before[0], FailingReader::frameAt (2 * kPageFrames - 256));
        source->didFailedToRead();

        const auto after = readBlock (*source, failFrame + 100, 2048);
        EXPECT_TRUE (allSilent (after)) << "admits failure: " << admitsFailure;
        // Only a reader that admits the failure lets the source know of it. In the other mode the
        // silence is still required, but the flag is left unchecked.
        if (admitsFailure)
        {
            EXPECT_TRUE (source->didFailedToRead());
        }

        const auto nextPage = readBlock (*source, 3 * kPageFrames + 10, 2048);
        EXPECT_TRUE (allSilent (nextPage)) << "admits failure: " << admitsFailure;
    }
}

namespace
{
// A reader of an in-memory track still arriving: it holds `available`
// frames, which the test raises, at the rate it is given.
class GrowingReader : public AbstractReader
{
public:
    GrowingReader (int rateIn, std::atomic<int>& availableIn) : rate (rateIn), available (availableIn) {}

    bool open (const juce::String&) override { return true; }
    void close() override {}
    // Frames that have not arrived are written as silence, not left alone, so a read made too
    // early gives silence and raises no error. Only isReadable tells the two apart.
    void read (std::int64_t first, Float2* destination, std::int32_t count) override
    {
        for (std::int32_t i = 0; i < count; ++i)
            destination[i] = first + i < available.load() ? Float2 (0.25f, 0.25f) : Float2();
    }
    bool isReadable (std::int64_t first, std::int32_t count) override { return first + count <= available.load(); }
    std::int32_t getBufferingPercent() override { return -1; }
    bool analyze() override { return true; }
    std::uint32_t getLength() override { return (std::uint32_t) available.load(); }
    std::int32_t getSamplingRate() override { return rate; }
    std::int32_t getFileSamplingRate() override { return rate; }
    std::uint16_t getBitsPerSample() override { return 16; }
    std::int32_t getBitRate() override { return 0; }
    std::uint16_t getNumChannels() override { return 2; }
    void setFileReadCallback (FileReadCallback*) override {}

private:
    const int rate;
    // A reference to the test's counter, which the buffering thread may read while the test raises
    // it. The counter must outlive the source, and the tests ensure this by declaring it first.
    std::atomic<int>& available;
};

class GrowingReaderFactory : public IIndividualReaderFactory
{
public:
    GrowingReaderFactory (int rateIn, std::atomic<int>& availableIn) : rate (rateIn), available (availableIn) {}
    AbstractReader* createReader (const juce::String&) override { return new GrowingReader (rate, available); }

private:
    const int rate;
    std::atomic<int>& available;
};
} // namespace

// A track that grows while it plays grows on the source too, whether the
// source plays it at its own rate or converts it.
TEST_F (PagingAudioSourceTest, AGrowingTrackGrowsOnTheSourceAtItsOwnRateOrConverted)
{
    for (const int fileRate : { kRate, 48000 })
    {
        SCOPED_TRACE (fileRate);
        std::atomic<int> available { 2 * fileRate };
        AudioReaderFactory growing;
        growing.addFactory (new GrowingReaderFactory (fileRate, available));
        // Twenty-four pages hold 12 s, so the track still fits after it has grown to 6 s.
        auto source = makeSource (kRate, 24);
        ASSERT_TRUE (source->load ("memory", &growing, nullptr));
        const int before = source->getLength();
        // At 48000 the 96000 frames present convert to about 88200. The margin of 64 frames allows
        // for the rounding and edges of the conversion.
        EXPECT_NEAR (before, 2 * kRate, 64);

        available = 6 * fileRate;
        // No request is made during this wait: the source has to notice the new length by itself.
        ASSERT_TRUE (waitUntil ([&] { return source->getLength() >= 6 * kRate - 64; })) << source->getLength();
        EXPECT_NEAR (source->getLength(), 6 * kRate, 64);

        // Audio beyond the old end arrives on the pages asked for there.
        const int position = 4 * kRate;
        // Position 176400 lies beyond the old end at 88200. The request is repeated on each poll
        // until its pages are in.
        ASSERT_TRUE (waitUntil ([&] {
            source->prepareSpecifiedPos (position, false, 0, 0);
            return isBuffered (*source, position, position + 4096);
        }));
        const auto block = readBlock (*source, position, 1024);
        EXPECT_FALSE (allSilent (block));
    }
}

namespace
{
// A reader of a track whose length was estimated while it arrived: it
// reports `length`, answers for the frame past it (the track does not grow),
// but holds audio only up to `readableEnd`. The test then lets the real,
// shorter length arrive. `destroyed` tells when the source let it go.
class EstimatedLengthReader : public AbstractReader
{
public:
    EstimatedLengthReader (std::atomic<int>& lengthIn, std::atomic<int>& readableEndIn, std::atomic<bool>& destroyedIn)
        : length (lengthIn), readableEnd (readableEndIn), destroyed (destroyedIn)
    {
    }
    ~EstimatedLengthReader() override { destroyed = true; }

    bool open (const juce::String&) override { return true; }
    void close() override {}
    void read (std::int64_t first, Float2* destination, std::int32_t count) override
    {
        for (std::int32_t i = 0; i < count; ++i)
            destination[i] = first + i < readableEnd.load() ? Float2 (0.25f, 0.25f) : Float2();
    }
    bool isReadable (std::int64_t first, std::int32_t count) override
    {
        // A span starting at or past the length is called readable though it holds no audio. Once
        // the length shrinks, pages wholly past the end therefore stop being denied, and this is
        // what lets the source finish with them.
        return first >= length.load() || first + count <= readableEnd.load();
    }
    std::int32_t getBufferingPercent() override { return -1; }
    bool analyze() override { return true; }
    std::uint32_t getLength() override { return (std::uint32_t) length.load(); }
    std::int32_t getSamplingRate() override { return kRate; }
    std::int32_t getFileSamplingRate() override { return kRate; }
    std::uint16_t getBitsPerSample() override { return 16; }
    std::int32_t getBitRate() override { return 0; }
    std::uint16_t getNumChannels() override { return 2; }
    void setFileReadCallback (FileReadCallback*) override {}

private:
    std::atomic<int>& length;
    std::atomic<int>& readableEnd;
    std::atomic<bool>& destroyed;
};

class EstimatedLengthReaderFactory : public IIndividualReaderFactory
{
public:
    EstimatedLengthReaderFactory (std::atomic<int>& l, std::atomic<int>& r, std::atomic<bool>& d) : length (l), readableEnd (r), destroyed (d) {}
    AbstractReader* createReader (const juce::String&) override { return new EstimatedLengthReader (length, readableEnd, destroyed); }

private:
    std::atomic<int>& length;
    std::atomic<int>& readableEnd;
    std::atomic<bool>& destroyed;
};
} // namespace

// A preloaded track whose last pages could not be read is held until they
// are mended. When its real length arrives shorter than the estimate, the
// page across the new end is decoded again and the pages wholly past it are
// left as the silence they are: the reader is let go.
TEST_F (PagingAudioSourceTest, PagesPastALengthThatShrankNoLongerHoldTheReader)
{
    // The estimate is 176400 frames and audio ends at 141120. The seventh page, 132300 to 154349,
    // crosses that end and the eighth lies wholly past it, so the reader denies both while the
    // estimate stands.
    std::atomic<int> length { 4 * kRate }, readableEnd { 3 * kRate + kRate / 5 };
    std::atomic<bool> destroyed { false };
    AudioReaderFactory estimated;
    estimated.addFactory (new EstimatedLengthReaderFactory (length, readableEnd, destroyed));
    auto source = makeSource();
    // The 4 s track is under this 10 s limit, so it is preloaded, and the source can let its
    // reader go once the pages are complete.
    source->setPreloadLimitMs (10000.0);
    ASSERT_TRUE (source->load ("memory", &estimated, nullptr));
    // The two denied pages count as buffered here as well, so being buffered does not mean that a
    // page has its final audio.
    ASSERT_TRUE (waitUntil ([&] { return isBuffered (*source, 0, 4 * kRate); }));

    // The pages past the audio wait for it, and so the reader stays.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    EXPECT_FALSE (destroyed.load());
    EXPECT_TRUE (allSilent (readBlock (*source, 3 * kRate + kRate / 4, 1024)));
    source->didFailedToRead();

    // Only the length changes; readableEnd stays the same. The eighth page now starts past the
    // length, and the seventh needs audio only up to 141120, all of which can be read.
    length = readableEnd.load();
    ASSERT_TRUE (waitUntil ([&] { return destroyed.load(); }));
    EXPECT_EQ (source->getLength(), readableEnd.load());
    // Frames 140096 to 141119 belong to the page that crosses the new end. Finding audio there up
    // to the last frame shows that this page was filled before the reader went.
    const auto last = readBlock (*source, readableEnd.load() - 1024, 1024);
    EXPECT_TRUE (std::all_of (last.begin(), last.end(), [] (const Float2& f) { return f == Float2 (0.25f, 0.25f); }));
    EXPECT_FALSE (source->didFailedToRead());
}

namespace
{
// A reader of a whole in-memory track far longer than the source's pages
// hold, as a file on disk is read: every frame readable, a fixed length. It
// counts how often it is asked about its length or readability.
class CountingReader : public AbstractReader
{
public:
    explicit CountingReader (std::atomic<int>& asksIn) : asks (asksIn) {}

    bool open (const juce::String&) override { return true; }
    void close() override {}
    void read (std::int64_t, Float2* destination, std::int32_t count) override
    {
        std::fill (destination, destination + count, Float2 (0.25f, 0.25f));
    }
    // Questions about readability and length are counted, reads are not, so the counter shows
    // polling and not decoding.
    bool isReadable (std::int64_t, std::int32_t) override
    {
        ++asks;
        return true;
    }
    std::int32_t getBufferingPercent() override { return -1; }
    bool analyze() override { return true; }
    std::uint32_t getLength() override
    {
        ++asks;
        return kLength;
    }
    std::int32_t getSamplingRate() override { return kRate; }
    std::int32_t getFileSamplingRate() override { return kRate; }
    std::uint16_t getBitsPerSample() override { return 16; }
    std::int32_t getBitRate() override { return 0; }
    std::uint16_t getNumChannels() override { return 2; }
    void setFileReadCallback (FileReadCallback*) override {}

    // Sixty seconds make 120 pages, ten times what the source holds, so it cannot complete the
    // track and drop the reader.
    static constexpr int kLength = 60 * kRate;

private:
    std::atomic<int>& asks;
};

class CountingReaderFactory : public IIndividualReaderFactory
{
public:
    explicit CountingReaderFactory (std::atomic<int>& asksIn) : asks (asksIn) {}
    AbstractReader* createReader (const juce::String&) override { return new CountingReader (asks); }

private:
    std::atomic<int>& asks;
};
} // namespace

// Once the pages asked for are in and the track no longer grows, the
// buffering thread has nothing to look at until the next request: it stops
// asking the reader, where it would otherwise poll every few milliseconds.
// A request afterwards is still served.
TEST_F (PagingAudioSourceTest, BufferingThreadOfACompleteTrackSleepsUntilTheNextRequest)
{
    std::atomic<int> asks { 0 };
    AudioReaderFactory counting;
    counting.addFactory (new CountingReaderFactory (asks));
    auto source = makeSource();
    ASSERT_TRUE (source->load ("memory", &counting, nullptr));
    ASSERT_TRUE (waitUntil ([&] { return isBuffered (*source, 0, 4 * kPageFrames); }));

    // The wait above covers only the first 4 pages. This pause lets the remaining requested pages
    // arrive before the count is taken, as their checks would otherwise look like polling.
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    const int settled = asks.load();
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    EXPECT_EQ (asks.load(), settled);

    // At 40 s the position is far outside the pages filled so far, so serving it requires the
    // sleeping thread to wake and decode.
    const int position = 40 * kRate;
    ASSERT_TRUE (waitUntil ([&] {
        source->prepareSpecifiedPos (position, false, 0, 0);
        return isBuffered (*source, position, position + 4096);
    }));
    EXPECT_EQ (readBlock (*source, position, 1024), std::vector<Float2> (1024, Float2 (0.25f, 0.25f)));
}

namespace
{
// Holds the buffering thread in onBufferingCompleted until released: every
// request queued behind it waits.
class StallingListener : public IAudioSourceListener
{
public:
    void onReadyToBuffer (IStereoAudioSource* source) override { source->continueToPrepare (false); }

    void onBufferingCompleted (IStereoAudioSource*) override
    {
        stalled.store (true);
        // The loop blocks the thread that made the callback, which is the aim. The flags are
        // atomic because the test reads one and sets the other from its own thread.
        while (! released.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    std::atomic<bool> stalled { false };
    std::atomic<bool> released { false };
};
} // namespace

TEST_F (PagingAudioSourceTest, StalledBufferingNeverHoldsUpTheAudioThread)
{
    const auto file = writeTrack (folder, "t.flac", FileKind::flac, kRate, identifyingSamples (10 * kRate, kRate));
    const auto reference = decodeReference (file, kRate);
    StallingListener listener;
    auto source = makeSource();
    ASSERT_TRUE (source->load (file.getFullPathName(), factory(), &listener));
    // Rendering starts only once the buffering thread is known to be held, so none of the 200
    // blocks can be served by luck.
    ASSERT_TRUE (waitUntil ([&] { return listener.stalled.load(); }));

    testkit::RealtimeGuard::resetViolations();
    testkit::SimulatedAudioThread audio;
    std::vector<Float2> block (256);
    ReadInfo info;
    int silentBlocks = 0, flaggedBlocks = 0, position = 0;
    audio.renderBlocks (200, [&] (int) {
        // The block is refilled with 9 before each read, so the silence counted below must have
        // been written by the source and cannot be left from the block before.
        std::fill (block.begin(), block.end(), Float2 (9.0f));
        if (! source->isReady (position, false))
            source->prepareSpecifiedPos (position, false, 1, 0);
        info.reset();
        source->readSimply (block.data(), position, 256, false);
        bool silent = true;
        for (const auto& frame : block)
            silent = silent && frame == Float2();
        silentBlocks += silent ? 1 : 0;
        flaggedBlocks += source->didFailedToRead() ? 1 : 0;
        // The test moves on by itself, because a missed read returns the position it was given.
        // 200 blocks of 256 cover 51200 frames, within the first three pages.
        position += 256;
    });
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    // Each missed block must be both silent and flagged. As the flag is taken down by each query,
    // 200 means that it was raised anew for every block.
    EXPECT_EQ (silentBlocks, 200);
    EXPECT_EQ (flaggedBlocks, 200);

    listener.released.store (true);
    ASSERT_TRUE (waitUntil ([&] { return source->isReady (0, false); }));
    // After the release the same source recovers without a new load, and a read at the start on
    // the audio thread gives the exact audio.
    audio.renderBlock ([&] (int) { source->readSimply (block.data(), 0, 256, false); });
    EXPECT_EQ (firstMismatch (block.data(), 256, reference, 0), -1);
}

TEST_F (PagingAudioSourceTest, PlayingThroughATrackOnTheAudioThreadDeliversEveryFrame)
{
    // The audio thread plays 20 s in 512-frame blocks, asking for buffering as
    // a player does, while the buffering thread decodes; every block that is
    // served is exact, and after the first pages arrive none is missed.
    const auto file = writeTrack (folder, "t.flac", FileKind::flac, kRate, identifyingSamples (20 * kRate, kRate));
    const auto reference = decodeReference (file, kRate);
    auto source = makeSource();
    ASSERT_TRUE (source->load (file.getFullPathName(), factory(), nullptr));
    ASSERT_TRUE (waitUntil ([&] { return source->isReady (0, false); }));

    testkit::SimulatedAudioThread audio;
    std::vector<Float2> block (512);
    int position = 0, wrongBlocks = 0, missedBlocks = 0;
    // The last second is left out, so no block reaches the end of the track. The 19 s played
    // exceed the 6 s of pages, so pages have to be reused while playback goes on.
    while (position < 19 * kRate)
    {
        audio.renderBlock ([&] (int) {
            if (! source->isReady (position, false))
            {
                source->prepareSpecifiedPos (position, false, 1, 0);
                ++missedBlocks;
                // A miss leaves the position where it is and the same block is tried again, so one
                // late page can count several times.
                return;
            }
            source->readSimply (block.data(), position, 512, false);
            if (source->didFailedToRead())
                ++missedBlocks;
            else if (firstMismatch (block.data(), 512, reference, position) != -1)
                ++wrongBlocks;
            position += 512;
            // Asking from the new position after each block keeps the pages ahead of playback.
            // With a sleep of 2 ms against 11.6 ms of audio, the thread has to decode at up to
            // nearly six times real time.
            source->prepareSpecifiedPos (position, false, 1, 0);
        });
        // Real time for 512 frames is 11.6 ms; run faster but not flat out.
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    EXPECT_EQ (wrongBlocks, 0);
    EXPECT_EQ (missedBlocks, 0);
}

TEST (BufferingStrategy, NearWindowFirstThenByDistanceCountingBackwardsDouble)
{
    BufferingStrategy strategy;
    std::vector<int> forward { 33075, 0, 22050, 11025 };
    strategy.sortPagesByPriority (0, false, 11025, 44100, forward);
    // Playing forward from 0, the pages come out in the order in which they will be needed.
    EXPECT_EQ (forward, (std::vector<int> { 0, 11025, 22050, 33075 }));

    std::vector<int> reverse { 121275, 88200, 110250, 99225, 66150 };
    strategy.sortPagesByPriority (110250, true, 11025, 44100, reverse);
    // In reverse, lower positions lie ahead. The two pages nearest the position come first, 99225
    // before 110250. Then 88200, which is 22050 frames ahead, precedes 121275, which starts only
    // 11025 away but on the side already played, where distance counts double.
    EXPECT_EQ (reverse, (std::vector<int> { 99225, 110250, 88200, 121275, 66150 }));

    const BufferingStrategy deck (18.0f, -3.0f, 0.2f, 1.5f, 1.5f);
    // The negative second argument is not kept: the look-behind reads back as 0.
    EXPECT_EQ (deck.lookBehind, 0.0f);
}
