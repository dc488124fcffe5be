#pragma once

#include "PeakData.h"

#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <vector>

namespace vqxfrm
{

// A level meter in whole dB snapped to a table of segments, with peak hold
// and fall-back timed in milliseconds of audio.
//
// Threads: created and configured by its source unit; the getters run on
// the message thread, one getter per channel per display refresh (each read
// consumes the channel's snapshot).
class ILevelMeter : public virtual ExistenceConfirmable
{
public:
    virtual ~ILevelMeter() = default;

    virtual void setLevelSegments (const int* levels, int count) = 0;
    virtual const std::vector<int>& getLevelSegments() const = 0;
    virtual void setHold (bool enabled, float ms) = 0;
    virtual void setFall (bool enabled, float ms) = 0;
    virtual void attachPeakData (PeakData* data, int channel) = 0;
    virtual void detachPeakData (PeakData* data) = 0;
    virtual void getLevel (int* bar, int* hold, int channel) = 0;
    virtual void getMaxLevel (int* bar, int* hold) = 0;
    virtual double getPeakDb (int channel) = 0;
    virtual double getMaxPeakDb() = 0;
    virtual float getPeak (int channel) = 0;
    virtual float getMaxPeak() = 0;

protected:
    std::vector<int> segments;   // dB, ascending
};

class GeneralLevelMeter : public ILevelMeter
{
public:
    explicit GeneralLevelMeter (int numChannels);
    ~GeneralLevelMeter() override;

    void setLevelSegments (const int* levels, int count) override;
    const std::vector<int>& getLevelSegments() const override { return segments; }
    void setHold (bool enabled, float ms) override;
    void setFall (bool enabled, float ms) override;
    void attachPeakData (PeakData* data, int channel) override;
    void detachPeakData (PeakData* data) override;
    void getLevel (int* bar, int* hold, int channel) override;
    void getMaxLevel (int* bar, int* hold) override;
    double getPeakDb (int channel) override;
    double getMaxPeakDb() override;
    float getPeak (int channel) override;
    float getMaxPeak() override;

    int getNumChannels() const noexcept { return numChannels; }
    // Sets every hold and bar level to `level` and their elapsed times to 0.
    void resetLevels (int level) noexcept;
    // Hands the channel's record to the caller (no longer owned or read).
    PeakData* releasePeakData (int channel) noexcept;

private:
    struct Timed
    {
        bool enabled = false;
        float timeMs = 0.0f;
        float elapsedMs = 0.0f;
        int level = 0;
    };

    bool take (int channel, PeakData::Values& out);
    int snap (int level) const noexcept;
    int lowest() const noexcept { return segments.empty() ? 0 : segments.front(); }

    int numChannels;
    std::vector<PeakData*> data;
    std::vector<Timed> holds;
    std::vector<Timed> falls;
};

} // namespace vqxfrm
