#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/Fraction.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <array>
#include <cstdint>

namespace vqxfrm
{

class IDjPlayerSlicer;

// Told about a deck slicer's changes, with the slicer to read them from.
//
// Threads: the message thread.
class ISlicerListener : public virtual ExistenceConfirmable
{
public:
    virtual ~ISlicerListener() = default;

    virtual void onActivated (IDjPlayerSlicer*) {}
    virtual void onDomainChanged (IDjPlayerSlicer*) {}
    virtual void onModeChanged (IDjPlayerSlicer*) {}
    virtual void onUnitOrRollWidthChanged (IDjPlayerSlicer*) {}
};

// A deck's slicer: a stretch of the track (the domain) cut into 4 or 8
// units on the beat grid. A pressed unit is jumped to and its first roll
// width repeated while it is held; on release the deck returns to where the
// track would have been.
//
// Threads: the commands and queries from any thread (the commands run on
// the deck's audio thread at its next block); listeners are added and
// removed on the message thread.
class IDjPlayerSlicer : public virtual ExistenceConfirmable
{
public:
    using Beats = Fraction<unsigned short>;

    enum Mode : std::int32_t
    {
        DomainLoop = 2,   // the play head wraps inside the domain
        DomainFollow = 3  // the domain moves on when the play head leaves it
    };

    static constexpr int kMostUnits = 8;

    // What listeners read: the unit count, the pressed unit, the roll and
    // the domain's boundaries in ms (unitNum + 1 of them used).
    struct Stat
    {
        std::int32_t unitNum = 8;
        std::int32_t selectedUnit = -1;
        double rollStartMs = -1.0;
        double rollEndMs = -1.0;
        std::array<double, kMostUnits + 1> boundariesMs {};
    };

    virtual ~IDjPlayerSlicer() = default;

    virtual void addListener (ISlicerListener* listener) = 0;
    virtual void removeListener (ISlicerListener* listener) = 0;
    virtual bool activate (bool on) = 0;
    // Presses unit `index`; -1 releases the held unit.
    virtual bool selectUnit (int index) = 0;
    virtual bool shiftDomain (bool forward) = 0;
    virtual bool setMode (Mode mode) = 0;
    virtual bool setUnitWidth (Beats unitWidth, Beats rollWidth) = 0;
    // 4 or 8.
    virtual bool setUnitNum (int count) = 0;
    virtual bool isActive() const = 0;
    virtual bool isUnitHeld() const = 0;
    virtual Stat getStat() const = 0;
    virtual Mode getMode() const = 0;
    virtual Beats getUnitWidth() const = 0;
    virtual Beats getRollWidth() const = 0;
    // The unit holding the play position (-1 none).
    virtual int getPlayingUnitIndex() const = 0;
    // The unit holding the background position while it runs (-1 none).
    virtual int getBackGroundUnitIndex() const = 0;
};

} // namespace vqxfrm
