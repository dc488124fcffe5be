/*
 * Opens a byte source, hands it to the subclass for header parsing, and keeps the bookkeeping
 * shared by the stream readers. open wraps the local file in a page buffer, publishes the location
 * and then runs the virtual analyze; useStream installs a ready stream and leaves parsing to its
 * caller. Both start by resetting the unreadable-frame record, which the note functions fill and
 * getUnreadableFrames reports. close drops the stream and empties the location, but leaves that
 * record and the format fields as they are.
 */
#include "FileReader.h"

#include "LocalInputStream.h"
#include "PageBufferedInputStream.h"

#include "Source/Common/Tools/LogSink.h"

#include <algorithm>

namespace vqxfrm
{

namespace
{
// The printed failure lines name this source and fixed line numbers, which
// log readers match on; they are part of the output format.
constexpr const char* kReportedSource = "Source/Audio/AudioSource/reader/FileReader/FileReader";
constexpr int kOpenFailureLine = 91;
constexpr int kAnalyzeFailureLine = 99;

void printFailure (const char* what, int line, const juce::String& location)
{
    LogSink::writef ("ERROR : file %s %s:%d %s", what, kReportedSource, line, location.toRawUTF8());
}
} // namespace

FileReader::FileReader() = default;

// The qualified call runs this class's close only: the derived part is already destroyed here, so
// a subclass must release its own resources in its own destructor.
FileReader::~FileReader()
{
    FileReader::close();
}

bool FileReader::open (const juce::String& newLocation)
{
    firstUnreadable.store (-1, std::memory_order_relaxed);
    unreadableCount.store (0, std::memory_order_relaxed);
    auto local = std::make_unique<LocalInputStream> (newLocation);
    if (! local->openForReading())
    {
        printFailure ("open", kOpenFailureLine, newLocation);
        return false;
    }

    stream = std::make_unique<PageBufferedInputStream> (std::move (local));
    setLocation (newLocation);

    if (analyze())
        return true;

    printFailure ("analyze", kAnalyzeFailureLine, newLocation);
    // Virtual, so a subclass's own cleanup runs too; a refused file leaves no stream and an empty
    // location.
    close();
    return false;
}

void FileReader::useStream (const juce::String& newLocation, std::unique_ptr<juce::InputStream> source)
{
    firstUnreadable.store (-1, std::memory_order_relaxed);
    unreadableCount.store (0, std::memory_order_relaxed);
    stream = std::move (source);
    setLocation (newLocation);
}

void FileReader::close()
{
    stream.reset();
    setLocation ({});
}

bool FileReader::isReadable (std::int64_t, std::int32_t)
{
    return true;
}

// Refuses everything, so open succeeds only for a subclass that overrides this.
bool FileReader::analyze()
{
    return false;
}

std::int32_t FileReader::getBufferingPercent()
{
    if (stream == nullptr)
        return 0;

    auto* paged = dynamic_cast<PageBufferedInputStream*> (stream.get());
    // -1 means no percentage applies: the stream is not page-buffered, or its isWholeFile is
    // false.
    if (paged == nullptr || ! paged->isWholeFile())
        return -1;

    const int last = paged->getLastPage();
    if (paged->getValidFirst() == 0 && paged->getValidLast() == last)
        return 100;

    // Pages count from 0, hence last + 1: with last 7 and 3 pages loaded, 300 / 8 gives 37.
    return (std::int32_t) (100 * paged->countLoadedPages() / (last + 1));
}

juce::String FileReader::getLocation() const
{
    // The loaded pointer keeps the string alive while it is copied, even if setLocation swaps it
    // meanwhile.
    return *location.load();
}

void FileReader::setLocation (const juce::String& newLocation)
{
    location.store (std::make_shared<const juce::String> (newLocation));
}

AbstractReader::UnreadableFrames FileReader::getUnreadableFrames()
{
    return { firstUnreadable.load (std::memory_order_relaxed), unreadableCount.load (std::memory_order_relaxed) };
}

void FileReader::noteUnreadable (std::int64_t first, std::int64_t count) noexcept
{
    const std::int64_t begin = std::max<std::int64_t> (first, 0);
    // Clips to the length: at length 1000, first 990 and count 50 add only 10 frames.
    const std::int64_t end = std::min<std::int64_t> (first + std::max<std::int64_t> (count, 0), (std::int64_t) length);
    if (end <= begin)
        return;

    const auto known = firstUnreadable.load (std::memory_order_relaxed);
    if (known < 0 || begin < known)
        firstUnreadable.store (begin, std::memory_order_relaxed);
    // Counts are summed without checking for overlap, so a range reported twice counts twice.
    unreadableCount.fetch_add (end - begin, std::memory_order_relaxed);
}

// Not clipped to the length, since these frames lie past it and noteUnreadable would drop them.
void FileReader::noteMissingTail (std::int64_t first, std::int64_t count) noexcept
{
    if (count <= 0)
        return;
    const auto known = firstUnreadable.load (std::memory_order_relaxed);
    if (known < 0 || first < known)
        firstUnreadable.store (first, std::memory_order_relaxed);
    unreadableCount.fetch_add (count, std::memory_order_relaxed);
}

void FileReader::writeSilence (Float2* destination, std::int64_t frameCount) noexcept
{
    if (destination == nullptr)
        return;
    for (std::int64_t i = 0; i < frameCount; ++i)
        destination[i] = Float2();
}

} // namespace vqxfrm
