#pragma once

#include "Float2_TimeStretch.h"

namespace vqxfrm::f2dsp
{

// Fast scan: plays the source forwards at unit speed whatever the (non-zero)
// speed, or silence while the speed is zero. Audio thread only.
class TimeStretchScan : public TimeStretch
{
public:
    void reset (int) override {}
    int operate (int position, Float2* out, int count, ReadInfo* info, bool jump) override;
    void allocate (int) override {}
    void setSpeed (bool immediate, double speed) override;

private:
    bool paused = false;
};

} // namespace vqxfrm::f2dsp
