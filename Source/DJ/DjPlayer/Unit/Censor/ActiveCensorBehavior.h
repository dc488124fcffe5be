#pragma once

#include "Source/Audio/Messaging/StatBroadcaster.h"
#include "Source/DJ/DjPlayer/IControlClient.h"
#include "Source/DJ/DjPlayer/IDjPlayerActiveCensor.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace vqxfrm
{

// The censor's listener list: every listener is called with the censor's
// face (message thread).
class ActiveCensorStatBroadcaster
    : public StatBroadcaster<IActiveCensorStatListener, IDjPlayerActiveCensor, IDjPlayerActiveCensor>
{
public:
    explicit ActiveCensorStatBroadcaster (IDjPlayerActiveCensor* censor) : StatBroadcaster (censor) {}
};

// The active censor of a deck (see IDjPlayerActiveCensor). Before every
// block, while ranges exist, a routine task compares the play head with the
// ranges: it copies the range the head is in, sets "in range", and sets
// "censoring" while the censor is enabled and the deck outputs audio playing
// forward; each change is reported. While a range's in or out point is being
// adjusted the point follows the play head instead.
//
// Storage: the audio thread owns the ranges, a sorted array with room for
// kRangeCapacity reserved when the behaviour is built, so that no edit
// allocates there. Every edit runs on the audio thread as a request. Editing
// threads decide their answers against a mirror of the ranges that they keep
// under a spin lock and update as they queue; the audio thread copies its
// ranges over the mirror (trying the lock once, never waiting) whenever they
// changed and no queued edit is still on its way.
//
// Threads: the IDjPlayerActiveCensor operations from any thread (listeners
// on the message thread); do..., the routine task and the notifications'
// posting on the audio thread.
class ActiveCensorBehavior : public DjPlayerCore::Behavior, public IDjPlayerActiveCensor, public IControlClient
{
public:
    // The most ranges a track can hold; an add beyond it is refused.
    static constexpr int kRangeCapacity = 256;

    static constexpr std::array<Beats, kEffectTypes> kDefaultParams { Beats (32, 1), Beats (1, 4), Beats (1, 8),
                                                                      Beats (3, 4) };

    struct Range
    {
        std::int32_t tag = 0;
        std::int32_t in = -1;  // first sample; also the key the ranges are sorted by
        std::int32_t out = -1; // last sample (inclusive)
        std::array<Beats, kEffectTypes> params { kDefaultParams };

        bool isValid() const noexcept { return in >= 0 && in < out; }
        bool contains (int sample) const noexcept { return in <= sample && sample <= out; }
    };

    // Builds the (disabled) trigger task and registers it with the core's
    // pre-command routine tasks.
    explicit ActiveCensorBehavior (DjPlayerCore& core);
    ~ActiveCensorBehavior() override;

    const char* getClientName() const override { return "ActiveCensorBehavior"; }

    // One of the listener's notifications.
    using Event = void (IActiveCensorStatListener::*) (IDjPlayerActiveCensor*);

    // IDjPlayerActiveCensor
    void addListener (IActiveCensorStatListener* listener) override;
    void removeListener (IActiveCensorStatListener* listener) override;
    int markInPoint (int ms) override;
    bool addRange (int inMs, int outMs, int* storedInMs, bool quantise) override;
    bool markOutPoint (int ms) override;
    int deleteRange (int ms) override;
    void deleteAll() override;
    bool setRangeTag (int ms, int tag) override;
    bool setRangeEffectParam (int ms, EffectType type, Beats value) override;
    void setActiveEffectType (EffectType type) override;
    void setEnable (bool enable) override;
    void adjustInPoint (bool on) override;
    void adjustOutPoint (bool on) override;
    void jumpToPreviousInPoint() override;
    void jumpToNextInPoint() override;
    int getPendingInPoint() override;
    int getRangeInPoint (int ms) override;
    int getRangeOutPoint (int ms) override;
    bool isCensoring() override { return censoring.load (std::memory_order_relaxed); }
    bool isInRange() override { return inRange.load (std::memory_order_relaxed); }
    int getRangeTag (int ms) override;
    EffectType getActiveEffectType() override { return activeEffectType.load (std::memory_order_relaxed); }
    Beats getCurrentRangeEffectParam (EffectType type) override;
    Beats getRangeEffectParam (int ms, EffectType type) override;
    bool isEnabled() override { return enabled.load (std::memory_order_relaxed); }
    bool isAdjustingInPoint() override { return adjustingIn.load (std::memory_order_relaxed); }
    bool isAdjustingOutPoint() override { return adjustingOut.load (std::memory_order_relaxed); }
    int getAdjustAnchorPoint() override;

    // Audio thread.
    void doInsertRange (const Range& range);
    void doDeleteRange (int key);
    void doDeleteAll();
    void doSetRangeTag (int sample, int tag);
    void doSetRangeEffectParam (int sample, EffectType type, Beats value);
    void doSetActiveEffectType (EffectType type);
    void doSetEnable (bool on);
    void doAdjustInPoint (bool on);
    void doAdjustOutPoint (bool on);
    void doRefresh();
    void doJumpToPreviousInPoint();
    void doJumpToNextInPoint();
    // The per-block work (the trigger task's).
    void doActiveCensorIfNeeded();

    // The shortest range in samples at the core's output rate.
    int getMinimumRangeLength() const noexcept;
    // The number of ranges as the audio thread holds them (audio thread).
    int getNumRanges() const noexcept { return static_cast<int> (ranges.size()); }

private:
    // Starts (on) or ends adjusting the in or the out point of the range under
    // the play head.
    void doAdjustPoint (bool on, bool inPoint);
    using Ranges = std::vector<Range>;
    class ActiveCensorTaskOnPreRender;
    template <typename Fn>
    class RequestTask;
    template <Event E>
    class NotifyTask;
    class EditorScope;

    // Index of the range holding `sample` in `list`, or -1.
    static int indexAt (const Ranges& list, int sample) noexcept;
    // Whether a range of `list` shares a sample with [first, last].
    static bool overlaps (const Ranges& list, int first, int last) noexcept;
    static bool insertSorted (Ranges& list, const Range& range) noexcept;
    // Whether `candidate` may join `list`.
    bool canInsert (const Ranges& list, const Range& candidate) const noexcept;

    bool quantizeIsOn() const noexcept;
    int quantizedPoint (int sample) const;
    // Out point O of a quantised range starting at `in`: on the grid, one
    // unit on when it met the in point, less one sample.
    int quantizedOutPoint (int in, int out) const;

    // Runs `doNow` on the audio thread through the request pattern; off the
    // audio thread `mirrorEdit` then applies the same edit to the mirror
    // (under the scope's lock). False when the request was dropped.
    template <typename DoNow, typename MirrorEdit>
    bool request (EditorScope& scope, DoNow doNow, MirrorEdit mirrorEdit);
    template <typename DoNow>
    bool request (DoNow doNow);
    void refresh();
    void finishQueuedRequest() noexcept;
    void rangesChanged() noexcept;
    void publishMirror() noexcept;
    void updateTriggerTask() noexcept;
    void forgetCurrentRange() noexcept;
    void copyCurrentRange (const Range& range) noexcept;
    bool isDue();

    template <Event E>
    void notify();
    template <Event E>
    void deliver();

    void lockMirror() noexcept;
    void unlockMirror() noexcept;

    ActiveCensorTaskOnPreRender* triggerTask = nullptr; // owned by the core's renderer
    // Audio thread: the ranges, sorted by in point, never sharing a sample.
    Ranges ranges;
    Range currentRange;
    bool mirrorDirty = false;
    // Editing threads, under mirrorLock.
    Ranges mirror;
    // acquire on taking, release on leaving: what one holder wrote the next
    // one sees.
    std::atomic<bool> mirrorLock { false };
    // Requests queued by other threads and not yet run; while any is on its
    // way the mirror is ahead of the ranges and must not be overwritten.
    // Changed under mirrorLock by editors, read there by the audio thread.
    std::atomic<int> queuedRequests { 0 };
    std::atomic<int> pendingInPoint { -1 };

    // Published for any thread (relaxed: each is read on its own).
    std::atomic<EffectType> activeEffectType { EffectType::type0 };
    std::atomic<bool> enabled { false };
    std::atomic<bool> inRange { false };
    std::atomic<bool> censoring { false };
    std::atomic<bool> adjustingIn { false };
    std::atomic<bool> adjustingOut { false };
    std::atomic<int> adjustAnchor { -1 };
    std::array<std::atomic<Beats>, kEffectTypes> currentParams;
    std::atomic<bool> hasCurrentRange { false };

    std::unique_ptr<ActiveCensorStatBroadcaster> broadcaster;
};

} // namespace vqxfrm
