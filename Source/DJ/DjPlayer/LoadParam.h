#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/Fraction.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <cstdint>

namespace vqxfrm
{

class IControlClient;
class ICuePointInfo;
struct PlayHeadInfo;

// A point of a load request in samples of the new track (-1: none; a loop
// when 0 <= in < out). The request only carries positions: the deck keeps
// the audio round a point resident once it has set the point.
struct LoadPoint
{
    std::int32_t in = -1;
    std::int32_t out = -1;

    void clear() noexcept { in = out = -1; }
};

// The load request a load command hands to the deck's track loader, which
// keeps a copy until the new track is buffered and the request applied.
//
// Threads: built on the commanding thread; the loader's copy lives on the
// loader's thread and in the tasks it prepares for the audio thread.
struct LoadParam : public ExistenceConfirmable
{
    using Beats = Fraction<unsigned short>;

    static constexpr std::int32_t kNoKey = 2147483647;

    IControlClient* client = nullptr;        // echoed in every request made for this track
    const PlayHeadInfo* masterPlayHead = nullptr; // the play head the track is placed against
    LoadPoint cuePoint;                      // memory cue to set (an out point makes it a stored loop)
    LoadPoint loopPoint;                     // loop to start once buffered
    Beats loopBeats { 0, 1 };
    Beats loopBeatsOfCue { 0, 1 };
    std::int32_t hotLoopNo = -1;
    bool wholeTrackPoints = false;           // both points become the whole track once prepared
    std::int32_t mode = 0;                   // 0 plain load, 1 instant double, 2 sequence load
    bool playAfterLoad = false;
    bool syncToMaster = false;
    bool ensureCueBuffers = true;
    bool keySync = false;
    std::int32_t keyCode = kNoKey;
    std::uint8_t masterTempoType = 0;
};

// What callers hand to the deck's load: the cue or loop to set first (may be
// null, milliseconds) and three switches. The deck does not keep it.
struct LoadOption
{
    const ICuePointInfo* cueInfo = nullptr;
    bool playAfterLoad = false;
    bool ensureCueBuffers = true;
    bool keySync = false;
};

} // namespace vqxfrm
