#pragma once

#include "EngineObjectDeleter.h"
#include "FormattedBeat.h"
#include "Fraction.h"

#include "Source/Common/Tools/ExistenceConfirmable.h"
#include "Source/Common/Tools/RefCountedObjEx.h"

#include <cstdint>

namespace vqxfrm
{

// A track's beats in time order, with every conversion the engine makes
// between milliseconds, beats ("ppq") and samples, and the quantising helpers
// of cues, loops, the slicer and sync.
//
// Sample positions are 32-bit frame indices at UnitOfTime's rate; times are
// milliseconds from the start of the track; ppq values are beats.
//
// Threads: immutable once shared, so any thread holding a counted reference
// may call every query; the queries never allocate or lock (audio thread).
class IFormattedBeatGrid : public virtual ExistenceConfirmable, public RefCountedObjEx
{
public:
    ~IFormattedBeatGrid() override = default;

    virtual bool hasBeats() const noexcept = 0;
    virtual int size() const noexcept = 0;

    // floor (samplesPerMs * time of the last beat); 0 for an empty grid.
    virtual std::int32_t getLastBeatSample() const noexcept = 0;

    // The beat at a time: ratio 1.0 gives the beat at or before, 0 the beat
    // at or after, 0.5 the nearest (an exact half goes to the earlier beat).
    // Times outside the grid map to its first or last beat; -1 when empty.
    virtual int getBeatIndexAtMs (double ms, double ratio) const noexcept = 0;
    virtual int getBeatIndexAtSample (std::int32_t sample, double ratio) const noexcept = 0;

    virtual const FormattedBeat& operator[] (int index) const noexcept = 0;
    virtual const FormattedBeat* getBeatAtMs (double ms, double ratio) const noexcept = 0;
    virtual const FormattedBeat* getBeatAtSample (std::int32_t sample, double ratio) const noexcept = 0;

    // Milliseconds from the beat to the next one; the last beat takes the
    // last interval. -1.0 when there is no such length.
    virtual double getBeatLengthMs (int index) const noexcept = 0;

    virtual double getSectionBpm (int startIndex, int beatCount) const noexcept = 0;
    virtual bool isTempoUneven (int startIndex, int beatCount, double ratio) const noexcept = 0;

    // The point of a lattice of `step`-long beat fractions anchored at baseMs
    // nearest to posMs, moved by offsetSteps steps. The unnamed int and bool
    // are accepted and ignored.
    virtual double relativelyQuantizedPosMs (double baseMs, double posMs, double offsetSteps,
                                             double* distanceOut, int, bool,
                                             Fraction<unsigned short> step) const noexcept = 0;
    virtual std::int32_t relativelyQuantizedPosSample (std::int32_t baseSample, std::int32_t posSample,
                                                       double* distanceOut, int, bool,
                                                       Fraction<unsigned short> step,
                                                       double offsetSteps) const noexcept = 0;

    virtual std::int32_t getSamplePosAfterBeats (std::int32_t sample, Fraction<unsigned short> beats,
                                                 bool useGrid) const noexcept = 0;
    virtual std::int32_t getSamplePosBeforeBeats (std::int32_t sample, Fraction<unsigned short> beats,
                                                  bool useGrid) const noexcept = 0;
    virtual std::int32_t getSamplePosBeyondBeats (std::int32_t sample, Fraction<unsigned short> beats,
                                                  bool useGrid, bool forward) const noexcept = 0;

    virtual std::int32_t goodPlaceSample (std::int32_t sample, Fraction<unsigned short> unit, bool allowNegative,
                                          double margin, double latticeStart) const noexcept = 0;
    virtual std::int32_t reflectSample (std::int32_t sample, Fraction<unsigned short> unit, double threshold,
                                        double latticeStart) const noexcept = 0;
    virtual std::int32_t adjustToBeContainedInLoopRange (std::int32_t sample, Fraction<unsigned short> unit,
                                                         std::int32_t loopIn, std::int32_t loopOut) const noexcept = 0;

    // Beats from beat originBeat (a negative origin gives only the position
    // inside the current beat interval); extrapolated before the first and
    // after the last beat.
    virtual double positionMsToPpq (double ms, int originBeat) const noexcept = 0;
    virtual double positionSampleToPpq (std::int32_t sample, int originBeat) const noexcept = 0;
    virtual std::int32_t positionPpqToSample (double ppq, int originBeat, std::int32_t fallback) const noexcept = 0;
};

// A counted reference to a grid. A grid released last on the audio thread is
// destroyed away from it.
using FormattedBeatGridPtr = RefCountedObjExPtr<IFormattedBeatGrid, EngineObjectDeleter>;

} // namespace vqxfrm
