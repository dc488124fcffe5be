#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/Fraction.h"
#include "Source/Common/Tools/ConfirmablePointer.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <memory>
#include <vector>

namespace vqxfrm
{

class ICueBufferController;
class ICuePointInfo;
class IFormattedBeatGrid;
class IStereoAudioSource;

// One cue point of a deck: an in point and an out point in samples of the
// loaded track (-1: none; a loop when 0 <= in < out), each able to hold the
// audio round it resident through a buffer controller. Moving an end
// releases the range at the old sample before it requests one at the new
// sample; listeners hear every change of the in point's residency.
//
// Threads: the audio thread (the cue behaviours), or while the deck is
// built. addListener and setCueBufferController allocate: build time only.
class CuePoint
{
public:
    class BufferStatusListener : public virtual ExistenceConfirmable
    {
    public:
        virtual ~BufferStatusListener() = default;
        virtual void onCueBufferStatusChanged (const CuePoint& point) = 0;
    };

    CuePoint() = default;
    CuePoint (const CuePoint&) = delete;
    CuePoint& operator= (const CuePoint&) = delete;

    int getId() const noexcept { return id; }
    void setId (int newId) noexcept { id = newId; }
    int getIndex() const noexcept { return index; }
    void setIndex (int newIndex) noexcept { index = newIndex; }
    int getInPoint() const noexcept { return inPoint; }
    int getOutPoint() const noexcept { return outPoint; }
    bool isInBufferEnsured() const noexcept { return inBufferEnsured; }
    bool isOutBufferEnsured() const noexcept { return outBufferEnsured; }
    bool isValidLoop() const noexcept { return inPoint >= 0 && inPoint < outPoint; }
    ICueBufferController* getCueBufferController() const noexcept { return bufferController; }

    // Moves an end with its buffer (`source` null: the deck's current one).
    void moveInPointBuffer (int newIn, IStereoAudioSource* source = nullptr);
    void moveOutPointBuffer (int newOut, IStereoAudioSource* source = nullptr);

    // Releases both buffers and sets both ends to -1.
    void clear();

    // Asks again for the buffer of each end that is set and not yet
    // resident (a request is refused while the audio there is not read).
    void ensureBuffers (IStereoAudioSource* source = nullptr);

    // Sets the controller and asks it for the buffers of the ends already set.
    void setCueBufferController (ICueBufferController* controller);

    void addListener (BufferStatusListener* listener);
    void notifyCueBufferEnsured();

    // Whether the in point (and an out point) lie on a beat of `grid`.
    bool isOnBeatGrid (const IFormattedBeatGrid* grid) const;
    // The same for the points `in` and `out` (< 0: none) given apart from
    // a cue point (any thread).
    static bool isOnBeatGrid (const IFormattedBeatGrid* grid, int in, int out);

private:
    friend class CuePointList;

    int id = -1;
    int inPoint = -1;
    int outPoint = -1;
    ICueBufferController* bufferController = nullptr;
    int index = -1;
    bool inBufferEnsured = false;
    bool outBufferEnsured = false;
    std::vector<ConfirmablePointer<BufferStatusListener>> listeners; // liveness bases kept from registration
};

// A fixed-size list of cue points with one loop length (in beats) per point:
// the hot cues of a deck, and lists of active loops. The list never grows or
// shrinks, so addresses of points stay valid for its life.
class CuePointList : public ExistenceConfirmable
{
public:
    using Beats = Fraction<unsigned short>;

    explicit CuePointList (int size);
    // Copies ids, indexes, controllers, positions (acquiring buffers of its
    // own) and loop lengths; not listeners.
    CuePointList (const CuePointList& other);
    CuePointList& operator= (const CuePointList&) = delete;
    ~CuePointList();

    int size() const noexcept { return count; }

    CuePoint& getCuePoint (int index);
    const CuePoint& getCuePoint (int index) const;
    Beats& getLoopBeat (int index);
    const Beats& getLoopBeat (int index) const;
    void setLoopBeat (int index, Beats beats);

    // Sets point `index` from a cue record (milliseconds), or clears it when
    // `info` is null.
    void setCueInfo (int index, const ICuePointInfo* info, bool updateBuffers, IStereoAudioSource* source);

    // Releases every buffer, clears every point and loop length.
    void resetAll();

private:
    int count = 0;
    std::vector<std::unique_ptr<CuePoint>> points;
    std::vector<std::unique_ptr<Beats>> loopBeats;
};

} // namespace vqxfrm
