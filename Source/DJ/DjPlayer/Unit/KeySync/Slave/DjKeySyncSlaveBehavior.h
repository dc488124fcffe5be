#pragma once

#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"
#include "Source/DJ/DjPlayer/Unit/KeySync/IKeySyncSlavePlayer.h"
#include "Source/DJ/DjPlayer/Unit/KeySync/IKeySyncSlaveManager.h"
#include "Source/DJ/DjPlayer/Unit/KeySync/KeyHeadInfo.h"

namespace vqxfrm
{

// Base of the behaviours a key sync slave switches between. doKeySync runs
// once when the behaviour becomes current and answers the key code it aims
// at.
//
// Threads: doKeySync on the thread that runs the key sync manager (it
// allocates nothing); reqShiftPlayKeySemitone from any thread.
class DjKeySyncSlaveBehavior : public DjPlayerCore::Behavior, public IKeySyncSlavePlayer
{
public:
    explicit DjKeySyncSlaveBehavior (DjPlayerCore& core) : Behavior (core) {}
    ~DjKeySyncSlaveBehavior() override = default;

    virtual std::uint16_t doKeySync (const KeyHeadInfo* masterHead, KeySyncTargetKeyList targets) = 0;

    // Only for a deck whose own key is on the wheel (key number 1..12).
    void reqShiftPlayKeySemitone (int semitones) override;

protected:
    // The deck's own key code.
    std::uint16_t ownKeyCode() const;
};

// Key sync on but not possible now, and (a second instance) key sync off:
// aims at no key and shifts nothing.
class KeyUnsyncableBehavior : public DjKeySyncSlaveBehavior
{
public:
    explicit KeyUnsyncableBehavior (DjPlayerCore& core) : DjKeySyncSlaveBehavior (core) {}
    std::uint16_t doKeySync (const KeyHeadInfo*, KeySyncTargetKeyList) override { return KeyWheel::kNoKey; }
};

} // namespace vqxfrm
