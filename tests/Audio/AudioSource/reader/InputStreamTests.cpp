/*
 * Checks the two byte streams under the file readers: one that reads a local file directly, and
 * one that takes ownership of it and serves reads from pages loaded ahead by a thread. Files are
 * filled with bytes computed from their offset, so any read can be checked wherever it lands. The
 * paged tests share one path: open the local stream, wrap it, then seek, read and compare. Both
 * streams are also probed at positions outside the file, where they behave differently.
 */
#include "ReaderTestSupport.h"

#include "Source/Audio/AudioSource/reader/FileReader/LocalInputStream.h"
#include "Source/Audio/AudioSource/reader/FileReader/PageBufferedInputStream.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <random>

using namespace vqxfrm;
using namespace testfiles;

namespace
{
constexpr int kPage = PageBufferedInputStream::kPageSize;

// A file whose byte at offset i is a function of i, so any copy can be checked.
std::vector<std::uint8_t> patternBytes (std::int64_t size)
{
    // Multiplying by 7 alone would repeat every 256 bytes; the i / 251 term shifts each stretch.
    // Offset 0 gives 0 and offset 256 gives (1792 + 1) & 0xFF = 1. The combined pattern repeats
    // after 251 * 256 = 64256 bytes.
    std::vector<std::uint8_t> bytes ((size_t) size);
    for (std::int64_t i = 0; i < size; ++i)
        bytes[(size_t) i] = (std::uint8_t) ((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// The local stream must be open before it is handed over, because the paged stream becomes its
// owner. A failed open gives nullptr, which the tests assert against before reading.
std::unique_ptr<PageBufferedInputStream> openPaged (const juce::File& file)
{
    auto local = std::make_unique<LocalInputStream> (file.getFullPathName());
    if (! local->openForReading())
        return nullptr;
    return std::make_unique<PageBufferedInputStream> (std::move (local));
}

// Seeks, reads and checks both the count and the bytes. The expected count is what the file still
// holds: for 50000 bytes, 16 requested at 49990 should return 10, and any position past the end
// should return 0.
bool readMatches (PageBufferedInputStream& stream, const std::vector<std::uint8_t>& bytes, std::int64_t at, int count)
{
    std::vector<std::uint8_t> got ((size_t) count);
    stream.setPosition (at);
    const int n = stream.read (got.data(), count);
    const auto expected = (int) std::min<std::int64_t> (count, std::max<std::int64_t> ((std::int64_t) bytes.size() - at, 0));
    if (n != expected)
        return false;
    return std::equal (got.begin(), got.begin() + n, bytes.begin() + at);
}
} // namespace

// One byte decides the mode: a file just below the window size is held whole, one of exactly that
// size is not. The last page is size / kPage, so a size that is a multiple of the page gives the
// index after the last full page.
TEST (PageBufferedInputStream, WholeFileLimitIsOneHundredPages)
{
    TempFolder temp;
    for (std::int64_t size : { PageBufferedInputStream::kWindowBytes - 1, PageBufferedInputStream::kWindowBytes })
    {
        const auto bytes = patternBytes (size);
        writeBytes (temp.file ("f.bin"), bytes);
        auto stream = openPaged (temp.file ("f.bin"));
        ASSERT_NE (stream, nullptr);
        EXPECT_EQ (stream->isWholeFile(), size < PageBufferedInputStream::kWindowBytes);
        EXPECT_EQ (stream->getLastPage(), (int) (size / kPage));
        EXPECT_EQ (stream->getThreadName(), "PageBufferedInputStream");
        EXPECT_TRUE (readMatches (*stream, bytes, size - 5000, 5000));
        // Going back from the end of the file to offset 10 makes the read start and stop inside a
        // page, touching four pages for three pages' worth of bytes.
        EXPECT_TRUE (readMatches (*stream, bytes, 10, 3 * kPage));
    }
}

TEST (PageBufferedInputStream, ReadLongerThanTheWindowAheadCompletes)
{
    TempFolder temp;
    const auto bytes = patternBytes (5'000'000);
    writeBytes (temp.file ("big.bin"), bytes);
    auto stream = openPaged (temp.file ("big.bin"));
    ASSERT_NE (stream, nullptr);

    // 49 pages is what the window ahead holds; these need 60, 120 and all.
    EXPECT_TRUE (readMatches (*stream, bytes, 100, 60 * kPage));
    EXPECT_TRUE (readMatches (*stream, bytes, 1'500'000, 120 * kPage + 17));
    // The whole file in one call, after seeking back from the middle to the start.
    EXPECT_TRUE (readMatches (*stream, bytes, 0, (int) bytes.size()));
}

TEST (PageBufferedInputStream, RandomSeeksAndReadsReturnTheFileBytes)
{
    TempFolder temp;
    const auto bytes = patternBytes (4'000'000);
    writeBytes (temp.file ("big.bin"), bytes);
    auto stream = openPaged (temp.file ("big.bin"));
    ASSERT_NE (stream, nullptr);

    std::mt19937 random (1);
    for (int i = 0; i < 300; ++i)
    {
        // Positions reach 100000 bytes past the end of the file, so about one read in 41 starts
        // there and must return nothing.
        const std::int64_t at = random() % 4'100'000;
        const int count = 1 + (int) (random() % 40000);
        ASSERT_TRUE (readMatches (*stream, bytes, at, count)) << at << " " << count;
    }
    // A read that starts on the last byte of a page.
    EXPECT_TRUE (readMatches (*stream, bytes, 200 * kPage - 1, 1));
}

// The loader is woken only every few pages of small reads; reads in small
// pieces, with short skips forward and back that stay within the window,
// still get the file's bytes all the way to the end.
TEST (PageBufferedInputStream, SmallReadsWithShortSkipsReturnTheFileBytes)
{
    TempFolder temp;
    const auto bytes = patternBytes (3'000'000);
    writeBytes (temp.file ("big.bin"), bytes);
    auto stream = openPaged (temp.file ("big.bin"));
    ASSERT_NE (stream, nullptr);

    std::int64_t at = 0;
    // Every 50 rounds add 102400 bytes read plus a net skip of two pages and 46 bytes, so the loop
    // reaches the end. The odd 123 and 77 keep the reads from lining up with pages.
    for (int i = 0; at < (std::int64_t) bytes.size(); ++i)
    {
        ASSERT_TRUE (readMatches (*stream, bytes, at, 2048)) << at;
        at += 2048;
        if (i % 50 == 17)
            at += 5 * kPage + 123; // forward, fewer pages than a wake needs
        else if (i % 50 == 41)
            at = std::max<std::int64_t> (at - 3 * kPage - 77, 0); // back a little
    }
}

// A negative position becomes 0 at once, but one past the end is kept as set: 90000 is reported
// until a read returns 0 bytes and moves it back to 50000.
TEST (PageBufferedInputStream, PositionsOutsideTheFile)
{
    TempFolder temp;
    const auto bytes = patternBytes (50000);
    writeBytes (temp.file ("f.bin"), bytes);
    auto stream = openPaged (temp.file ("f.bin"));
    ASSERT_NE (stream, nullptr);

    char buffer[16];
    stream->setPosition (-20);
    EXPECT_EQ (stream->getPosition(), 0);
    stream->setPosition (50000);
    EXPECT_EQ (stream->read (buffer, 16), 0);
    EXPECT_TRUE (stream->isExhausted());
    stream->setPosition (90000);
    EXPECT_EQ (stream->getPosition(), 90000);
    EXPECT_EQ (stream->read (buffer, 16), 0);
    EXPECT_EQ (stream->getPosition(), 50000);
}

// Unlike the paged stream, this one clamps as soon as the position is set: 2000 becomes 1000 in a
// file of 1000 bytes. From 950 a request for 100 returns the 50 bytes left.
TEST (LocalInputStream, ClampsPositionsAndReadsLazily)
{
    TempFolder temp;
    const auto bytes = patternBytes (1000);
    writeBytes (temp.file ("f.bin"), bytes);
    LocalInputStream stream (temp.file ("f.bin").getFullPathName());
    ASSERT_TRUE (stream.openForReading());
    EXPECT_EQ (stream.getTotalLength(), 1000);

    std::uint8_t buffer[100];
    stream.setPosition (2000);
    EXPECT_EQ (stream.getPosition(), 1000);
    EXPECT_EQ (stream.read (buffer, 100), 0);
    stream.setPosition (950);
    EXPECT_EQ (stream.read (buffer, 100), 50);
    EXPECT_EQ (buffer[0], bytes[950]);
    EXPECT_TRUE (stream.isExhausted());

    // A missing file can be constructed and asked for its length, which is 0; only opening it
    // reports failure.
    LocalInputStream missing (temp.file ("none").getFullPathName());
    EXPECT_EQ (missing.getTotalLength(), 0);
    EXPECT_FALSE (missing.openForReading());

    // A pipe would block the read-ahead thread: only regular files open.
    const auto pipe = temp.file ("pipe.wav");
    // Creating the pipe is asserted because a path that does not exist would also refuse to open,
    // and the check below would then prove nothing.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);
    LocalInputStream fifo (pipe.getFullPathName());
    EXPECT_FALSE (fifo.openForReading());
    LocalInputStream folder (temp.file ("").getFullPathName());
    EXPECT_FALSE (folder.openForReading());
}
