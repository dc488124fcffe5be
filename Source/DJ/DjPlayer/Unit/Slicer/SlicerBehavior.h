#pragma once

#include "IDjPlayerSlicer.h"
#include "SlicerStatBroadcaster.h"

#include "Source/DJ/DjPlayer/IControlClient.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CuePoint.h"

#include <array>
#include <atomic>
#include <memory>

namespace vqxfrm
{

class SlipBackGroundPlayer;

// The deck's slicer (see IDjPlayerSlicer). The slip behaviour's background
// player is its running clock: pressing a unit starts it at the play
// position, and a release returns the deck to it once it leaves its unit
// cell. A routine task before each block's rendering publishes the state
// and makes the jumps; a task run at every warp of the play head arms the
// roll's own warp pair.
//
// Windows: while the roll window is open (start differs from end) the jump
// to the pressed unit waits until the play head leaves it; while the return
// window is open the return waits until the background position leaves it.
//
// Threads: the commands from any thread (request pattern); the do... steps,
// the routine task and onWarped on the audio thread; the queries read plain
// words from any thread; getStat copies under a spin flag the routine task
// never waits for.
class SlicerBehavior : public DjPlayerCore::Behavior, public IDjPlayerSlicer, public IControlClient
{
public:
    explicit SlicerBehavior (DjPlayerCore& core);
    ~SlicerBehavior() override;

    const char* getClientName() const override { return "SlicerBehavior"; }

    // IDjPlayerSlicer
    void addListener (ISlicerListener* listener) override;
    void removeListener (ISlicerListener* listener) override;
    bool activate (bool on) override;
    bool selectUnit (int index) override;
    bool shiftDomain (bool forward) override;
    bool setMode (Mode mode) override;
    bool setUnitWidth (Beats unitWidth, Beats rollWidth) override;
    bool setUnitNum (int count) override;
    bool isActive() const override { return active.load (std::memory_order_relaxed); }
    bool isUnitHeld() const override;
    Stat getStat() const override;
    Mode getMode() const override { return mode; }
    Beats getUnitWidth() const override { return unitWidth; }
    Beats getRollWidth() const override { return rollWidth; }
    int getPlayingUnitIndex() const override;
    int getBackGroundUnitIndex() const override;

    // True while the deck plays and is not scratched.
    bool canRoll() const;

    // Audio-thread steps.
    void doActivate();
    void doDeactivate();
    void doSelectUnit (int index);
    void doShiftDomain (bool forward);
    void doSetMode (int mode);
    void doSetUnitWidth (Beats unitWidth, Beats rollWidth);
    void doSetUnitNum (int count);
    // After any warp of the play head.
    void onWarped();
    // The per-block work (publishing, jumps, returns).
    void onPreRender (int blockSamples);

    // The domain: unit i spans [boundary (i), boundary (i + 1)); -1 none.
    int getBoundary (int index) const noexcept;
    int getDomainStartBeat() const noexcept { return domainStartBeat; }
    int getUnitNum() const noexcept { return unitNum; }
    // The unit whose roll plays (-1 none) and the unit pressed and waiting.
    int getRollingUnit() const noexcept { return playingUnit; }
    int getSelectedUnit() const noexcept { return selectedUnit; }

private:
    class StatUpdator;
    class RollTaskOnWarped;
    using Notification = void (ISlicerListener::*) (IDjPlayerSlicer*);

    int setDomain (const IFormattedBeatGrid& grid, int startBeat);
    void clearDomain();
    int setDomainAtPlayPosition (const IFormattedBeatGrid& grid);
    void updateDomain (const IFormattedBeatGrid& grid, int sample);
    void holdDomain (bool hold);
    void setDomainWarpPair();
    void clearSourceWarpPair();
    bool quantizing() const;
    int unitSpanBeats() const noexcept;
    void notify (Notification what);
    void closeRollWindow() noexcept { rollWindowEnd = rollWindowStart; }
    void closeReturnWindow() noexcept { returnWindowEnd = returnWindowStart; }
    bool rollWindowOpen() const noexcept { return rollWindowStart != rollWindowEnd; }
    bool returnWindowOpen() const noexcept { return returnWindowStart != returnWindowEnd; }
    // The cell of the beat lattice of `unit` holding `sample`.
    void cellOf (const IFormattedBeatGrid& grid, int sample, Beats unit, int& start, int& end) const;
    void publish (const IFormattedBeatGrid& grid);
    void moveDeckTo (int sample);

    std::unique_ptr<RollTaskOnWarped> rollTask;
    SlipBackGroundPlayer* backGroundPlayer = nullptr;
    std::atomic<bool> active { false };
    int playingUnit = -1;
    int selectedUnit = -1;
    int rollWindowStart = 0, rollWindowEnd = 0;
    int returnWindowStart = 0, returnWindowEnd = 0;
    CuePoint rollPoint;
    bool warpArmed = false;
    Mode mode = DomainFollow;
    Beats unitWidth { 1, 1 };
    Beats rollWidth { 1, 2 };
    int unitNum = 8;
    std::array<std::atomic<int>, kMostUnits + 2> boundaries;
    int domainStartBeat = -1;
    Stat stat;
    mutable std::atomic<int> statLock { 0 };
    std::unique_ptr<SlicerStatBroadcaster> broadcaster;
};

} // namespace vqxfrm
