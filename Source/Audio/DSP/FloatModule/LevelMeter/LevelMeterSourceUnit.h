#pragma once

#include "ILevelMeter.h"
#include "PeakDetectorUnit.h"

#include "Source/Common/Tools/ConfirmablePointer.h"

#include <vector>

namespace vqxfrm
{

// Ties a peak detector (on the audio thread) to the level meters handed out
// to the screens (on the message thread): it builds meters on request,
// attaches a record per metered channel to the meter and the detector, and
// hands meters out by index.
//
// A unit that does not own its detector (the detector sits in someone
// else's graph) gives its records back to the detector on destruction; the
// detector drops them at its next block and deletes them after it. The
// detector is kept with its liveness base from construction, so a detector
// already gone with its graph is found dead without being read.
//
// Threads: addLevelMeter and getLevelMeter from any thread but the audio
// thread; the meter array is guarded by a spin lock.
class LevelMeterSourceUnit : public virtual ExistenceConfirmable
{
public:
    LevelMeterSourceUnit (PeakDetectorUnit* detector, bool ownsDetector);
    virtual ~LevelMeterSourceUnit();

    virtual ILevelMeter* createLevelMeter();

    // A meter over the given detector channels ({0, 1} for stereo); answers
    // its index.
    int addLevelMeter (const std::vector<int>& channels);
    ILevelMeter* getLevelMeter (int index);
    int getNumLevelMeters();

    PeakDetectorUnit* getDetector() const noexcept { return detector.get(); }

private:
    ConfirmablePointer<PeakDetectorUnit> detector;
    std::vector<ILevelMeter*> meters;
    bool ownsDetector;
    WordSpinLock lock;
};

} // namespace vqxfrm
