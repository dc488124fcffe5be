#pragma once

#include "Source/Common/SIMD/Float2.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/ConfirmablePointer.h"
#include "Source/Common/Tools/RefCountedObjEx.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <vector>

namespace vqxfrm
{

class AbstractReader;
class AudioReaderFactory;
class IAudioSourceListener;
class NonBlockTaskDrivenThread;

// A frame index together with the slot of a multi-slot source it belongs to;
// slot -1 is the source itself (plain sources always use -1).
struct SamplePosition
{
    std::int32_t sample = 0;
    std::int32_t slot = -1;

    bool operator== (const SamplePosition& other) const noexcept { return sample == other.sample && slot == other.slot; }
};

// Marks an unset end of a warp point.
constexpr std::int32_t kUnsetWarpPosition = INT32_MIN;

// A distance meaning that no warp entrance lies ahead.
constexpr std::int32_t kNoEntranceAhead = INT32_MAX;

// The userValue of a warp that joins continuous material (a loop over a
// whole clip whose end runs on into its start): a player plays through it
// without fading.
constexpr std::int32_t kSeamlessWarp = 1;

// The one jump of a source: forward reading never produces the frame at the
// entrance; on reaching it, reading continues at the exit.
struct WarpPoint
{
    SamplePosition entrance { kUnsetWarpPosition, -1 };
    SamplePosition exit { kUnsetWarpPosition, -1 };
    std::int32_t userValue = 0;
    bool reverseEnabled = true;   // false: reverse reading ignores the point
    bool oneShot = false;         // true: cleared once it has fired
    const void* owner = nullptr;  // opaque identity of whoever set the point

    WarpPoint() noexcept = default;

    // Reports a failed check when the entrance is set and equals the exit; the
    // values are stored anyway.
    WarpPoint (SamplePosition entrance, SamplePosition exit, std::int32_t userValue,
               bool reverseEnabled, bool oneShot, const void* owner) noexcept;

    bool hasEntrance() const noexcept { return entrance.sample != kUnsetWarpPosition; }
    bool hasExit() const noexcept { return exit.sample != kUnsetWarpPosition; }

    // Both ends set and, for reverse reading, reverse enabled.
    bool appliesTo (bool reverse) const noexcept
    {
        return hasEntrance() && hasExit() && (! reverse || reverseEnabled);
    }

    // Frames from `position` to the jump in the reading direction, or
    // kNoEntranceAhead. Does not look at reverseEnabled.
    std::int32_t distanceToEntrance (std::int32_t position, bool reverse) const noexcept;

    // True when `position` already lies where reading would jump away.
    bool containsPosition (std::int32_t position, bool reverse) const noexcept;

    void clear() noexcept
    {
        entrance = { kUnsetWarpPosition, -1 };
        exit = { kUnsetWarpPosition, -1 };
    }

    bool operator== (const WarpPoint& other) const noexcept
    {
        return entrance == other.entrance && exit == other.exit && userValue == other.userValue
            && reverseEnabled == other.reverseEnabled && oneShot == other.oneShot && owner == other.owner;
    }
};

// Filled by IStereoAudioSource::read for its caller. The caller owns it and
// calls reset() before each read; reads then allocate nothing.
struct ReadInfo
{
    // Room for the warp offsets of one block: reads never grow the array, so
    // offsets beyond this many in one read are not recorded (such a block is
    // far too dense in jumps to be smoothed one by one anyway).
    static constexpr int kReservedWarpOffsets = 200;

    ReadInfo() { warpOffsets.reserve (kReservedWarpOffsets); }

    void reset() noexcept
    {
        warpOffsets.clear();
        endIndex = -1;
    }

    // Appends when the list is empty or its last offset is smaller, and while
    // the reserved room lasts.
    void addWarpOffset (int offset) noexcept
    {
        if (warpOffsets.size() >= warpOffsets.capacity())
            return;
        if (warpOffsets.empty() || warpOffsets.back() < offset)
            warpOffsets.push_back (offset);
    }

