/*
 * Builds level meters, links each channel's record to its meter and to the detector, and keeps the
 * meters for lookup by index. The meter owns the record while the detector only lists it, so on
 * teardown the detector must be gone, or have taken the records over, before the meters are
 * deleted. Meters are only appended during the unit's life, so an index stays valid.
 */
#include "LevelMeterSourceUnit.h"

#include "Source/Common/Tools/CheckMessage.h"

namespace vqxfrm
{
namespace
{
constexpr int kDefaultSegments[] = { -100, -24, -15, -10, -7, -5, -3, -2, -1, 0, 1, 2, 4, 7, 10, 100 };
}

// A detector that fails the liveness check is replaced by a new one, which the unit owns whatever
// the flag says.
LevelMeterSourceUnit::LevelMeterSourceUnit (PeakDetectorUnit* given, bool owns)
    : detector (ExistenceConfirmable::confirm (given) ? given : new PeakDetectorUnit()),
      ownsDetector (owns || ! ExistenceConfirmable::confirm (given))
{
}

LevelMeterSourceUnit::~LevelMeterSourceUnit()
{
    const bool detectorAlive = detector.isLive();
    if (ownsDetector)
    {
        if (detectorAlive)
            delete detector.get();
    }
    else if (detectorAlive)
    {
        // Releasing empties the meter's slots, so its destructor cannot delete records that the
        // detector may still read and will delete itself.
        for (auto* meter : meters)
            if (auto* general = dynamic_cast<GeneralLevelMeter*> (meter))
                for (int c = 0; c < general->getNumChannels(); ++c)
                    detector->removeAndDisposePeakData (general->releasePeakData (c));
    }

    for (auto it = meters.rbegin(); it != meters.rend(); ++it)
        delete *it;
}

ILevelMeter* LevelMeterSourceUnit::createLevelMeter()
{
    auto* meter = new GeneralLevelMeter (2);
    meter->setLevelSegments (kDefaultSegments, (int) std::size (kDefaultSegments));
    meter->setHold (true, 2000.0f);
    meter->setFall (true, 200.0f);
    // setLevelSegments puts the levels at the top of the table, so this has to follow it for the
    // meter to start at -100.
    meter->resetLevels (kDefaultSegments[0]);
    return meter;
}

int LevelMeterSourceUnit::addLevelMeter (const std::vector<int>& channels)
{
    auto* meter = createLevelMeter();
    const bool detectorAlive = detector.isLive();
    if (! detectorAlive)
        VQX_CHECK_FAILED ("addLevelMeter");
    else
        detector->releaseConsumedTasks();
    lock.lock();
    for (int c : channels)
    {
        auto* data = new PeakData();
        meter->attachPeakData (data, c);
        auto* general = dynamic_cast<GeneralLevelMeter*> (meter);
        const bool attached = detectorAlive && general != nullptr && c >= 0 && c < general->getNumChannels();
        if (attached)
            detector->addPeakData (data, c);
        else if (general != nullptr)
            delete data;   // the meter refused it
    }
    meters.push_back (meter);
    const int index = (int) meters.size() - 1;
    lock.unlock();
    return index;
}

ILevelMeter* LevelMeterSourceUnit::getLevelMeter (int index)
{
    lock.lock();
    ILevelMeter* meter = nullptr;
    if (index >= 0 && index < (int) meters.size())
        meter = meters[(size_t) index];
    lock.unlock();
    // Checked after unlocking, so no other thread spins while the failure is handled.
    if (meter == nullptr)
        VQX_CHECK_FAILED ("getLevelMeter");
    return meter;
}

int LevelMeterSourceUnit::getNumLevelMeters()
{
    lock.lock();
    const int n = (int) meters.size();
    lock.unlock();
    return n;
}

} // namespace vqxfrm
