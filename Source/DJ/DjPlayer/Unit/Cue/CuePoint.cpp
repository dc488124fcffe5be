/*
 * Moves the ends of cue points together with the audio held round them, and fills the fixed lists
 * of points from cue records. Each end carries a flag that says whether its range is held; moves,
 * clears and later requests all go by it, so a range is not requested twice or released without
 * having been granted. A refused request does not stop the move: the end keeps its new sample with
 * the flag unset, and ensureBuffers can ask again later. Listeners are called only for the in
 * point.
 */
#include "CuePoint.h"

#include "CueBufferController.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/ICuePointInfo.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/IFormattedBeatGrid.h"
#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vqxfrm
{

namespace
{
// Moves one end: releases the old range, requests the new one.
void moveEnd (CuePoint& point, ICueBufferController* controller, int& position, bool& ensured, int newPosition,
              bool isOut, IStereoAudioSource* source)
{
    // An unchanged position asks for nothing, even if its buffer was refused before; ensureBuffers
    // is the call for that.
    if (newPosition == position)
        return;
    if (controller != nullptr)
    {
        // The release comes first because one flag serves both samples: it has to be unset before
        // the new range may be requested.
        if (position >= 0 && ensured && controller->releaseCueBuffer (position, isOut, source) && ensured)
        {
            ensured = false;
            if (! isOut)
                point.notifyCueBufferEnsured();
        }
        if (newPosition >= 0 && ! ensured && controller->ensureCueBuffer (newPosition, isOut, source) && ! ensured)
        {
            ensured = true;
            if (! isOut)
                point.notifyCueBufferEnsured();
        }
    }
    // Written last, so a listener called above still reads the old sample from getInPoint().
    position = newPosition;
}

// Releases one end with the deck's current source and forgets it.
void clearEnd (CuePoint& point, ICueBufferController* controller, int& position, bool& ensured, bool isOut)
{
    if (position == -1)
        return;
    if (controller != nullptr && position >= 0 && ensured && controller->releaseCueBuffer (position, isOut, nullptr))
    {
        ensured = false;
        if (! isOut)
            point.notifyCueBufferEnsured();
    }
    // The end is forgotten whether or not there was a controller or a held range.
    position = -1;
}

// Values below 1 pass through unchanged, which keeps -1 as "none" and 0 as the track's start.
// Others round down: at 44.1 samples per ms, 1001 ms is 44144.1, so sample 44144.
int msToSample (int ms)
{
    return ms >= 1 ? static_cast<int> (std::floor (UnitOfTime::getSamplesPerMs() * ms)) : ms;
}
} // namespace

void CuePoint::moveInPointBuffer (int newIn, IStereoAudioSource* source)
{
    moveEnd (*this, bufferController, inPoint, inBufferEnsured, newIn, false, source);
}

void CuePoint::moveOutPointBuffer (int newOut, IStereoAudioSource* source)
{
    moveEnd (*this, bufferController, outPoint, outBufferEnsured, newOut, true, source);
}

void CuePoint::clear()
{
    clearEnd (*this, bufferController, inPoint, inBufferEnsured, false);
    clearEnd (*this, bufferController, outPoint, outBufferEnsured, true);
}

// Safe to repeat: ends that are unset or already held are skipped, so only requests refused
// earlier go out again.
void CuePoint::ensureBuffers (IStereoAudioSource* source)
{
    if (bufferController == nullptr)
        return;
    if (inPoint >= 0 && ! inBufferEnsured && bufferController->ensureCueBuffer (inPoint, false, source))
    {
        inBufferEnsured = true;
        notifyCueBufferEnsured();
    }
    if (outPoint >= 0 && ! outBufferEnsured && bufferController->ensureCueBuffer (outPoint, true, source))
        outBufferEnsured = true;
}

void CuePoint::setCueBufferController (ICueBufferController* controller)
{
    bufferController = controller;

    if (inPoint >= 0)
    {
        // The end reads as unset while the request runs, so a listener called here gets -1 from
        // getInPoint(). The saved sample is put back afterwards, whether or not the request was
        // granted.
        const int saved = std::exchange (inPoint, -1);
        if (controller != nullptr && ! inBufferEnsured && controller->ensureCueBuffer (saved, false, nullptr))
        {
            inBufferEnsured = true;
            notifyCueBufferEnsured();
        }
        inPoint = saved;
    }
    if (outPoint >= 0)
    {
        const int saved = std::exchange (outPoint, -1);
        if (controller != nullptr && ! outBufferEnsured && controller->ensureCueBuffer (saved, true, nullptr))
            outBufferEnsured = true;
        outPoint = saved;
    }
}

void CuePoint::addListener (BufferStatusListener* listener)
{
    if (! ExistenceConfirmable::confirm (listener))
    {
        VQX_CHECK_FAILED ("addListener");
        return;
    }
    // A listener added twice is kept once, so it gets one call per change.
    if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void CuePoint::notifyCueBufferEnsured()
{
    // The index moves on only after a live listener was called. Erasing a dead entry shifts the
    // next one into its place, and stepping on would skip that one.
    for (std::size_t i = 0; i < listeners.size();)
    {
        const auto listener = listeners[i];
        if (! listener.isLive())
        {
            VQX_CHECK_FAILED ("notifyCueBufferEnsured");
            listeners.erase (listeners.begin() + static_cast<std::ptrdiff_t> (i)); // never reallocates
            continue;
        }
        listener->onCueBufferStatusChanged (*this);
        ++i;
    }
}

bool CuePoint::isOnBeatGrid (const IFormattedBeatGrid* grid) const
{
    return isOnBeatGrid (grid, inPoint, outPoint);
}

// An unset in point is never on the grid, while an unset out point is simply not tested.
bool CuePoint::isOnBeatGrid (const IFormattedBeatGrid* grid, int inPoint, int outPoint)
{
    if (! ExistenceConfirmable::confirm (grid))
    {
        VQX_CHECK_FAILED ("isOnBeatGrid");
        return false;
    }
    if (inPoint < 0)
        return false;

    const auto offGrid = [grid] (int sample) {
        const double f = grid->positionSampleToPpq (sample, -1);
        // Folds the fraction into the distance to the nearer beat: 0.75 becomes 0.25, which is off
        // the grid, while 0 and 1 both become 0. There is no tolerance.
        const double d = f > 0.5 ? 1.0 - f : f;
        return d > 0.0;
    };
    if (offGrid (inPoint))
        return false;
    return outPoint < 0 || ! offGrid (outPoint);
}

//==============================================================================
CuePointList::CuePointList (int size) : count (std::max (size, 0))
{
    points.reserve (static_cast<std::size_t> (count));
    loopBeats.reserve (static_cast<std::size_t> (count));
    for (int i = 0; i < count; ++i)
    {
        points.push_back (std::make_unique<CuePoint>());
        points.back()->index = i;
        loopBeats.push_back (std::make_unique<Beats> (0, 1));
    }
}

CuePointList::CuePointList (const CuePointList& other) : CuePointList (other.count)
{
    for (int i = 0; i < count; ++i)
    {
        const auto& from = *other.points[static_cast<std::size_t> (i)];
        auto& to = *points[static_cast<std::size_t> (i)];
        to.id = from.id;
        to.index = from.index;
        // Set before the moves, which need the controller to request buffers for the copy. The
        // flags are not copied: they become true only when the copy's own requests are granted.
        to.bufferController = from.bufferController;
        to.moveInPointBuffer (from.inPoint);
        to.moveOutPointBuffer (from.outPoint);
        *loopBeats[static_cast<std::size_t> (i)] = *other.loopBeats[static_cast<std::size_t> (i)];
    }
}

CuePointList::~CuePointList() = default;

CuePoint& CuePointList::getCuePoint (int index)
{
    if (index >= 0 && index < count)
        return *points[static_cast<std::size_t> (index)];
    // A bad index is reported and answered with one shared point outside the list, so the caller
    // still gets a usable reference.
    VQX_CHECK_FAILED ("getCuePoint");
    static CuePoint empty;
    return empty;
}

const CuePoint& CuePointList::getCuePoint (int index) const
{
    if (index >= 0 && index < count)
        return *points[static_cast<std::size_t> (index)];
    VQX_CHECK_FAILED ("getCuePoint");
    static const CuePoint empty;
    return empty;
}

CuePointList::Beats& CuePointList::getLoopBeat (int index)
{
    if (index >= 0 && index < count)
        return *loopBeats[static_cast<std::size_t> (index)];
    VQX_CHECK_FAILED ("getLoopBeat");
    static Beats none (0, 1);
    // Reset at each call, because an earlier caller may have written through the reference it was
    // given.
    none = Beats (0, 1);
    return none;
}

const CuePointList::Beats& CuePointList::getLoopBeat (int index) const
{
    if (index >= 0 && index < count)
        return *loopBeats[static_cast<std::size_t> (index)];
    VQX_CHECK_FAILED ("getLoopBeat");
    static const Beats none (0, 1);
    return none;
}

void CuePointList::setLoopBeat (int index, Beats beats)
{
    if (index < 0 || index >= count)
    {
        VQX_CHECK_FAILED ("setLoopBeat");
        return;
    }
    *loopBeats[static_cast<std::size_t> (index)] = beats;
}

// A null record clears the point and its loop length, while a record that is no longer live is
// reported and changes nothing. Otherwise the id, both ends and the loop length are replaced.
void CuePointList::setCueInfo (int index, const ICuePointInfo* info, bool updateBuffers, IStereoAudioSource* source)
{
    if (index < 0 || index >= count)
    {
        VQX_CHECK_FAILED ("setCueInfo");
        return;
    }
    auto& point = *points[static_cast<std::size_t> (index)];

    if (info == nullptr)
    {
        clearEnd (point, point.bufferController, point.inPoint, point.inBufferEnsured, false);
        clearEnd (point, point.bufferController, point.outPoint, point.outBufferEnsured, true);
        *loopBeats[static_cast<std::size_t> (index)] = Beats (0, 1);
        return;
    }
    if (! ExistenceConfirmable::confirm (info))
    {
        ::vqxfrm::CheckMessage::report (__FILE__, "setPoints");
        return;
    }

    point.id = info->getID();
    const int in = msToSample (info->getInPointMs());
    const int out = msToSample (info->getOutPointMs());
    if (updateBuffers && point.bufferController != nullptr)
    {
        point.moveInPointBuffer (in, source);
        point.moveOutPointBuffer (out, source);
    }
    else
    {
        // Only the positions change on this path: no range is released or requested, and no
        // listener is called.
        point.inPoint = in;
        point.outPoint = out;
    }
    *loopBeats[static_cast<std::size_t> (index)] = info->getExtendedFractionInfo (0, Beats (0, 1));
}

void CuePointList::resetAll()
{
    for (int i = 0; i < count; ++i)
        setCueInfo (i, nullptr, false, nullptr);
}

} // namespace vqxfrm