    bool recordingDisabled = false;   // true: read records nothing here
    std::vector<int> warpOffsets;     // buffer offsets of the jumps, increasing
    int endIndex = -1;                // buffer offset of the source's last frame
};

// Holders of sources use this deleter: a source whose last count is released
// is handed to IStereoAudioSource::deleteAsync, never deleted in place.
struct DeleteAudioSourceAsync
{
    template <typename T>
    void operator() (T* source) const noexcept;
};

// A random-access source of stereo frames at the engine's internal rate,
// addressed by 32-bit frame index, with one warp point (a jump) that the
// reads take and report.
//
// Threads: read, readWithNoWarp, readAround and the warp operations run on the
// audio thread (or on a thread that owns the source exclusively); listeners are
// called on the reading thread, inside read. addWarpListener is called while
// nothing reads the source. A source is destroyed only through deleteAsync.
class IStereoAudioSource : public virtual ExistenceConfirmable, public RefCountedObjEx
{
public:
    // Told, on the reading thread, that a source has just jumped.
    class IWarpListener : public virtual ExistenceConfirmable
    {
    public:
        virtual ~IWarpListener() = default;
        virtual void onWarped (IStereoAudioSource* source) = 0;
    };

    // Reads larger than this (or negative) leave the destination untouched
    // when the source is shorter than the read.
    static constexpr int kLargestClearedRead = 1048576;

    // Listener room reserved at construction.
    static constexpr int kReservedWarpListeners = 8;

    // Makes sure the "AudioSourceDeleter" thread runs.
    explicit IStereoAudioSource (bool noPrepareOnMiss);
    ~IStereoAudioSource() override;

    IStereoAudioSource (const IStereoAudioSource&) = delete;
    IStereoAudioSource& operator= (const IStereoAudioSource&) = delete;

    // Reads count frames from position in the reading direction, taking the
    // warp point; the jumps' buffer offsets and the buffer offset of the last
    // frame go to info. Returns the position after the read.
    virtual int read (Float2* dest, int position, int count, bool reverse, ReadInfo* info, bool consume);

    // Reads 2 * halfWidth + 1 frames around the warp-adjusted position.
    virtual int readAround (Float2* dest, int position, int halfWidth, bool reverse);

    // A bounded, readiness-checked read that ignores the warp point. Missing
    // frames (before 0, past the end, not ready) are silence.
    virtual int readWithNoWarp (Float2* dest, int position, int count, bool reverse);

    // Raw read of frames start .. start + count - 1 into dest in ascending
    // order. Returns start + count (forward) or start (backward) when every
    // frame was read.
    virtual int readSimply (Float2* dest, int start, int count, bool backward) = 0;

    virtual SamplePosition getNextSamplePosition (int position, bool reverse);
    virtual int getNmSamplesToDiscontinuousPoint (int position, bool reverse);
    virtual juce::Range<int> getBufferedRange() = 0;
    virtual void getBufferedRanges (juce::SparseSet<int>& ranges) = 0;
    virtual int getLength() = 0;
    virtual int getSamplingRate() = 0;
    virtual bool setSamplingRate (int rate);
    virtual bool isReady (int position, bool flag) = 0;
    virtual bool isReadyToRead (int position, bool flag) = 0;
    // Whether the frames ahead of `position` hold silence that stood in for
    // data missing when they were buffered and readable now (a streamed
    // track's late bytes), not yet decoded again. A deck plays what is there;
    // an offline render waits for them, so that it gives the same audio
    // however the buffering thread is paced.
    virtual bool awaitsRedecode (int position, bool flag);
    virtual void prepareSpecifiedPos (int position, bool reverse, int dropStale, int alternateWindow);
    virtual void continueToPrepare (bool reverse);
    virtual void lockBufferedRange (juce::Range<int>& range, bool lock);
    virtual void ensureBufferedRange (juce::Range<int>& range);
    virtual bool didFailedToRead();
    virtual RefCountedObjExPtr<AbstractReader> getReader() = 0;
    virtual bool load (const juce::String& location, AudioReaderFactory* factory, IAudioSourceListener* listener) = 0;
    virtual bool isLoaded();

    // Ends at or beyond the length are limited to length - 1; equal ends
    // change nothing; an end given as kUnsetWarpPosition stays unset.
    virtual void setWarpPoint (int entrance, int exit, int userValue, bool reverseEnabled, bool oneShot,
                               const void* owner);
    // A loop over the end of the source: forward reading produces the last
    // frame and continues at `exit` (the entrance lies just past the last
    // frame, where setWarpPoint cannot put it). Not one-shot; reverse
    // reading jumps from `exit` to the last frame. Nothing for a source
    // shorter than two frames or an exit outside it.
    virtual void setWarpPointAfterEnd (int exit, int userValue, const void* owner);
    virtual const WarpPoint* getWarpPoint();
    virtual void clearWarpPoint();
    virtual void clearOneShotWarpPoint();
    virtual int getDistanceToEntrance (int position, bool reverse);
    virtual SamplePosition getExitPosition (bool reverse);

