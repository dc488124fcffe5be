#pragma once

#include "IAudioRecorderControl.h"

#include "Source/Audio/DSP/FloatModule/Adjuster/IGainAdjusterControl.h"
#include "Source/Audio/DSP/FloatModule/LevelMeter/LevelMeterSourceUnit.h"

namespace vqxfrm
{

// What the UI side reaches of the recorder chain.
class IRecordingControl
{
public:
    virtual ~IRecordingControl() = default;
    virtual IGainAdjusterControl* getGainAdjusterControl() = 0;
    virtual LevelMeterSourceUnit* getLevelMeterSource() = 0;
    virtual IAudioRecorderControl* getRecorderControl() = 0;
};

} // namespace vqxfrm
