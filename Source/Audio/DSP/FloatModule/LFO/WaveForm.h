#pragma once

#include <utility>

namespace vqxfrm
{

// One cycle of a periodic control shape between -1 and +1, addressed by the
// sample position within its period. A breakpoint is a jump of the shape:
// (last position before it, first position after it).
class WaveForm
{
public:
    virtual ~WaveForm() = default;

    virtual void setPeriod (int samples) noexcept = 0;
    virtual int getPeriod() const noexcept = 0;
    virtual void getRange (int position, int length, int margin, bool active, float* outMin, float* outMax) const noexcept
    {
        *outMin = getMinimum (position, length, margin, active);
        *outMax = getMaximum (position, length, margin, active);
    }
    // The lowest (highest) value over [position, position + length).
    virtual float getMinimum (int position, int length, int margin, bool active) const noexcept = 0;
    virtual float getMaximum (int position, int length, int margin, bool active) const noexcept = 0;
    virtual float getValue (int position) const noexcept = 0;
    virtual void render (float* dst, int position, int length, bool active) const noexcept = 0;
    virtual bool hasShapeParameter() const noexcept { return false; }
    virtual void setShapeParameter (float) noexcept {}
    virtual float getShapeParameter() const noexcept { return -1.0f; }
    virtual int getNumBreakpoints() const noexcept { return 0; }
    virtual std::pair<int, int> getBreakpoint (int) const noexcept { return { -1, -1 }; }
};

// -1 at the cycle start, +1 at half the period, back towards -1 at its end.
class TriangleWave : public WaveForm
{
public:
    void setPeriod (int samples) noexcept override;
    int getPeriod() const noexcept override { return period; }
    float getMinimum (int position, int length, int margin, bool active) const noexcept override;
    float getMaximum (int position, int length, int margin, bool active) const noexcept override;
    float getValue (int position) const noexcept override;
    void render (float* dst, int position, int length, bool active) const noexcept override;

private:
    int period = 44100;
    int half = 22050;
    float slope = 0.0f;
};

// +1 below the switch point (period x duty), -1 from it to the period end.
class SquareWave : public WaveForm
{
public:
    void setPeriod (int samples) noexcept override;
    int getPeriod() const noexcept override { return period; }
    float getMinimum (int position, int length, int margin, bool active) const noexcept override;
    float getMaximum (int position, int length, int margin, bool active) const noexcept override;
    float getValue (int position) const noexcept override { return position < switchPoint ? 1.0f : -1.0f; }
    void render (float* dst, int position, int length, bool active) const noexcept override;
    bool hasShapeParameter() const noexcept override { return true; }
    void setShapeParameter (float duty) noexcept override;
    float getShapeParameter() const noexcept override { return duty; }
    int getNumBreakpoints() const noexcept override { return 2; }
    std::pair<int, int> getBreakpoint (int index) const noexcept override;

private:
    int period = 44100;
    int switchPoint = 22050;
    float duty = 0.5f;
};

} // namespace vqxfrm
