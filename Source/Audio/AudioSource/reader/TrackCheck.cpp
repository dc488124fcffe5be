/*
 * Works out why a track cannot be played, or which part of it cannot be decoded, and returns the
 * reason as text, with an empty string meaning no problem. The playability check goes from the
 * file system to the engine's readers, and the first reason found wins. The damage report instead
 * depends on reads already made: a reader collects the frames it could not decode, and these are
 * then given as a length and a start time. No state is kept between calls.
 */
#include "TrackCheck.h"

#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/Audio/AudioSource/reader/ReaderOwner/ReaderOwnerTmpl.h"
#include "Source/Audio/DSP/Float2Module/SRC/Float2_SamplingFunctionSRC.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace vqxfrm::tools
{

namespace
{
constexpr int kEngineRate = 44100;
using RateLimits = f2dsp::SamplingFunctionSRC<Float2>;

// The engine's own rate passes without the range and step tests; any other rate must be within the
// converter's limits and a multiple of its step.
bool isSupportedRate (std::int32_t rate)
{
    return rate == kEngineRate
        || (rate >= RateLimits::kMinSamplingRate && rate <= RateLimits::kMaxSamplingRate && rate % RateLimits::kSamplingRateStep == 0);
}
} // namespace

juce::String checkInputFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    struct stat info {};
    // ENOTDIR arises when a parent in the path is itself a file, so nothing can exist at that path
    // and it counts as a missing file too.
    if (::stat (path.toRawUTF8(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? juce::String ("no such file") : juce::String (std::strerror (errno)).toLowerCase();
    if (S_ISDIR (info.st_mode))
        return "is a directory";

    // stat needs no read permission on the file itself, so only a trial open shows whether it can
    // be read. O_NONBLOCK keeps the open from waiting for a writer when the path names a FIFO.
    const int descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK);
    if (descriptor < 0)
        return errno == EACCES || errno == EPERM ? juce::String ("permission denied") : juce::String (std::strerror (errno)).toLowerCase();
    ::close (descriptor);
    return {};
}

juce::String describeUnplayableTrack (const juce::File& file, double* lengthMs)
{
    ReaderOwnerTmpl<Float2> owner (kEngineRate);
    if (! owner.openReader (file.getFullPathName(), AudioReaderFactory::getInstance()))
        return "no reader opens the file (not an audio format the engine reads, or damaged)";
    if (owner.getLength() > 0)
    {
        // Frames are counted at the output rate: 441,000 frames at 44,100 Hz give 10,000 ms. On
        // every failing path the caller's variable is left as it was.
        if (lengthMs != nullptr)
            *lengthMs = (double) owner.getLength() * 1000.0 / (double) owner.getOutputRate();
        return {};
    }

    std::int32_t rate = 0;
    std::uint32_t frames = 0;
    // The owner reports no length here, so the reader beneath it is asked for the file's own rate
    // and length, which tells an unsupported rate from an empty file. Without a reader both stay 0
    // and the text about missing frames is returned.
    if (auto* set = owner.getReaderSet())
    {
        AbstractReaderPtr reader;
        reader.takeFrom (set->reader);
        if (reader)
        {
            rate = reader->getFileSamplingRate();
            frames = reader->getLength();
        }
    }

    if (frames > 0 && ! isSupportedRate (rate))
        return "the sample rate " + juce::String (rate) + " Hz is not supported (the engine plays "
             + juce::String (RateLimits::kMinSamplingRate) + " to " + juce::String (RateLimits::kMaxSamplingRate) + " Hz in steps of "
             + juce::String (RateLimits::kSamplingRateStep) + " Hz)";
    return "the file holds no audio frames";
}

juce::String checkTrack (const juce::File& file, double* lengthMs)
{
    // This has to come first: a missing or forbidden file would otherwise be reported as an
    // unreadable audio format.
    if (auto problem = checkInputFile (file); problem.isNotEmpty())
        return problem;
    return describeUnplayableTrack (file, lengthMs);
}

juce::String formatTime (double seconds)
{
    // Rounding to whole milliseconds before splitting lets the carry reach the minutes: 59.9996 s
    // becomes 60,000 ms and prints as "1:00.000". Negative times print as zero.
    const auto millis = (std::int64_t) std::llround (std::max (seconds, 0.0) * 1000.0);
    return juce::String (millis / 60000) + ":" + juce::String ((millis / 1000) % 60).paddedLeft ('0', 2) + "."
         + juce::String (millis % 1000).paddedLeft ('0', 3);
}

juce::String describeUnreadable (ReaderSet* set)
{
    if (set == nullptr)
        return {};
    AbstractReaderPtr reader;
    reader.takeFrom (set->reader);
    if (! reader)
        return {};
    const auto unreadable = reader->getUnreadableFrames();
    // The lower bound of 1 prevents a division by zero, and the double keeps fractions: 4,410
    // frames at 44,100 Hz are 0.100 s.
    const double rate = std::max (1, reader->getSamplingRate());
    if (unreadable.count <= 0)
        return {};
    return "the file is truncated or damaged: " + juce::String (unreadable.count / rate, 3) + " s from "
         + formatTime (unreadable.first / rate) + " on could not be decoded";
}

juce::String describeUndecodedPart (const juce::File& file)
{
    constexpr std::int32_t kBlockFrames = 4096;
    ReaderOwnerTmpl<Float2> owner (0);
    if (! owner.openReader (file.getFullPathName(), AudioReaderFactory::getInstance()))
        return {};
    // The decoded samples are overwritten block by block and never used; the pass only makes the
    // reader meet every frame. A length of 10,000 is read as 4,096, 4,096 and 1,808 frames.
    std::vector<Float2> frames (kBlockFrames);
    const std::int32_t length = owner.getLength();
    for (std::int32_t at = 0; at < length; at += kBlockFrames)
        owner.decode (at, frames.data(), std::min (kBlockFrames, length - at));
    return describeUnreadable (owner.getReaderSet());
}

} // namespace vqxfrm::tools
