/*
 * Runs the platter state machine at the end of a scratch chain. process() derives the platter
 * speed from a block's count and acts by state: scratch commands while held or following, bend
 * commands while bending. Touches and settings arrive between blocks and switch states through
 * touchBegins(), touchEnds() and endForBending(), and onPostRender() ends the states that run out
 * by time. Speed and direction carry over between blocks, so a hold marker can reuse them. A time
 * stamp of 0 means that its wait is not running.
 */
#include "ScratchProcessor.h"

#include "JogClock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace DjController
{

namespace
{
constexpr double kEpsilonD = std::numeric_limits<double>::epsilon();
constexpr double kEpsilonF = std::numeric_limits<float>::epsilon();
constexpr double kTouchDeadZoneSpeed = 0.1;
constexpr float kFollowPausedMinimum = 0.25f;
} // namespace

ScratchProcessor::ScratchProcessor (int deck, int holdMs) : JogDeckClient (deck, "ScratchProcessor"), bendHoldMs (holdMs)
{
    setCountPerRotate (countsPerRotation);
}

ScratchProcessor::~ScratchProcessor()
{
    // The commands carry no client: they run on the deck's audio thread
    // after this object is gone.
    if (state == idle)
        return;
    if (auto* deck = player())
    {
        // Idle and stopped have nothing to undo: stopScratch has already gone out on the way into
        // stopped.
        if (state == held || state == following)
            deck->stopScratch (nullptr, false);
        else if (state == bending)
            deck->setBendDiff (nullptr, 0.0f);
    }
}

void ScratchProcessor::updateMsPerCount() noexcept
{
    msPerCount = 1000.0 / (countsPerRotation * rpm / 60.0);
}

void ScratchProcessor::setCountPerRotate (int counts)
{
    if (counts > 0)
    {
        countsPerRotation = counts;
        updateMsPerCount();
        // Integer division: 2048 counts give 86016 / 3240 = 26.
        bendCountThreshold = counts * 42 / 3240;
    }
    ControllerPerformanceProcessor::setCountPerRotate (counts);
}

void ScratchProcessor::setBendRatio (double ratio)
{
    // With the threshold at 0.5 the factor is twice the ratio: 8 gives 16, and a speed of 1.0 then
    // bends by 0.16.
    bendFactor = ratio / (1.0 - bendThreshold);
    ControllerPerformanceProcessor::setBendRatio (ratio);
}

void ScratchProcessor::setVinyl (bool on)
{
    vinyl = on;
    ControllerPerformanceProcessor::setVinyl (on);
    // An untouched platter takes up the new mode in process().
    if (! touched || loopAdjust || jogPause)
        return;
    if (on)
        touchBegins();
    else
        endForBending();
}

void ScratchProcessor::setRpm (int r)
{
    rpm = r == 33 ? 33.3 : 45.0;
    updateMsPerCount();
    ControllerPerformanceProcessor::setRpm (r);
}

void ScratchProcessor::setLoopAdjust (bool on)
{
    loopAdjust = on;
    ControllerPerformanceProcessor::setLoopAdjust (on);
}

void ScratchProcessor::setJogSampler (bool on)
{
    jogSampler = on;
    ControllerPerformanceProcessor::setJogSampler (on);
}

void ScratchProcessor::setTouch (bool t, double)
{
    // A repeated touch must not restart the hold and its dead zone.
    if (t == touched)
        return;
    // Kept even under loop adjust or jog pause, so that setVinyl(), setJogPause() and process()
    // know the touch later.
    touched = t;
    if (loopAdjust || jogPause)
        return;
    if (! vinyl)
        endForBending();
    else if (t)
        touchBegins();
    else
        touchEnds();
}

void ScratchProcessor::setJogPause (bool on, double)
{
    if (on == jogPause)
        return;
    jogPause = on;
    // Only the end of a pause acts here, and only on a held platter; its start takes effect in
    // process(), which then holds the deck.
    if (loopAdjust || on || state != held)
        return;
    if (! vinyl)
        endForBending();
    else if (! touched)
        touchEnds();
}

// Must come before process() of the same block, whose speed correction reads both values.
void ScratchProcessor::setRenderedInput (double input, double samples)
{
    renderedInput = input;
    blockSamples = samples;
}

//==============================================================================
bool ScratchProcessor::turnsWithPlayingDeck (JogDeck& deck, double& deckSpeed) const
{
    if ((deck.getPlayMode() & 0x110u) != 0x110u)
        return false;
    deckSpeed = (double) (deck.getTempoRatioDiffPercent() + 1.0f);
    // A platter turned backwards on a deck in reverse also turns its way.
    return forward != deck.isReversePlayMode();
}

void ScratchProcessor::bend (double v)
{
    // With a factor of 3, a speed of 20 gives 60, is capped to 42 and goes out as 0.42.
    if (auto* deck = player())
        deck->setBendDiff (this, (float) std::min (bendFactor * v, maxBend) * 0.01f);
}

void ScratchProcessor::endBend()
{
    if (auto* deck = player())
        deck->setBendDiff (this, 0.0f);
}

void ScratchProcessor::touchBegins()
{
    // The bend is taken back first, because leaving the held state does not reset it.
    if (state == bending)
        endBend();
    state = held;
    // With zero speeds, a release before any movement counts as no spin, and touchEnds() does not
    // follow.
    baseSpeed = commandSpeed = 0.0;
    if (auto* deck = player())
        deck->scratch (this, true, kHoldStill, exitCue());
    // Starts the dead zone in which process() ignores slow movement.
    touchTimeMs = JogClock::counterMs();
}

void ScratchProcessor::touchEnds()
{
    if (state != held)
    {
        touchTimeMs = 0;
        return;
    }
    // A platter is followed only if it spins, has not just reversed and, on a deck playing the
    // same way, is at least as fast as the deck. On a deck at 1.08, a platter at 1.3 is followed,
    // while one at 0.9 hands the deck back at once.
    bool follow = std::abs (baseSpeed) >= kEpsilonF && ! directionChanged;
    auto* deck = player();
    double deckSpeed = 0.0;
    if (deck != nullptr && turnsWithPlayingDeck (*deck, deckSpeed))
        follow = follow && std::abs (baseSpeed) >= std::abs (deckSpeed);
    if (follow)
    {
        state = following;
        if (deck != nullptr)
            deck->scratch (this, false, (float) baseSpeed, exitCue());
    }
    else
    {
        recentCounts.clear();
        if (deck != nullptr)
        {
            deck->scratch (this, true, 0.0f, exitCue());
            deck->stopScratch (this, false);
        }
        if (inputRunning)
            state = stopped;
        else
        {
            speed = 0.0;
            state = idle;
            stopTimeMs = 0;
        }
    }
    touchTimeMs = 0;
}

void ScratchProcessor::endForBending()
{
    // Only held and following have a scratch to release, so repeated calls from bending send
    // nothing to the deck.
    if (state == held || state == following)
        if (auto* deck = player())
        {
            deck->scratch (this, false, 0.0f, exitCue());
            deck->stopScratch (this, false);
        }
    state = bending;
}

void ScratchProcessor::returnToIdle()
{
    endBend();
    recentCounts.clear();
    state = idle;
    stopTimeMs = 0;
    speed = 0.0;
}

//==============================================================================
void ScratchProcessor::process (double count, double ms)
{
    // Under jog pause a turn holds the platter without a touch, and a count of exactly 0, such as
    // the one stop() sends, lets it go again.
    if (jogPause && ! loopAdjust)
    {
        if (state != held)
            touchBegins();
        else if (count == 0.0 && ! touched)
            touchEnds();
    }
    inputRunning = true;
    const auto now = JogClock::counterMs();
    // Counts gather only in idle, where their sum helps to decide when a turn becomes a bend.
    if (state == idle)
        recentCounts.add (now, count);
    else
        recentCounts.clear();

    double v = speed, b = baseSpeed, c = commandSpeed;
    // A hold marker or a block of no time leaves the previous speed and direction in force.
    if (! isHoldMarker (count) && ms > 0.0)
    {
        // Zero counts as forward, so -3 followed by 0 is a change of direction.
        directionChanged = (lastCount < 0) != (count < 0);
        forward = count >= 0;
        lastCount = count;
        // At 0.88 ms a count, 12 counts in a 10 ms block give a speed of about 1.06.
        v = msPerCount * count / ms;
        const int n = (int) blockSamples;
        // Makes up for what the last block rendered too little or too much: a base speed of 1.0
        // over 256 samples with 240 rendered adds 16 / 256 = 0.0625. Blocks above 512 samples get
        // no correction.
        const double correction = n > 0 && n <= 512 ? (baseSpeed * n - renderedInput) / n : 0.0;
        c = v + correction;
        b = v;
    }

    // Within the dead zone a slow turn is dropped before its speed is stored, so the deck stays
    // still under a finger that only comes to rest. The first block at 0.1 or faster ends the
    // zone.
    if (state == held && touchTimeMs != 0 && std::abs (b) < kTouchDeadZoneSpeed)
        return;
    touchTimeMs = 0;

    auto* deck = player();
    // Loop adjust takes the jog away from the deck: a scratch or bend under way ends, and the
    // state rests at idle.
    if (loopAdjust)
    {
        if ((state == held || state == following) && deck != nullptr)
        {
            deck->scratch (this, false, 0.0f, exitCue());
            deck->stopScratch (this, false);
        }
        else if (state == bending)
            endBend();
        recentCounts.clear();
        state = idle;
    }
    else if (vinyl || jogPause)
    {
        switch (state)
        {
            case idle:
            {
                const double recent = recentCounts.keepNewerAndSum (now, kBendWindowMs);
                const bool fast = std::abs (v) > bendThreshold;
                // Either speed or enough recent counts starts bending, but only speed sends a
                // bend. With 2048 counts a rotation the sum must exceed 26.
                if (recent > bendCountThreshold || fast)
                    state = bending;
                if (fast)
                {
                    if (recent > bendCountThreshold)
                        recentCounts.clear();
                    bendTimeMs = now;
                    bend (v);
                }
                else
                    bendTimeMs = 0;
                break;
            }
            case held:
                if (deck != nullptr)
                    deck->scratch (this, true, (float) c, exitCue());
                break;
            case following:
            {
                // The same test as on release, now with the corrected speed, so following ends
                // once the platter slows to less than the deck's speed.
                bool keep = std::abs (c) >= kEpsilonF && ! directionChanged;
                double deckSpeed = 0.0;
                if (deck != nullptr && turnsWithPlayingDeck (*deck, deckSpeed))
                    keep = keep && std::abs (c) >= std::abs (deckSpeed);
                if (keep)
                {
                    if (deck != nullptr)
                        deck->scratch (this, false, forward && c < kFollowPausedMinimum ? kFollowPausedMinimum : (float) c,
                                       exitCue());
                }
                else
                {
                    if (deck != nullptr)
                        deck->stopScratch (this, false);
                    state = stopped;
                }
                break;
            }
            case stopped:
                // Rounding down to hundredths lets only a rise of about 0.01 or more count: 0.50
                // to 0.505 does not, 0.50 to 0.52 does. A block without a rise restarts the wait
                // for idle.
                if (std::floor ((std::abs (v) - std::abs (speed)) * 100.0) * 0.01 > 0.0)
                {
                    if (stopTimeMs == 0)
                        stopTimeMs = now;
                }
                else
                    stopTimeMs = 0;
                break;
            case bending:
                // A slower turn leaves the time stamp alone, so the bend ends bendHoldMs after the
                // last fast block.
                if (std::abs (v) > bendThreshold)
                {
                    bendTimeMs = now;
                    bend (v);
                }
                break;
            default: break;
        }
    }
    else
    {
        endForBending();
        if (std::abs (v) > bendThreshold)
        {
            bendTimeMs = now;
            bend (v);
        }
    }

    speed = v;
    baseSpeed = b;
    commandSpeed = c;
    renderedInput = 0.0;
    blockSamples = 0.0;
}

void ScratchProcessor::onPostRender()
{
    const auto now = JogClock::counterMs();
    if (state == held)
    {
        if (touchTimeMs != 0 && now - touchTimeMs > kTouchDeadZoneMs)
            touchTimeMs = 0;
    }
    else if (state == bending)
    {
        if (bendTimeMs != 0 && now - bendTimeMs > (std::uint32_t) bendHoldMs)
            returnToIdle();
    }
    else if (state == stopped)
    {
        if (stopTimeMs != 0 && now - stopTimeMs > kStopSettleMs)
            returnToIdle();
    }
}

void ScratchProcessor::stop()
{
    // Cleared before process(), so that a release inside it which does not follow ends in idle,
    // not in stopped.
    inputRunning = false;
    // The zero count takes a following platter to stopped, which is then cleared to idle below.
    process (0.0, 1.0);
    if (state == stopped)
    {
        recentCounts.clear();
        state = idle;
        stopTimeMs = 0;
        speed = 0.0;
    }
}

} // namespace DjController
