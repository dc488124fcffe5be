#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/Fraction.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <cstdint>

namespace vqxfrm
{

class IDjPlayerActiveCensor;

// Hears the active censor's changes, on the message thread, each with the
// censor's face to read the new state from.
class IActiveCensorStatListener : public virtual ExistenceConfirmable
{
public:
    virtual ~IActiveCensorStatListener() = default;

    // The censoring flag changed (or the play head moved straight from one
    // range into another while censoring).
    virtual void onActiveCensorStatChanged (IDjPlayerActiveCensor* censor) = 0;
    // The in-range flag or the current range changed.
    virtual void onActiveCensorRangeChanged (IDjPlayerActiveCensor* censor) = 0;
    virtual void onActiveCensorEnablementChanged (IDjPlayerActiveCensor* censor) = 0;
    virtual void onActiveCensorEffectChanged (IDjPlayerActiveCensor* censor) = 0;
    // An adjustment of a range's in or out point started or ended.
    virtual void onActiveCensorAdjustStatChanged (IDjPlayerActiveCensor* censor) = 0;
    // An adjustment moved a range's point.
    virtual void onActiveCensorInOutPointChanged (IDjPlayerActiveCensor* censor) = 0;
};

// A deck's censor ranges: stretches of the loaded track (milliseconds at
// this face, inclusive at both ends) that are to be covered by an effect
// whenever the deck plays forward through them. The censor decides, block
// by block, whether the play head is inside a range and whether the effect
// is due there, and tells its listeners; rendering the effect is theirs.
//
// Edits (mark, add, delete, tag, parameter, effect type, enable, adjust,
// jumps) take effect on the audio thread at the start of the next block; the
// answers an edit gives are decided on the calling thread against the ranges
// as they will be once every edit queued so far has run. A range is at least
// the deck's minimum span long and never shares a sample with another.
//
// Threads: any thread; listeners are added and removed on the message thread.
class IDjPlayerActiveCensor : public virtual ExistenceConfirmable
{
public:
    using Beats = Fraction<unsigned short>;

    // Selects the effect and which of a range's four parameters it uses
    // (type n uses parameter n).
    enum class EffectType : std::int32_t
    {
        type0 = 0,
        type1 = 1,
        type2 = 2,
        type3 = 3
    };
    static constexpr int kEffectTypes = 4;

    virtual ~IDjPlayerActiveCensor() = default;

    virtual void addListener (IActiveCensorStatListener* listener) = 0;
    virtual void removeListener (IActiveCensorStatListener* listener) = 0;

    // Marks where the next range starts (quantised when quantise is on for
    // cue points); ms < 0 clears the mark. The marked point in ms, or -1.
    virtual int markInPoint (int ms) = 0;
    // A range from inMs to outMs; `storedInMs` (may be null) receives its
    // in point in ms. False when empty, too short, overlapping or full.
    virtual bool addRange (int inMs, int outMs, int* storedInMs, bool quantise) = 0;
    // Closes the marked range at ms. False (the mark stays) when it cannot.
    virtual bool markOutPoint (int ms) = 0;
    // Deletes the range at ms; its tag, or 0 when there is none.
    virtual int deleteRange (int ms) = 0;
    virtual void deleteAll() = 0;
    virtual bool setRangeTag (int ms, int tag) = 0;
    // Only the parameters of types 1 and 3 can be changed.
    virtual bool setRangeEffectParam (int ms, EffectType type, Beats value) = 0;
    virtual void setActiveEffectType (EffectType type) = 0;
    virtual void setEnable (bool enable) = 0;
    // While on, the range's in (out) point follows the play head.
    virtual void adjustInPoint (bool on) = 0;
    virtual void adjustOutPoint (bool on) = 0;
    virtual void jumpToPreviousInPoint() = 0;
    virtual void jumpToNextInPoint() = 0;

    virtual int getPendingInPoint() = 0;
    // The in (out) point in ms of the range at ms, or -1.
    virtual int getRangeInPoint (int ms) = 0;
    virtual int getRangeOutPoint (int ms) = 0;
    virtual bool isCensoring() = 0;
    virtual bool isInRange() = 0;
    virtual int getRangeTag (int ms) = 0;
    virtual EffectType getActiveEffectType() = 0;
    // 0/1 when the play head is in no range.
    virtual Beats getCurrentRangeEffectParam (EffectType type) = 0;
    virtual Beats getRangeEffectParam (int ms, EffectType type) = 0;
    virtual bool isEnabled() = 0;
    virtual bool isAdjustingInPoint() = 0;
    virtual bool isAdjustingOutPoint() = 0;
    // The fixed end of the range being adjusted in ms (one less while the in
    // point is adjusted), or -1.
    virtual int getAdjustAnchorPoint() = 0;
};

} // namespace vqxfrm
