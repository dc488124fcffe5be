#pragma once

namespace djplay
{

// A knob or slider shared by a screen and a controller: a position between a
// minimum and a maximum (-1 and 1 unless set otherwise).
//
// Threads: the owner's (the message thread for the bridge's components).
class VirtualSlider
{
public:
    VirtualSlider (double initial = 0.0, double minimumIn = -1.0, double maximumIn = 1.0) noexcept
        : minimum (minimumIn), maximum (maximumIn), value (clamp (initial))
    {
    }
    virtual ~VirtualSlider() = default;

    double getValue() const noexcept { return value; }
    double getMinimum() const noexcept { return minimum; }
    double getMaximum() const noexcept { return maximum; }
    // Stores `v` clamped to the range.
    void setValue (double v) noexcept { value = clamp (v); }

    // (value - minimum) / (maximum - minimum); 0 for an empty range.
    double normalised() const noexcept { return maximum == minimum ? 0.0 : (value - minimum) / (maximum - minimum); }
    // The position of a normalised value p, clamped.
    double positionFor (double p) const noexcept { return clamp (minimum + (maximum - minimum) * p); }
    double centre() const noexcept { return minimum + (maximum - minimum) * 0.5; }

    // At or below the minimum: the minimum; else the smaller of v and the
    // maximum, or the minimum when the maximum does not exceed it.
    double clamp (double v) const noexcept
    {
        if (v <= minimum || maximum <= minimum)
            return minimum;
        return v < maximum ? v : maximum;
    }

private:
    double minimum, maximum;
    double value;
};

} // namespace djplay
