#pragma once

#include "EngineObjectDeleter.h"
#include "IFormattedBeatGrid.h"

#include "Source/Common/Tools/ExistenceConfirmable.h"
#include "Source/Common/Tools/RefCountedObjEx.h"

namespace vqxfrm
{

// Something that hands out a beat grid: a holder, or a sampler's clip slots.
class IBeatGridHolder : public virtual ExistenceConfirmable, public RefCountedObjEx
{
public:
    ~IBeatGridHolder() override = default;

    // A new counted reference to the held grid; empty when there is none or
    // the grid is dead or being destroyed. Any thread, including audio.
    virtual FormattedBeatGridPtr getBeatGrid() const noexcept = 0;
};

// Carries one counted reference to a grid from the thread that loads a track
// to the players, without copying the grid.
//
// Threads: built on the loading side; getBeatGrid on any thread. The grid
// pointer is only read and exchanged atomically.
class BeatGridHolder : public IBeatGridHolder
{
public:
    // Holds `grid` when it carries the reference tag; otherwise holds none.
    explicit BeatGridHolder (IFormattedBeatGrid* heldGrid = nullptr) noexcept : grid (heldGrid) {}

    // Takes its own reference to the other holder's grid with the safe take
    // (none when that grid is dead or being destroyed).
    BeatGridHolder (const BeatGridHolder& other) noexcept
        : ExistenceConfirmable(), IBeatGridHolder (other), grid (other.grid)
    {
    }

    BeatGridHolder& operator= (const BeatGridHolder& other) noexcept
    {
        grid = other.grid;
        return *this;
    }

    ~BeatGridHolder() override = default;

    FormattedBeatGridPtr getBeatGrid() const noexcept override;

private:
    FormattedBeatGridPtr grid;
};

// A counted pointer to a holder. A holder (and with it its grid) released
// last on the audio thread is destroyed away from it (EngineObjectDeleter).
class BeatGridHolderPtr : public RefCountedObjExPtr<BeatGridHolder, EngineObjectDeleter>
{
public:
    // No holder at all.
    BeatGridHolderPtr() noexcept = default;

    // A new holder around `grid` (none for null). Allocates: loading side
    // only, never on the audio thread.
    explicit BeatGridHolderPtr (IFormattedBeatGrid* grid)
        : RefCountedObjExPtr<BeatGridHolder, EngineObjectDeleter> (new BeatGridHolder (grid))
    {
    }

    using RefCountedObjExPtr<BeatGridHolder, EngineObjectDeleter>::operator=;
};

} // namespace vqxfrm