    // Registers a listener once; not while the source is being read. Beyond
    // kReservedWarpListeners the list grows (allocates).
    virtual void addWarpListener (IWarpListener* listener);

    // Tells the listeners that this source jumped; when consume holds and no
    // listener changed the point, a one-shot point is cleared.
    virtual void onWarped (bool consume);

    // The only way a source is destroyed. Off the audio thread the source is
    // deleted at once; on the audio thread its deletion is queued to the
    // "AudioSourceDeleter" thread without allocating or waiting.
    static void deleteAsync (IStereoAudioSource* source);

    // The process-wide deleter thread, built on first use.
    static NonBlockTaskDrivenThread& getDeleterThread();

    bool getNoPrepareOnMiss() const noexcept { return noPrepareOnMiss; }

protected:
    // Writes silence to count frames (nothing for count <= 0).
    static void clearFrames (Float2* dest, int count) noexcept;

    // The reading loop of read: reads up to each jump of `used`, jumps,
    // tells the listeners through the virtual onWarped and goes on with the
    // warp point `nextPoint` () gives, until no jump falls inside the rest.
    template <typename NextPoint>
    int readThroughWarps (Float2* dest, int position, int count, bool reverse, ReadInfo* info, bool consume,
                          const WarpPoint* used, NextPoint&& nextPoint);

    // Tells every live listener that `warpedSource` jumped; dead listeners are
    // reported under `method` and dropped without reallocating the list.
    void notifyWarpListeners (IStereoAudioSource* warpedSource, const char* method);

    const bool noPrepareOnMiss;
    WarpPoint warpPoint;
    std::vector<ConfirmablePointer<IWarpListener>> warpListeners;

private:
    friend class AudioSourceDeleter;

    // Starts the deleter thread when it is not running yet.
    static void startDeleterThread();

    // Link of the deleter's list of sources waiting for a free task slot.
    IStereoAudioSource* nextAwaitingDeletion = nullptr;
};

template <typename NextPoint>
int IStereoAudioSource::readThroughWarps (Float2* dest, int position, int count, bool reverse, ReadInfo* info,
                                          bool consume, const WarpPoint* used, NextPoint&& nextPoint)
{
    const bool recording = info != nullptr && ! info->recordingDisabled;
    int framesDone = 0;

    if (used != nullptr)
    {
        auto distance = used->distanceToEntrance (position, reverse);

        while (distance >= 0 && distance < count)
        {
            if (distance >= 1)
            {
                if (recording)
                    info->addWarpOffset (framesDone + distance);
                readWithNoWarp (dest + framesDone, position, distance, reverse);
            }

            const auto positionBeforeJump = position + (reverse ? -distance : distance);
            position = reverse ? used->entrance.sample - 1 : used->exit.sample;

            if (used->entrance == used->exit)
            {
                VQX_CHECK_FAILED ("read");
                consume = true;
            }

            onWarped (consume);

            count -= distance;
            framesDone += distance;

            // A jump that lands where it started (a degenerate point, or a
            // one-frame loop read in reverse) would repeat without producing a
            // frame: it is taken once and reading goes on linearly.
            if (distance == 0 && position == positionBeforeJump)
                break;

            // Listeners may have changed the point; one left with an unset
            // end has no place to jump to.
            used = nextPoint();
            if (used == nullptr || ! used->hasEntrance() || ! used->hasExit())
                break;

            distance = used->distanceToEntrance (position, reverse);
        }
    }

    if (recording)
        info->endIndex = framesDone + getLength() - 1 - position;

    if (count >= 1)
        return readWithNoWarp (dest + framesDone, position, count, reverse);
    return position;
}

template <typename T>
void DeleteAudioSourceAsync::operator() (T* source) const noexcept
{
    IStereoAudioSource::deleteAsync (source);
}

// A counted reference to a source that defers its destruction as above.
template <typename T = IStereoAudioSource>
using StereoAudioSourcePtr = RefCountedObjExPtr<T, DeleteAudioSourceAsync>;

} // namespace vqxfrm
