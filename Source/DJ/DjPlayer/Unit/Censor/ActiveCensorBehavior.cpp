/*
 * Keeps a sorted list of sample ranges that do not overlap and, before a block is rendered, works
 * out whether the play head is in one and whether censoring applies. The audio thread owns
 * `ranges`. Other threads decide on `mirror`, a copy behind a spin lock, then queue a request for
 * the audio thread and make the same edit in the mirror, so their next look already shows it.
 * publishMirror copies `ranges` back once no request is outstanding. Results leave through atomics
 * and listener notifications.
 */
#include "ActiveCensorBehavior.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/IFormattedBeatGrid.h"
#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "Source/DJ/DjPlayer/DjPlayerConfig.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerQuantizePolicy.h"

#include <algorithm>
#include <thread>

namespace vqxfrm
{

namespace
{
constexpr const char* kActiveCensorPath = "Source/DJ/DjPlayer/Unit/Censor/ActiveCensorBehavior";

// Samples leave the censor as milliseconds rounded up; -1 stays -1.
int censorSamplesToMs (int sample) noexcept
{
    // An in point at 2.3 ms comes out as 3 ms, a time at or after the range's start. Rounding down
    // would give 2 ms, before the start, and a later lookup by that time would miss the range.
    return sample < 0 ? -1 : static_cast<int> (UnitOfTime::samplesToMsRoundedUp (sample));
}

// The type is used as an index into the parameter arrays, so a value cast from outside the
// enumeration has to be turned away first.
bool isEffectType (IDjPlayerActiveCensor::EffectType type) noexcept
{
    const auto index = static_cast<int> (type);
    return index >= 0 && index < IDjPlayerActiveCensor::kEffectTypes;
}
} // namespace

//==============================================================================
class ActiveCensorBehavior::ActiveCensorTaskOnPreRender : public RecievableAudioRenderer::TaskOnAudioThread
{
public:
    // Starts disabled because there are no ranges yet; updateTriggerTask switches it on when there
    // is work.
    explicit ActiveCensorTaskOnPreRender (ActiveCensorBehavior& b) noexcept : behavior (b) { enabled = false; }

    void execute (const Float2*, Float2*, int) override
    {
        // Runs even when no ranges are left: a copy put off by a held lock or an outstanding
        // request is tried again here, and an emptied list must reach the mirror too.
        behavior.publishMirror();
        if (! behavior.ranges.empty())
            behavior.doActiveCensorIfNeeded();
        // Once the list is empty and the mirror is up to date, this switches the task off again.
        behavior.updateTriggerTask();
    }

private:
    ActiveCensorBehavior& behavior;
};

// A request queued by a thread other than the audio thread.
template <typename Fn>
class ActiveCensorBehavior::RequestTask : public RecievableAudioRenderer::TaskOnAudioThread
{
public:
    RequestTask (ActiveCensorBehavior& b, const Fn& f) noexcept : behavior (b), fn (f) {}

    void execute (const Float2*, Float2*, int) override
    {
        // Counted off first: the request's own changes may then reach the
        // mirror at once.
        behavior.finishQueuedRequest();
        fn();
    }

private:
    ActiveCensorBehavior& behavior;
    Fn fn;
};

// The event is a template argument, so the task carries nothing but the reference to the
// behaviour.
template <ActiveCensorBehavior::Event E>
class ActiveCensorBehavior::NotifyTask : public AudioThreadCallbackTask
{
public:
    explicit NotifyTask (ActiveCensorBehavior& b) noexcept : behavior (b) {}
    void execute() override { behavior.deliver<E>(); }

private:
    ActiveCensorBehavior& behavior;
};

// An editor's view of the ranges: off the audio thread the mirror, under
// the spin lock for the scope's life; on the audio thread its own ranges.
class ActiveCensorBehavior::EditorScope
{
public:
    // The thread test is made once and kept, so that the destructor unlocks exactly when the
    // constructor locked.
    explicit EditorScope (ActiveCensorBehavior& b) noexcept
        : behavior (b), onAudio (SystemThreadIdentifier::isAudioThread())
    {
        if (! onAudio)
            behavior.lockMirror();
    }
    ~EditorScope()
    {
        if (! onAudio)
            behavior.unlockMirror();
    }
    // A copy would release the lock a second time, while another editor might be holding it.
    EditorScope (const EditorScope&) = delete;
    EditorScope& operator= (const EditorScope&) = delete;

