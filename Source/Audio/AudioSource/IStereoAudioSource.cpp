/*
 * Turns position-based read requests into runs of frames that jump at a single warp point. read
 * hands over to readThroughWarps, which asks distanceToEntrance how far the next jump is, fetches
 * each run through readWithNoWarp and calls onWarped at the jump. readWithNoWarp bounds the
 * request, checks isReady and leaves the raw copy to the derived class's readSimply. The setters,
 * the reads and the listeners share warpPoint, and a listener may change it in the middle of a
 * read.
 */
#include "IStereoAudioSource.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>
#include <cstring>

namespace vqxfrm
{

//==============================================================================
WarpPoint::WarpPoint (SamplePosition entranceIn, SamplePosition exitIn, std::int32_t userValueIn,
                      bool reverseEnabledIn, bool oneShotIn, const void* ownerIn) noexcept
    : entrance (entranceIn), exit (exitIn), userValue (userValueIn), reverseEnabled (reverseEnabledIn),
      oneShot (oneShotIn), owner (ownerIn)
{
    if (hasEntrance() && entrance.sample == exit.sample)
        VQX_CHECK_FAILED ("WarpPoint");
}

// For a loop with entrance 1000 and exit 200, forward from 900 gives 100 and reverse from 250
// gives 50. A position already past the jump gives a negative distance, 1200 forward giving -200;
// readThroughWarps jumps only for distances from 0 up, so reading there stays linear.
std::int32_t WarpPoint::distanceToEntrance (std::int32_t position, bool reverse) const noexcept
{
    const bool entranceSet = hasEntrance();
    const bool exitSet = hasExit();

    if (entranceSet && exitSet)
    {
        if (entrance.sample >= exit.sample) // a backward jump, as for a loop
            return reverse ? position - exit.sample : entrance.sample - position;

        // A forward skip.
        if (reverse)
            return entrance.sample < position ? position - exit.sample : kNoEntranceAhead;
        return position < exit.sample ? entrance.sample - position : kNoEntranceAhead;
    }

    if (entranceSet)
        return reverse ? kNoEntranceAhead : entrance.sample - position;
    if (exitSet)
        return reverse ? position - exit.sample : kNoEntranceAhead;
    return kNoEntranceAhead;
}

// Needs both ends set, since unset ends are compared as plain numbers; callers check appliesTo
// first. For a loop from 1000 back to 200, forward contains 1000 and up, reverse 200 and down. For
// a skip from 100 to 300, forward contains 100 to 299, reverse 101 to 300.
bool WarpPoint::containsPosition (std::int32_t position, bool reverse) const noexcept
{
    if (entrance.sample >= exit.sample)
        return reverse ? position <= exit.sample : position >= entrance.sample;
    return reverse ? (entrance.sample < position && position <= exit.sample)
                   : (entrance.sample <= position && position < exit.sample);
}

//==============================================================================
IStereoAudioSource::IStereoAudioSource (bool noPrepareOnMissIn) : noPrepareOnMiss (noPrepareOnMissIn)
{
    // Players register themselves when a source is installed, which happens
    // on the audio thread: room for the usual few, so that never allocates.
    warpListeners.reserve (kReservedWarpListeners);
    startDeleterThread();
}

IStereoAudioSource::~IStereoAudioSource() = default;

void IStereoAudioSource::clearFrames (Float2* dest, int count) noexcept
{
    if (dest != nullptr && count > 0)
        std::memset (static_cast<void*> (dest), 0, sizeof (Float2) * static_cast<size_t> (count));
}

int IStereoAudioSource::read (Float2* dest, int position, int count, bool reverse, ReadInfo* info, bool consume)
{
    if (count < 1)
    {
        VQX_CHECK_FAILED ("read");
        return position;
    }

    // The callback hands back the member itself, not a copy, so a change a listener makes during
    // onWarped counts for the rest of this read.
    return readThroughWarps (dest, position, count, reverse, info, consume,
                             warpPoint.appliesTo (reverse) ? &warpPoint : nullptr,
                             [this]() -> const WarpPoint* { return &warpPoint; });
}

int IStereoAudioSource::readWithNoWarp (Float2* dest, int position, int count, bool reverse)
{
    const int length = getLength();

    // The unsigned comparison also catches a negative count, which becomes a huge value, and an
    // empty source, so length - 1 below is at least 0. A count equal to the length lands here as
    // well: nothing is read and the position stays put.
    if (static_cast<unsigned int> (length) <= static_cast<unsigned int> (count))
    {
        if (count < kLargestClearedRead)
            clearFrames (dest, count);
        return position;
    }

    const int clamped = std::clamp (position, 0, length - 1);
    // Only the first frame is tested here; a shortfall further on shows in what readSimply
    // returns.
    if (! isReady (clamped, false))
    {
        if (! noPrepareOnMiss)
            prepareSpecifiedPos (clamped, reverse, 0, 0);
        clearFrames (dest, count);
        return position;
    }

    if (reverse)
    {
        // Frames position - 1, position - 2, ... position - count, in that
        // order; frames before 0 are silence.
        const int start = std::max (0, position - count);
        // Position 10 with count 16 gives start 0 and 10 existing frames: 9 down to 0 are
        // delivered, then 6 frames of silence, and the returned position is -6.
        const int existing = std::max (0, position - start);

        if (existing > 0)
        {
            const int result = readSimply (dest, start, existing, true);
            if (position - result < existing)
            {
                clearFrames (dest, count);
            }
            else
            {
                std::reverse (dest, dest + existing);
                clearFrames (dest + existing, count - existing);
            }
        }
        else
        {
            clearFrames (dest, count);
        }
        return position - count;
    }

    const auto end = static_cast<std::int64_t> (position) + count;

    // With length 1000, position 990 and count 16, end is 1006, so 10 frames are read and the last
    // 6 stay silent. As count is below length by now, a read cannot overhang both ends, and the
    // negative case can be a plain alternative.
    if (end > length)
    {
        clearFrames (dest, count);
        count -= static_cast<int> (end - length);
        if (count <= 0)
            return length - 1;
    }
    else if (position < 0)
    {
        clearFrames (dest, count);
        if (end < 1)
            return 0;
        dest += -position;
        count = static_cast<int> (end);
        position = 0;
    }

    const int result = readSimply (dest, position, count, false);
    const int got = std::max (0, result - position);
    if (got < count)
        clearFrames (dest + got, count - got);
    return result;
}

// The warp point moves only the centre; the window around it is read linearly. Position 100 with
// halfWidth 2 covers 98 to 102 forward and 101 down to 97 in reverse, where the frame at a
// position is position - 1.
int IStereoAudioSource::readAround (Float2* dest, int position, int halfWidth, bool reverse)
{
    if (warpPoint.appliesTo (reverse) && warpPoint.containsPosition (position, reverse))
        position = reverse ? warpPoint.entrance.sample - 1 : warpPoint.exit.sample;

    readWithNoWarp (dest, reverse ? position + halfWidth : position - halfWidth, 2 * halfWidth + 1, reverse);
    return reverse ? position - 1 : position + 1;
}

SamplePosition IStereoAudioSource::getNextSamplePosition (int position, bool reverse)
{
    if (warpPoint.appliesTo (reverse) && warpPoint.containsPosition (position, reverse))
        return reverse ? SamplePosition { warpPoint.entrance.sample - 1, warpPoint.entrance.slot } : warpPoint.exit;

    return { reverse ? position - 1 : position + 1, -1 };
}

int IStereoAudioSource::getNmSamplesToDiscontinuousPoint (int position, bool reverse)
{
    return warpPoint.distanceToEntrance (position, reverse);
}

bool IStereoAudioSource::setSamplingRate (int)
{
    return false;
}

bool IStereoAudioSource::awaitsRedecode (int, bool)
{
    return false;
}

void IStereoAudioSource::prepareSpecifiedPos (int, bool, int, int) {}
void IStereoAudioSource::continueToPrepare (bool) {}
void IStereoAudioSource::lockBufferedRange (juce::Range<int>&, bool) {}
void IStereoAudioSource::ensureBufferedRange (juce::Range<int>&) {}

bool IStereoAudioSource::didFailedToRead()
{
    return false;
}

bool IStereoAudioSource::isLoaded()
{
    return getLength() > 0;
}

void IStereoAudioSource::setWarpPoint (int entrance, int exit, int userValue, bool reverseEnabled, bool oneShot,
                                       const void* owner)
{
    const int length = getLength();
    // Negative ends pass unchanged, which keeps kUnsetWarpPosition intact. With length 1000, ends
    // of 1000 and 1500 both become 999, compare equal and leave the present point as it is.
    const auto limit = [length] (int end) { return end >= 0 ? std::min (end, length - 1) : end; };

    entrance = limit (entrance);
    exit = limit (exit);

    if (entrance == exit)
        return;

    warpPoint = WarpPoint ({ entrance, -1 }, { exit, -1 }, userValue, reverseEnabled, oneShot, owner);
}

const WarpPoint* IStereoAudioSource::getWarpPoint()
{
    return warpPoint.hasEntrance() ? &warpPoint : nullptr;
}

void IStereoAudioSource::clearWarpPoint()
{
    warpPoint.clear();
}

void IStereoAudioSource::setWarpPointAfterEnd (int exit, int userValue, const void* owner)
{
    const int length = getLength();
    if (length < 2 || exit < 0 || exit >= length)
        return;
    // With 1000 frames the entrance is 1000, so a read at 990 has distance 10 and plays 990 to 999
    // before it jumps.
    warpPoint = WarpPoint ({ length, -1 }, { exit, -1 }, userValue, true, false, owner);
}

void IStereoAudioSource::clearOneShotWarpPoint()
{
    if (warpPoint.oneShot)
        warpPoint.clear();
}

int IStereoAudioSource::getDistanceToEntrance (int position, bool reverse)
{
    return warpPoint.distanceToEntrance (position, reverse);
}

SamplePosition IStereoAudioSource::getExitPosition (bool reverse)
{
    if (reverse)
        return { warpPoint.entrance.sample - 1, warpPoint.entrance.slot };
    return warpPoint.exit;
}

void IStereoAudioSource::addWarpListener (IWarpListener* listener)
{
    if (! ExistenceConfirmable::confirm (listener))
    {
        VQX_CHECK_FAILED ("addWarpListener");
        return;
    }

    if (std::find (warpListeners.begin(), warpListeners.end(), listener) == warpListeners.end())
        warpListeners.push_back (listener);
}

void IStereoAudioSource::notifyWarpListeners (IStereoAudioSource* warpedSource, const char* method)
{
    for (size_t i = 0; i < warpListeners.size();)
    {
        const auto listener = warpListeners[i];
        if (! listener.isLive())
        {
            ::vqxfrm::CheckMessage::report (__FILE__, method);
            // erase never reallocates, so this is safe on the audio thread.
            warpListeners.erase (warpListeners.begin() + static_cast<std::ptrdiff_t> (i));
            continue;
        }
        listener->onWarped (warpedSource);
        ++i;
    }
}

void IStereoAudioSource::onWarped (bool consume)
{
    // Listeners may set a new point from inside the call; comparing with the state before it keeps
    // that point from being cleared as if it had fired.
    const WarpPoint snapshot = warpPoint;

    notifyWarpListeners (this, "onWarped");

    if (consume && warpPoint == snapshot && warpPoint.oneShot)
        warpPoint.clear();
}

} // namespace vqxfrm
