/*
 * Opens a track as a set holding its reader and, where the wanted rate differs from the track's, a
 * converter in front of it. openReader drops the previous set, builds the new one and records the
 * output rate and length, which decode then uses to keep its requests inside the track. Data flows
 * from the reader, through the converter if there is one, into the caller's frames. Without a set,
 * decode delivers silence.
 */
#include "ReaderOwnerTmpl.h"

#include "Source/Common/Tools/LogSink.h"

#include <sys/stat.h>

#include <algorithm>
#include <limits>

namespace vqxfrm
{

namespace
{
// The reported source of the unreplaced read operations, with their fixed
// line numbers; the line format is part of the log output.
constexpr const char* kReportedHeader = "Source/Audio/AudioSource/reader/ReaderOwner";

std::int32_t reportUnreplaced (int line)
{
    LogSink::writef ("ERROR : %s:%d", kReportedHeader, line);
    return 0;
}

// Only paths starting with "/" or "~" are measured; other locations, and files that stat cannot
// find, answer false and are left to the factory. A file of 2147483647 bytes still passes, one
// byte more does not.
bool namesFileOfTwoGiBOrMore (const juce::String& location)
{
    if (! location.startsWith ("/") && ! location.startsWith ("~"))
        return false;

    // stat does not expand "~", so juce::File resolves it first.
    const auto path = location.startsWith ("~") ? juce::File (location).getFullPathName() : location;
    struct stat info {};
    return ::stat (path.toRawUTF8(), &info) == 0 && (std::int64_t) info.st_size > std::numeric_limits<std::int32_t>::max();
}
} // namespace

template <typename T>
ReaderOwnerTmpl<T>::~ReaderOwnerTmpl()
{
    detachFromReaderSet();
}

template <typename T>
std::int32_t ReaderOwnerTmpl<T>::read (std::int32_t, T*, std::int32_t)
{
    return reportUnreplaced (174);
}

template <typename T>
std::int32_t ReaderOwnerTmpl<T>::readMono16 (std::int32_t, std::int16_t*, std::int32_t)
{
    return reportUnreplaced (191);
}

template <typename T>
std::int32_t ReaderOwnerTmpl<T>::readMonoFloat (std::int32_t, float*, std::int32_t)
{
    return reportUnreplaced (208);
}

template <typename T>
void ReaderOwnerTmpl<T>::detachFromReaderSet()
{
    // The member is cleared first, so a second call does nothing. removeOwner has released the
    // set's lock by the time it returns, which the delete needs because the mutex is part of the
    // set.
    auto* set = readerSet;
    readerSet = nullptr;
    if (set != nullptr && set->removeOwner (this))
        delete set;
}

template <typename T>
bool ReaderOwnerTmpl<T>::openReader (const juce::String& location, AudioReaderFactory& factory)
{
    // Detaching comes before every check, so a failed open leaves the owner without a set rather
    // than with the previous track.
    detachFromReaderSet();

    if (namesFileOfTwoGiBOrMore (location))
        return false;

    auto* set = new ReaderSet();
    set->reader = factory.createReaderFor (location);
    if (! set->reader)
    {
        delete set;
        return false;
    }

    set->location = location;
    const std::int32_t trackRate = set->reader->getSamplingRate();
    // A track at 48000 Hz with outputRate 44100 gets a converter; at equal rates, or with
    // outputRate 0, the reader is used directly.
    if (outputRate != 0 && outputRate != trackRate)
    {
        set->converter = new SampleRateConverter();
        set->converter->Init (set->reader, outputRate);
    }

    readerSet = set;
    set->addOwner (this);

    // Once filled in here the rate stays, so a later open of a track at another rate goes through
    // a converter.
    if (outputRate == 0)
        outputRate = set->converter ? set->converter->getSamplingRate() : trackRate;

    // The unsigned length is limited before the cast; 3000000000 frames would otherwise turn
    // negative.
    if (set->converter)
        length = set->converter->getLength();
    else
        length = (std::int32_t) std::min<std::uint32_t> (set->reader->getLength(), (std::uint32_t) std::numeric_limits<std::int32_t>::max());
    return true;
}

template <typename T>
std::int32_t ReaderOwnerTmpl<T>::queryReader (ReaderSet* set)
{
    if (set == nullptr)
        return 0;
    AbstractReaderPtr live;
    live.takeFrom (set->reader);
    return live ? (std::int32_t) live->getNumChannels() : 0;
}

template <typename T>
void ReaderOwnerTmpl<T>::decode (std::int32_t firstFrame, T* destination, std::int32_t count)
{
    if (destination == nullptr || count <= 0)
        return;

    // Frames before 0 and from the length on are silence; only the frames in
    // between are asked of the converter, which would otherwise restart at
    // position 0 for a negative position.
    const std::int64_t first = std::clamp<std::int64_t> (firstFrame, 0, std::max (length, 0));
    // The sum is formed in 64 bits so that a start near the 32-bit limit cannot wrap. With length
    // 1000, firstFrame -10 and count 30, first is 0 and end is 20: 10 silent frames, then 20
    // decoded ones.
    const std::int64_t end = std::clamp<std::int64_t> ((std::int64_t) firstFrame + count, first, std::max<std::int64_t> (length, first));
    const auto before = (std::int32_t) std::min<std::int64_t> (first - firstFrame, count);
    const auto inside = (std::int32_t) (end - first);

    for (std::int32_t i = 0; i < before; ++i)
        destination[i] = T();
    for (std::int32_t i = before + inside; i < count; ++i)
        destination[i] = T();
    if (inside <= 0)
        return;

    T* middle = destination + before;
    if (readerSet != nullptr)
    {
        // The local holder keeps a reference for the whole call, so the converter stays alive
        // while it is reading.
        RefCountedObjExPtr<SampleRateConverter> converter;
        converter.takeFrom (readerSet->converter);
        if (converter)
        {
            converter->fileRead ((std::int32_t) first, middle, inside);
            return;
        }

        AbstractReaderPtr reader;
        reader.takeFrom (readerSet->reader);
        if (reader)
        {
            reader->read (first, middle, inside);
            return;
        }
    }

    for (std::int32_t i = 0; i < inside; ++i)
        middle[i] = T();
}

// The member bodies are visible only in this source file, so another frame type needs its own
// instantiation here to link.
template class ReaderOwnerTmpl<Float2>;

} // namespace vqxfrm