    const Ranges& view() const noexcept { return onAudio ? behavior.ranges : behavior.mirror; }
    bool onAudioThread() const noexcept { return onAudio; }

private:
    ActiveCensorBehavior& behavior;
    const bool onAudio;
};

//==============================================================================
ActiveCensorBehavior::ActiveCensorBehavior (DjPlayerCore& coreIn) : DjPlayerCore::Behavior (coreIn)
{
    // Both lists get their full room here. insertSorted stays within it and publishMirror copies
    // within it, so the audio thread does not allocate when it edits or copies ranges.
    ranges.reserve (kRangeCapacity);
    mirror.reserve (kRangeCapacity);
    for (auto& param : currentParams)
        param.store (Beats (0, 1), std::memory_order_relaxed);

    broadcaster = std::make_unique<ActiveCensorStatBroadcaster> (this);
    triggerTask = new ActiveCensorTaskOnPreRender (*this);
    core.addPreCommandRoutineTask (triggerTask);
}

ActiveCensorBehavior::~ActiveCensorBehavior() = default;

//==============================================================================
void ActiveCensorBehavior::lockMirror() noexcept
{
    // Editors wait for the lock, yielding between tries. The audio thread does not come through
    // here: publishMirror makes a single attempt and moves on.
    while (mirrorLock.exchange (true, std::memory_order_acquire))
        std::this_thread::yield();
}

void ActiveCensorBehavior::unlockMirror() noexcept
{
    mirrorLock.store (false, std::memory_order_release);
}

int ActiveCensorBehavior::indexAt (const Ranges& list, int sample) noexcept
{
    // Finds the first range that starts after the sample; the one before it is the only range that
    // can hold the sample. Both ends belong to a range. With 100-199 and 300-399, sample 199 gives
    // index 0, sample 250 gives -1 because 199 lies before it, and sample 50 gives -1 because no
    // range starts at or before it.
    const auto after = std::upper_bound (list.begin(), list.end(), sample,
                                         [] (int s, const Range& r) { return s < r.in; });
    if (after == list.begin())
        return -1;
    const auto index = static_cast<int> (after - list.begin()) - 1;
    return list[static_cast<std::size_t> (index)].out >= sample ? index : -1;
}

bool ActiveCensorBehavior::overlaps (const Ranges& list, int first, int last) noexcept
{
    // The ranges never overlap one another: only the last one starting at or
    // before `last` can reach back to `first`.
    const auto after = std::upper_bound (list.begin(), list.end(), last,
                                         [] (int s, const Range& r) { return s < r.in; });
    // Ends are inclusive, so a shared sample counts as an overlap: next to 100-199, a candidate
    // 199-250 overlaps and 200-250 does not.
    return after != list.begin() && std::prev (after)->out >= first;
}

// Does not test for overlap; callers run canInsert first, since indexAt and overlaps rely on
// ranges that are sorted and disjoint.
bool ActiveCensorBehavior::insertSorted (Ranges& list, const Range& range) noexcept
{
    // Within the reserved room an insert moves elements and never allocates.
    if (list.size() >= static_cast<std::size_t> (kRangeCapacity))
        return false;
    const auto at = std::upper_bound (list.begin(), list.end(), range.in,
                                      [] (int s, const Range& r) { return s < r.in; });
    list.insert (at, range);
    return true;
}

int ActiveCensorBehavior::getMinimumRangeLength() const noexcept
{
    const int rate = core.getOutputSampleRate();
    // The result is cut to whole samples: 48000 Hz with a minimum span of 50 ms gives 2400. The
    // default rate stands in while the output rate is not positive.
    return static_cast<int> (static_cast<double> (rate > 0 ? rate : RecievableAudioRenderer::kDefaultSampleRate)
                             * (0.001 * config.minimumSpanMs));
}

// Run twice for an edit from another thread: by the editor against the mirror, and by
// doInsertRange against the audio thread's own ranges. The length is out minus in: with a minimum
// of 2400, the range 1000-3400 passes and 1000-3399 does not. An out point before the in point
// fails the same test.
bool ActiveCensorBehavior::canInsert (const Ranges& list, const Range& candidate) const noexcept
{
    return candidate.in >= 0 && candidate.out - candidate.in >= getMinimumRangeLength()
        && ! overlaps (list, candidate.in, candidate.out) && list.size() < static_cast<std::size_t> (kRangeCapacity);
}

//==============================================================================
bool ActiveCensorBehavior::quantizeIsOn() const noexcept
{
    auto* policy = core.getQuantizePolicy();
    // Both the general switch and the switch of target 0 must be on; the unit and margin used
    // below come from the same target slot.
    return ExistenceConfirmable::confirm (policy) && policy->quantizeOn && policy->targetEnables[0];
}

// Without a policy or a grid with beats, the sample comes back unchanged, so callers need no case
// of their own for tracks that have no beat grid.
int ActiveCensorBehavior::quantizedPoint (int sample) const
{
    auto* policy = core.getQuantizePolicy();
    const FormattedBeatGridPtr holder = playerState.getFormattedBeatGrid();
    const auto* grid = holder.get();
    if (! ExistenceConfirmable::confirm (policy) || grid == nullptr || ! grid->hasBeats())
        return sample;

    const Beats unit = policy->targetUnits[0].load();
    // In wait mode the margin is the policy's own setting, otherwise 0.5 is passed in.
    double margin = policy->getMarginBeats (unit, policy->waitMode ? policy->margins[0].load() : 0.5);
    // Reverse play approaches a beat from its other side, so the margin is mirrored within the
    // unit: 0.25 of a 1-beat unit becomes 0.75.
    if (playerState.isPlayingReverse())
        margin = unit.toDouble() - margin;
    return grid->goodPlaceSample (sample, unit, false, margin, 0.0);
}

int ActiveCensorBehavior::quantizedOutPoint (int in, int out) const
{
    auto* policy = core.getQuantizePolicy();
    const FormattedBeatGridPtr holder = playerState.getFormattedBeatGrid();
    const auto* grid = holder.get();
    if (ExistenceConfirmable::confirm (policy) && grid != nullptr && grid->hasBeats())
    {
        out = quantizedPoint (out);
        // A short range can have both ends snapped to the same beat, which would leave it without
        // length. The out point is then taken one target unit beyond the in point.
        if (out == in)
            out = grid->getSamplePosBeyondBeats (in, policy->targetUnits[0].load(), true, true);
    }
    // The out point is the last sample inside the range, so it sits one before the beat: a beat at
    // 23050 gives 23049. A following range may then start on 23050 without overlapping. The step
    // back applies without a grid too.
    return out - 1;
}

//==============================================================================
template <typename DoNow>
bool ActiveCensorBehavior::request (DoNow doNow)
{
    // Calls from the audio thread are not counted, because the count protects only mirror edits
    // made by other threads.
    if (SystemThreadIdentifier::isAudioThread())
        return core.queueRequest<RequestTask<DoNow>> (doNow, *this, doNow);

    // Counted before the task can run, so that the audio thread never
    // overwrites the mirror with ranges that miss this edit.
    queuedRequests.fetch_add (1, std::memory_order_relaxed);
    bool ranNow = false; // direct mode: carried out at once, under the renderer's lock
    const bool queued = core.queueRequest<RequestTask<DoNow>> (
        [&] {
            doNow();
            ranNow = true;
        },
        *this, doNow);
    // RequestTask::execute takes the count down for a request that was queued. One that was
    // refused, or already carried out by the lambda, has no task to do so, and a count left above
    // zero would stop publishMirror from ever copying again.
    if (! queued || ranNow)
        queuedRequests.fetch_sub (1, std::memory_order_relaxed);
    return queued;
}

template <typename DoNow, typename MirrorEdit>
bool ActiveCensorBehavior::request (EditorScope& scope, DoNow doNow, MirrorEdit mirrorEdit)
{
    // The mirror is edited only after the request is accepted; otherwise it would show a change
    // that the audio thread will not make. The scope still holds the lock at this point. On the
    // audio thread the mirror is left to publishMirror, as no lock is held there.
    const bool queued = request (doNow);
    if (queued && ! scope.onAudioThread())
        mirrorEdit (mirror);
    return queued;
}

void ActiveCensorBehavior::finishQueuedRequest() noexcept
{
    queuedRequests.fetch_sub (1, std::memory_order_relaxed);
}

void ActiveCensorBehavior::refresh()
{
    // Goes through request, so it can be called from other threads as well as from the audio
    // thread's own methods.
    request ([this] { doRefresh(); });
}

void ActiveCensorBehavior::rangesChanged() noexcept
{
    // Marked before the attempt: if publishMirror cannot copy now, the mark stays and
    // updateTriggerTask keeps the task running until it can.
    mirrorDirty = true;
    publishMirror();
    updateTriggerTask();
}

void ActiveCensorBehavior::publishMirror() noexcept
{
    if (! mirrorDirty)
        return;
    // Tried once: an editor holding the lock gets the copy in a later block.
    if (mirrorLock.exchange (true, std::memory_order_acquire))
        return;
    // A request still outstanding means the mirror may hold an edit that `ranges` lacks, and
    // copying would undo it for the editors. The count is read under the lock because editors
    // raise it while holding that lock, so an edit seen in the mirror is also seen in the count.
    if (queuedRequests.load (std::memory_order_relaxed) == 0)
    {
        mirror.assign (ranges.begin(), ranges.end()); // within the reserved room
        mirrorDirty = false;
    }
    mirrorLock.store (false, std::memory_order_release);
}

void ActiveCensorBehavior::updateTriggerTask() noexcept
{
    // A dirty mirror keeps the task on even with no ranges; without that, a copy put off after the
    // last deletion would not be tried again.
    if (ExistenceConfirmable::confirm (triggerTask))
        triggerTask->enabled = ! ranges.empty() || mirrorDirty;
}

//==============================================================================
void ActiveCensorBehavior::addListener (IActiveCensorStatListener* listener)
{
    if (! ExistenceConfirmable::confirm (listener))
    {
        CheckMessage::report (kActiveCensorPath, "addListener");
        return;
    }
    broadcaster->addListener (listener);
}

void ActiveCensorBehavior::removeListener (IActiveCensorStatListener* listener)
{
    if (! ExistenceConfirmable::confirm (listener))
    {
        CheckMessage::report (kActiveCensorPath, "removeListener");
        return;
    }
    broadcaster->removeListener (listener);
}

template <ActiveCensorBehavior::Event E>
void ActiveCensorBehavior::notify()
{
    // The lambda and NotifyTask both end in deliver, so listeners get the same event whether it is
    // delivered directly or posted.
    AudioThreadCallbacker::notifyOrPost<NotifyTask<E>> (core.getAudioThreadCallbacker(), [this] { deliver<E>(); },
                                                        *this);
}

template <ActiveCensorBehavior::Event E>
void ActiveCensorBehavior::deliver()
{
    if (ExistenceConfirmable::confirm (broadcaster.get()))
        broadcaster->notifyToListeners (E);
}

//==============================================================================
int ActiveCensorBehavior::markInPoint (int ms)
{
    // A negative time withdraws the mark, after which markOutPoint refuses until a new in point is
    // set.
    if (ms < 0)
    {
        pendingInPoint.store (-1, std::memory_order_relaxed);
        return -1;
    }
    int sample = UnitOfTime::msToSamples (ms);
    if (quantizeIsOn())
        sample = quantizedPoint (sample);
    pendingInPoint.store (sample, std::memory_order_relaxed);
    // Returns the point as stored, which quantising may have moved away from the time passed in.
    return censorSamplesToMs (sample);
}

bool ActiveCensorBehavior::markOutPoint (int ms)
{
    const int in = pendingInPoint.load (std::memory_order_relaxed);
    if (in < 0)
        return false;
    int out = UnitOfTime::msToSamples (ms);
    // Compared before quantising, so an out point at or before the in point is refused rather than
    // snapped into a valid range.
    if (in >= out)
        return false;
    if (quantizeIsOn())
        out = quantizedOutPoint (in, out);

    Range range;
    range.in = in;
    range.out = out;
    EditorScope scope (*this);
    // A refusal here leaves the pending in point in place, so the caller can try another out point
    // for the same mark.
    if (! canInsert (scope.view(), range))
        return false;
    if (! request (scope, [this, range] { doInsertRange (range); }, [range] (Ranges& m) { insertSorted (m, range); }))
        return false;
    pendingInPoint.store (-1, std::memory_order_relaxed);
    return true;
}

bool ActiveCensorBehavior::addRange (int inMs, int outMs, int* storedInMs, bool quantise)
{
    int in = UnitOfTime::msToSamples (inMs);
    int out = UnitOfTime::msToSamples (outMs);
    if (in < 0 || in >= out)
        return false;
    // Needs both the caller's wish and the deck's quantise setting. The in point is snapped first,
    // because quantizedOutPoint measures against the final one.
    if (quantise && quantizeIsOn())
    {
        in = quantizedPoint (in);
        out = quantizedOutPoint (in, out);
    }

    Range range;
    range.in = in;
    range.out = out;
    EditorScope scope (*this);
    if (! canInsert (scope.view(), range))
        return false;
    if (! request (scope, [this, range] { doInsertRange (range); }, [range] (Ranges& m) { insertSorted (m, range); }))
        return false;
    // Written only on success. It can differ from `inMs` after quantising, and it is the time at
    // which the range now starts.
    if (storedInMs != nullptr)
        *storedInMs = censorSamplesToMs (in);
    return true;
}

int ActiveCensorBehavior::deleteRange (int ms)
{
    const int sample = UnitOfTime::msToSamples (ms);
    EditorScope scope (*this);
    const int index = indexAt (scope.view(), sample);
    if (index < 0)
        return 0;
    // The tag and the in point are copied out before the request, because the edit erases the
    // element that `found` refers to. The in point serves as the key, since it is unique among
    // disjoint ranges while an index can shift before the task runs.
    const auto& found = scope.view()[static_cast<std::size_t> (index)];
    const int key = found.in;
    const int tag = found.tag;
    const bool queued = request (scope, [this, key] { doDeleteRange (key); }, [key] (Ranges& m) {
        m.erase (std::remove_if (m.begin(), m.end(), [key] (const Range& r) { return r.in == key; }), m.end());
    });
    // 0 stands for no range at that time or a request that was not accepted, so a tag of 0 cannot
    // be told apart from either.
    return queued ? tag : 0;
}

void ActiveCensorBehavior::deleteAll()
{
    // Held across both the request and the clearing, so no other editor can add a range to the
    // mirror between the two.
    EditorScope scope (*this);
    request (scope, [this] { doDeleteAll(); }, [] (Ranges& m) { m.clear(); });
}

bool ActiveCensorBehavior::setRangeTag (int ms, int tag)
{
    const int sample = UnitOfTime::msToSamples (ms);
    EditorScope scope (*this);
    if (indexAt (scope.view(), sample) < 0)
        return false;
    // The sample is passed on instead of the index: the audio thread looks the range up again in
    // its own list, whose order may have changed by then.
    return request (scope, [this, sample, tag] { doSetRangeTag (sample, tag); }, [sample, tag] (Ranges& m) {
        if (const int i = indexAt (m, sample); i >= 0)
            m[static_cast<std::size_t> (i)].tag = tag;
    });
}

bool ActiveCensorBehavior::setRangeEffectParam (int ms, EffectType type, Beats value)
{
    // Only the parameters of types 1 and 3 can be changed.
    if (type != EffectType::type1 && type != EffectType::type3)
        return false;
    const int sample = UnitOfTime::msToSamples (ms);
    EditorScope scope (*this);
    if (indexAt (scope.view(), sample) < 0)
        return false;
    return request (scope, [this, sample, type, value] { doSetRangeEffectParam (sample, type, value); },
                    [sample, type, value] (Ranges& m) {
                        if (const int i = indexAt (m, sample); i >= 0)
                            m[static_cast<std::size_t> (i)].params[static_cast<std::size_t> (type)] = value;
                    });
}

void ActiveCensorBehavior::setActiveEffectType (EffectType type)
{
    // Only a first filter. doSetActiveEffectType compares again, as an earlier request still in
    // the queue may set the same type.
    if (! isEffectType (type) || type == getActiveEffectType())
        return;
    request ([this, type] { doSetActiveEffectType (type); });
}

void ActiveCensorBehavior::setEnable (bool on)
{
    request ([this, on] { doSetEnable (on); });
}

void ActiveCensorBehavior::adjustInPoint (bool on)
{
    request ([this, on] { doAdjustInPoint (on); });
}

void ActiveCensorBehavior::adjustOutPoint (bool on)
{
    request ([this, on] { doAdjustOutPoint (on); });
}

void ActiveCensorBehavior::jumpToPreviousInPoint()
{
    // The target is chosen on the audio thread when the request runs, from the play head's
    // position at that moment rather than at the time of the call.
    request ([this] { doJumpToPreviousInPoint(); });
}

void ActiveCensorBehavior::jumpToNextInPoint()
{
    request ([this] { doJumpToNextInPoint(); });
}

//==============================================================================
int ActiveCensorBehavior::getPendingInPoint()
{
    return censorSamplesToMs (pendingInPoint.load (std::memory_order_relaxed));
}

int ActiveCensorBehavior::getRangeInPoint (int ms)
{
    // Off the audio thread the lookup uses the mirror, so it already reflects edits whose requests
    // have not run yet.
    EditorScope scope (*this);
    const int index = indexAt (scope.view(), UnitOfTime::msToSamples (ms));
    return index < 0 ? -1 : censorSamplesToMs (scope.view()[static_cast<std::size_t> (index)].in);
}

int ActiveCensorBehavior::getRangeOutPoint (int ms)
{
    EditorScope scope (*this);
    const int index = indexAt (scope.view(), UnitOfTime::msToSamples (ms));
    return index < 0 ? -1 : censorSamplesToMs (scope.view()[static_cast<std::size_t> (index)].out);
}

int ActiveCensorBehavior::getRangeTag (int ms)
{
    EditorScope scope (*this);
    const int index = indexAt (scope.view(), UnitOfTime::msToSamples (ms));
    return index < 0 ? 0 : scope.view()[static_cast<std::size_t> (index)].tag;
}

IDjPlayerActiveCensor::Beats ActiveCensorBehavior::getCurrentRangeEffectParam (EffectType type)
{
    // Answers from the atomic copies made by copyCurrentRange, without taking the mirror lock.
    // Outside a range those copies still hold the last range's values, which is why the flag is
    // tested first.
    if (! isEffectType (type) || ! hasCurrentRange.load (std::memory_order_relaxed))
        return Beats (0, 1);
    return currentParams[static_cast<std::size_t> (type)].load (std::memory_order_relaxed);
}

IDjPlayerActiveCensor::Beats ActiveCensorBehavior::getRangeEffectParam (int ms, EffectType type)
{
    if (! isEffectType (type))
        return Beats (0, 1);
    EditorScope scope (*this);
    const int index = indexAt (scope.view(), UnitOfTime::msToSamples (ms));
    return index < 0 ? Beats (0, 1) : scope.view()[static_cast<std::size_t> (index)].params[static_cast<std::size_t> (type)];
}

int ActiveCensorBehavior::getAdjustAnchorPoint()
{
    const int anchor = adjustAnchor.load (std::memory_order_relaxed);
    if (anchor < 0)
        return -1;
    const int ms = censorSamplesToMs (anchor);
    // While the in point is adjusted, the anchor is the range's out point. Its time was rounded up
    // and may lie past the range; one less lies before the out point. An anchor rounded up to 2001
    // ms is reported as 2000.
    return isAdjustingInPoint() ? ms - 1 : ms;
}

//==============================================================================
void ActiveCensorBehavior::doInsertRange (const Range& range)
{
    // Tested again: an adjustment on this thread may have moved a range
    // since the editor decided. Refused or not, the mirror is brought back
    // to what this thread holds.
    if (canInsert (ranges, range))
        insertSorted (ranges, range);
    rangesChanged();
}

void ActiveCensorBehavior::doDeleteRange (int key)
{
    const auto found = std::lower_bound (ranges.begin(), ranges.end(), key,
                                         [] (const Range& r, int k) { return r.in < k; });
    // Only an exact match is erased. If the key is no longer there, the list stays as it is and
    // rangesChanged brings the mirror back to it.
    if (found != ranges.end() && found->in == key)
        ranges.erase (found); // moves the later ranges down, frees nothing
    // The block check is skipped while there are no ranges, so deleting the last one would
    // otherwise leave `inRange` and `censoring` as they were.
    refresh();
    rangesChanged();
}

void ActiveCensorBehavior::doDeleteAll()
{
    ranges.clear(); // keeps the reserved room
    // An adjustment finds its range through the anchor, which points at nothing once the list is
    // empty.
    adjustingIn.store (false, std::memory_order_relaxed);
    adjustingOut.store (false, std::memory_order_relaxed);
    adjustAnchor.store (-1, std::memory_order_relaxed);
    refresh();
    rangesChanged();
}

void ActiveCensorBehavior::doSetRangeTag (int sample, int tag)
{
    if (const int index = indexAt (ranges, sample); index >= 0)
        ranges[static_cast<std::size_t> (index)].tag = tag;
    rangesChanged();
}

void ActiveCensorBehavior::doSetRangeEffectParam (int sample, EffectType type, Beats value)
{
    if (const int index = indexAt (ranges, sample); index >= 0)
    {
        auto& range = ranges[static_cast<std::size_t> (index)];
        range.params[static_cast<std::size_t> (type)] = value;
        // The range under the play head is also held as a copy in `currentRange` and
        // `currentParams`. Forgetting that copy makes the next block take it again with the new
        // value.
        if (range.contains (playerState.playingPos.load (std::memory_order_relaxed)))
            refresh();
    }
    rangesChanged();
}

void ActiveCensorBehavior::doSetActiveEffectType (EffectType type)
{
    if (type == activeEffectType.load (std::memory_order_relaxed))
        return;
    activeEffectType.store (type, std::memory_order_relaxed);
    // Inside a range, the state is dropped and entered anew in the next block, so listeners see
    // the range begin again with the new effect.
    if (indexAt (ranges, playerState.playingPos.load (std::memory_order_relaxed)) >= 0)
        refresh();
    notify<&IActiveCensorStatListener::onActiveCensorEffectChanged>();
}

void ActiveCensorBehavior::doSetEnable (bool on)
{
    // The effect state follows in the next block.
    enabled.store (on, std::memory_order_relaxed);
    notify<&IActiveCensorStatListener::onActiveCensorEnablementChanged>();
}

void ActiveCensorBehavior::doAdjustInPoint (bool on)
{
    doAdjustPoint (on, true);
}

void ActiveCensorBehavior::doAdjustOutPoint (bool on)
{
    doAdjustPoint (on, false);
}

void ActiveCensorBehavior::doAdjustPoint (bool on, bool inPoint)
{
    const int index = indexAt (ranges, playerState.playingPos.load (std::memory_order_relaxed));
    // Switching on with the play head outside the ranges takes the other branch and ends any
    // adjustment instead.
    if (on && index >= 0 && ranges[static_cast<std::size_t> (index)].isValid())
    {
        // The play head goes to the end being adjusted; the other end stays
        // as the anchor.
        const auto range = ranges[static_cast<std::size_t> (index)];
        core.doMovePlayingPosAndExitCueStandby (this, inPoint ? range.in : range.out,
                                                playerState.playing.load (std::memory_order_relaxed), false, false, false);
        // The end that stays fixed belongs to the range, so indexAt keeps finding the range by it
        // while the other end moves. For 1000-5000 with the in point adjusted, the head goes to
        // 1000 and the anchor is 5000.
        adjustAnchor.store (inPoint ? range.out : range.in, std::memory_order_relaxed);
        adjustingIn.store (inPoint, std::memory_order_relaxed);
        adjustingOut.store (! inPoint, std::memory_order_relaxed);
    }
    else
    {
        adjustingIn.store (false, std::memory_order_relaxed);
        adjustingOut.store (false, std::memory_order_relaxed);
        adjustAnchor.store (-1, std::memory_order_relaxed);
        // `currentRange` is not updated during an adjustment and may hold the old ends; dropping
        // it makes the next block look the range up again.
        refresh();
    }
    notify<&IActiveCensorStatListener::onActiveCensorAdjustStatChanged>();
}

void ActiveCensorBehavior::forgetCurrentRange() noexcept
{
    const int tag = currentRange.tag; // the tag stays
    currentRange = Range();
    currentRange.tag = tag;
    hasCurrentRange.store (false, std::memory_order_relaxed);
}

void ActiveCensorBehavior::copyCurrentRange (const Range& range) noexcept
{
    currentRange = range;
    // The parameters are stored one by one as atomics so that getCurrentRangeEffectParam can read
    // them from other threads.
    for (std::size_t i = 0; i < currentParams.size(); ++i)
        currentParams[i].store (range.params[i], std::memory_order_relaxed);
    hasCurrentRange.store (range.isValid(), std::memory_order_relaxed);
}

// Clears the state and notifies without comparing it first. If the play head is still in a range,
// the next run of doActiveCensorIfNeeded enters it again and sends its own notifications.
void ActiveCensorBehavior::doRefresh()
{
    forgetCurrentRange();
    inRange.store (false, std::memory_order_relaxed);
    censoring.store (false, std::memory_order_relaxed);
    notify<&IActiveCensorStatListener::onActiveCensorStatChanged>();
    notify<&IActiveCensorStatListener::onActiveCensorRangeChanged>();
}

void ActiveCensorBehavior::doJumpToPreviousInPoint()
{
    // The last range starting before the play head: a head inside a range
    // goes back to its start, a head on an in point to the previous range's.
    const int position = playerState.playingPos.load (std::memory_order_relaxed);
    const auto at = std::lower_bound (ranges.begin(), ranges.end(), position,
                                      [] (const Range& r, int p) { return r.in < p; });
    // With ranges starting at 1000 and 5000, a head at 5001 goes to 5000 and a head at 5000 goes
    // to 1000. At 1000 or earlier nothing happens.
    if (at == ranges.begin() || ! std::prev (at)->isValid())
        return;
    core.doMovePlayingPosAndExitCueStandby (this, std::prev (at)->in, false, false, false, false);
}

void ActiveCensorBehavior::doJumpToNextInPoint()
{
    const int position = playerState.playingPos.load (std::memory_order_relaxed);
    // Strictly after the head: from 1000, with ranges starting at 1000 and 5000, the jump goes to
    // 5000 and does not stay where it is.
    const auto at = std::upper_bound (ranges.begin(), ranges.end(), position,
                                      [] (int p, const Range& r) { return p < r.in; });
    if (at == ranges.end() || ! at->isValid())
        return;
    core.doMovePlayingPosAndExitCueStandby (this, at->in, false, false, false, false);
}

//==============================================================================
bool ActiveCensorBehavior::isDue()
{
    return enabled.load (std::memory_order_relaxed) && playerState.isOutputingAudio() && ! playerState.isPlayingReverse();
}

// Runs from the trigger task while there are ranges. An adjustment takes the whole call; otherwise
// the play head is compared with `currentRange`, giving three cases: no range known, range left,
// still inside. Notifications go out when something has changed, not in every block.
void ActiveCensorBehavior::doActiveCensorIfNeeded()
{
    if (! ExistenceConfirmable::confirm (&playerState))
    {
        CheckMessage::report (kActiveCensorPath, "doActiveCensorIfNeeded");
        return;
    }
    const int position = playerState.playingPos.load (std::memory_order_relaxed);
    const int minimum = getMinimumRangeLength();

    if (adjustingIn.load (std::memory_order_relaxed))
    {
        // The in point follows the head, short of the previous range and the
        // minimum length. The range keeps its place in the order: the new in
        // point lies between the previous range's out and its own out.
        const int index = indexAt (ranges, adjustAnchor.load (std::memory_order_relaxed));
        if (position < 0 || index < 0)
            return;
        auto& range = ranges[static_cast<std::size_t> (index)];
        if (index > 0 && position <= ranges[static_cast<std::size_t> (index - 1)].out)
            return;
        // A position that breaks a limit is ignored and the last accepted in point stays. With a
        // previous range ending at 999, this one ending at 5000 and a minimum of 500, heads from
        // 1000 to 4500 are accepted.
        if (range.out - position < minimum || range.in == position)
            return;
        range.in = position;
        rangesChanged();
        notify<&IActiveCensorStatListener::onActiveCensorInOutPointChanged>();
        // Returns before the range tracking below, so `censoring` and `inRange` keep their values
        // while an end is being adjusted.
        return;
    }

    if (adjustingOut.load (std::memory_order_relaxed))
    {
        const int index = indexAt (ranges, adjustAnchor.load (std::memory_order_relaxed));
        if (position < 0 || index < 0)
            return;
        auto& range = ranges[static_cast<std::size_t> (index)];
        const auto next = static_cast<std::size_t> (index) + 1;
        // The out point must stay before the next range's in point: with the next range at 8000, a
        // head at 7999 is accepted and one at 8000 is not.
        if (next < ranges.size() && ranges[next].isValid() && ranges[next].in <= position)
            return;
        if (position - range.in < minimum || range.out == position)
            return;
        range.out = position;
        rangesChanged();
        notify<&IActiveCensorStatListener::onActiveCensorInOutPointChanged>();
        return;
    }

    if (! currentRange.isValid())
    {
        const int index = indexAt (ranges, position);
        if (index < 0)
            return;
        // Copied before the notifications, so a listener that asks for the current parameters gets
        // those of the range just entered.
        copyCurrentRange (ranges[static_cast<std::size_t> (index)]);
        if (isDue())
        {
            censoring.store (true, std::memory_order_relaxed);
            notify<&IActiveCensorStatListener::onActiveCensorStatChanged>();
        }
        inRange.store (true, std::memory_order_relaxed);
        notify<&IActiveCensorStatListener::onActiveCensorRangeChanged>();
        return;
    }

    if (! currentRange.contains (position))
    {
        // The head left the range it was in: into another one, or out.
        forgetCurrentRange();
        const int index = indexAt (ranges, position);
        const bool wasCensoring = censoring.load (std::memory_order_relaxed);
        if (index >= 0)
        {
            copyCurrentRange (ranges[static_cast<std::size_t> (index)]);
            const bool due = isDue();
            // Moving straight from one censored range into another notifies although `censoring`
            // stays true, because the range and its parameters are different ones.
            if (wasCensoring || due)
            {
                censoring.store (due, std::memory_order_relaxed);
                notify<&IActiveCensorStatListener::onActiveCensorStatChanged>();
            }
            inRange.store (true, std::memory_order_relaxed);
            notify<&IActiveCensorStatListener::onActiveCensorRangeChanged>();
        }
        else
        {
            // The two flags are cleared separately: in a range played in reverse or with the
            // censor switched off, `inRange` is set while `censoring` is not.
            if (wasCensoring)
            {
                censoring.store (false, std::memory_order_relaxed);
                notify<&IActiveCensorStatListener::onActiveCensorStatChanged>();
            }
            if (inRange.load (std::memory_order_relaxed))
            {
                inRange.store (false, std::memory_order_relaxed);
                notify<&IActiveCensorStatListener::onActiveCensorRangeChanged>();
            }
        }
        return;
    }

    // Inside the current range.
    const bool due = isDue();
    // Picks up changes that happen without leaving the range: the switch set by doSetEnable,
    // output stopping or starting, and a change of play direction.
    if (censoring.load (std::memory_order_relaxed) != due)
    {
        censoring.store (due, std::memory_order_relaxed);
        notify<&IActiveCensorStatListener::onActiveCensorStatChanged>();
    }
    if (! inRange.load (std::memory_order_relaxed))
    {
        inRange.store (true, std::memory_order_relaxed);
        notify<&IActiveCensorStatListener::onActiveCensorRangeChanged>();
    }
}

} // namespace vqxfrm
