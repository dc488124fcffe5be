#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

namespace vqxfrm
{

// Told on the message thread when a layer of an effect unit has a new effect
// (or none) or a new on/off state. Implemented by the UI-side effect
// components.
class IDjEffectStateListener : public virtual ExistenceConfirmable
{
public:
    virtual ~IDjEffectStateListener() = default;
    virtual void onFxChanged (int layerIndex) = 0;
    virtual void onFxStateChanged (int layerIndex) = 0;
};

// The same with the unit's id (the deck or channel it belongs to).
class IDjEffectUnitListener : public virtual ExistenceConfirmable
{
public:
    virtual ~IDjEffectUnitListener() = default;
    virtual void onFxChanged (int layerIndex, int unitId) = 0;
    virtual void onFxStateChanged (int layerIndex, int unitId) = 0;
};

} // namespace vqxfrm
